/*
 * Carries the book choice between the program and the local page book.html through the address's
 * fragment. The start address holds the current choice, the page writes a clicked card's fields
 * into its own address, and DecideBookOk reads them back when OK is pressed. BookFragment and the
 * page's script must therefore build the same text, field by field.
 */
#include "editor/BookChoice.h"

#include "platform/AtomicFile.h"
#include "platform/BoundedRead.h"

#include <QDir>
#include <QStringList>

namespace ac {
namespace {

// Signs, spaces and an empty text are refused. At most nine digits are taken, so the largest
// value, 999999999, fits an int and toInt cannot overflow.
std::optional<int> Decimal(const QString& text) {
  if (text.isEmpty() || text.size() > 9) return std::nullopt;
  for (const QChar c : text)
    if (c < u'0' || c > u'9') return std::nullopt;
  return text.toInt();
}

// isLetterOrNumber also accepts letters outside ASCII; the 0x80 bound leaves only A-Z, a-z and
// 0-9. An underscore is refused too, so a size cannot break the split into fields.
bool PlainSize(const QString& size) {
  if (size.isEmpty() || size.size() > kMaxBookSizeChars) return false;
  for (const QChar c : size)
    if (!(c.isLetterOrNumber() && c.unicode() < 0x80)) return false;
  return true;
}

}  // namespace

// A null letter leaves its field empty but keeps the separator, so the size stays third: 14, no
// letter, A4 and colour 1 give 14__A4_01. The colour is padded because the page compares whole
// fragments as text.
QString BookFragment(const BookChoice& c) {
  return QStringLiteral("%1_%2_%3_%4")
      .arg(c.kind)
      .arg(c.letter.isNull() ? QString() : QString(c.letter))
      .arg(c.size)
      .arg(c.colorId, 2, 10, QLatin1Char('0'));
}

// Without changeBook the address has no fragment, so no card starts as chosen and OK gives
// kNoChoice until one is clicked.
QUrl BookStartUrl(const QString& bookFolder, bool changeBook, const BookChoice& choice) {
  QUrl url = QUrl::fromLocalFile(QDir(bookFolder).filePath(QStringLiteral("book.html")));
  if (changeBook) url.setFragment(BookFragment(choice));
  return url;
}

// Each field is judged alone by its position. From 14_hv_A4_x the kind 14 and the size A4 are
// taken, while the two-character letter and the colour x leave the old values standing.
bool ApplyBookFragment(const QString& fragment, BookChoice* choice) {
  if (!choice || fragment.isEmpty() || fragment.size() > 64) return false;
  const QStringList f = fragment.split(u'_');
  bool taken = false;
  if (f.size() > 0)
    if (const auto kind = Decimal(f[0])) {
      choice->kind = *kind;
      taken = true;
    }
  if (f.size() > 1 && f[1].size() == 1 && f[1][0].isLetter() && f[1][0].unicode() < 0x80) {
    choice->letter = f[1][0];
    taken = true;
  }
  // The size comes from the page: only a short plain name is taken.
  if (f.size() > 2 && PlainSize(f[2])) {
    choice->size = f[2];
    taken = true;
  }
  if (f.size() > 3)
    if (const auto colour = Decimal(f[3])) {
      choice->colorId = *colour;
      taken = true;
    }
  return taken;
}

BookOk DecideBookOk(const QUrl& shown, bool changeBook, QUrl* lastUrl, BookChoice* choice) {
  const QString fragment = shown.fragment(QUrl::FullyDecoded);
  if (fragment.isEmpty()) return BookOk::kNoChoice;
  // This comparison must come before *lastUrl is overwritten below. It includes the fragment, so
  // another card on the same page counts as a new choice.
  if (changeBook && lastUrl && shown.adjusted(QUrl::NormalizePathSegments) == lastUrl->adjusted(QUrl::NormalizePathSegments))
    return BookOk::kUnchanged;
  if (lastUrl) *lastUrl = shown;
  ApplyBookFragment(fragment, choice);
  return changeBook ? BookOk::kConfirm : BookOk::kAccept;
}

// A page already identical is not written again. The result of mkpath is not looked at: a folder
// that could not be made shows in the result of the write.
bool InstallBookPage(const QString& bookFolder) {
  const QString path = QDir(bookFolder).filePath(QStringLiteral("book.html"));
  const QByteArray page = BookPageHtml();
  if (const BoundedRead existing = ReadBoundedFile(path, page.size()); existing.Read() && existing.bytes == page)
    return true;
  QDir().mkpath(bookFolder);
  return WriteFileAtomically(path, page);
}

// The cards come from item_arrs, which price.js defines; without entries the page shows its
// message instead. The colour field is the entry's key without its first character, so a key such
// as c01 gives 01, matching the two digits of BookFragment. Setting location.hash changes the
// address without reloading the page. Any edit to this text makes InstallBookPage replace the copy
// on disk.
QByteArray BookPageHtml() {
  return QByteArrayLiteral(R"HTML(<!DOCTYPE html>
<html lang="ja">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'self' file:; img-src * file: data:; script-src 'self' 'unsafe-inline' file:; style-src 'unsafe-inline'">
<title>Book</title>
<style>
body { font-family: sans-serif; font-size: 12px; margin: 8px; background: #f4f4f4; color: #333; }
h2 { font-size: 14px; margin: 12px 0 6px; border-bottom: 1px solid #ccc; }
.items { display: flex; flex-wrap: wrap; gap: 8px; }
.item { width: 150px; background: #fff; border: 2px solid #ddd; border-radius: 4px; padding: 6px; cursor: pointer; }
.item:hover { border-color: #9ab; }
.item.chosen { border-color: #3a7bd5; background: #eef4fc; }
.item img { width: 138px; height: 90px; object-fit: contain; display: block; background: #eee; }
.label { margin-top: 4px; font-weight: bold; }
.price { margin-top: 2px; }
#empty { display: none; margin: 40px; text-align: center; }
</style>
<script src="price.js"></script>
</head>
<body>
<div id="books"></div>
<div id="empty">&#x5546;&#x54c1;&#x60c5;&#x5831;&#x3092;&#x8aad;&#x307f;&#x8fbc;&#x3081;&#x307e;&#x305b;&#x3093;&#x3067;&#x3057;&#x305f;</div>
<script>
(function () {
  // Each entry: [kid, direction, size, picture, label, price, '', title].
  var arrs = (typeof item_arrs === 'object' && item_arrs) ? item_arrs : {};
  var books = document.getElementById('books');
  var chosen = null;
  function fragmentOf(key, e) {
    return String(e[0]) + '_' + String(e[1]) + '_' + String(e[2]) + '_' + key.substring(1);
  }
  function choose(card, fragment) {
    if (chosen) chosen.className = 'item';
    chosen = card;
    card.className = 'item chosen';
    if (location.hash !== '#' + fragment) location.hash = fragment;
  }
  var current = decodeURIComponent(location.hash.replace(/^#/, ''));
  var count = 0;
  Object.keys(arrs).forEach(function (key) {
    var entries = arrs[key];
    var keys = Object.keys(entries);
    if (!keys.length) return;
    var title = document.createElement('h2');
    title.textContent = String(entries[keys[0]][7] || key);
    books.appendChild(title);
    var row = document.createElement('div');
    row.className = 'items';
    keys.forEach(function (k) {
      var e = entries[k];
      var fragment = fragmentOf(key, e);
      var card = document.createElement('div');
      card.className = 'item';
      var img = document.createElement('img');
      if (e[3]) img.src = String(e[3]);
      img.alt = '';
      var label = document.createElement('div');
      label.className = 'label';
      label.textContent = String(e[4] || e[2]);
      var price = document.createElement('div');
      price.className = 'price';
      price.innerHTML = String(e[5]);  // the program's own markup around the numbers
      card.appendChild(img);
      card.appendChild(label);
      card.appendChild(price);
      card.addEventListener('click', function () { choose(card, fragment); });
      row.appendChild(card);
      if (fragment === current) { chosen = card; card.className = 'item chosen'; }
      ++count;
    });
    books.appendChild(row);
  });
  if (!count) document.getElementById('empty').style.display = 'block';
  if (chosen) chosen.scrollIntoView();
})();
</script>
</body>
</html>
)HTML");
}

}  // namespace ac
