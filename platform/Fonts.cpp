#include "platform/Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QRawFont>
#include <QStringList>
#include <mutex>
#include <shared_mutex>

namespace ac {
namespace {

struct WindowsFace {
  const char16_t* local;    // name under a Japanese system
  const char16_t* english;  // family name in English
  bool serif;
  double ascent, descent;   // line metrics of the Windows face, in em
};

// The Japanese MS faces have no internal leading: a line is exactly one em.
const WindowsFace kWindowsFaces[] = {
    {u"MS UI Gothic", u"MS UI Gothic", false, 0.859375, 0.140625},
    {u"ＭＳ ゴシック", u"MS Gothic", false, 0.859375, 0.140625},
    {u"ＭＳ Ｐゴシック", u"MS PGothic", false, 0.859375, 0.140625},
    {u"ＭＳ 明朝", u"MS Mincho", true, 0.859375, 0.140625},
    {u"ＭＳ Ｐ明朝", u"MS PMincho", true, 0.859375, 0.140625},
    {u"メイリオ", u"Meiryo", false, 1.0498, 0.3535},
    {u"メイリオ UI", u"Meiryo UI", false, 0.9052, 0.2236},
    {u"游ゴシック", u"Yu Gothic", false, 1.0, 0.25},
    {u"游明朝", u"Yu Mincho", true, 1.0, 0.25},
};
// Latin Windows faces: the system's own metric-compatible stand-ins draw them;
// the line metrics are the Windows faces'.
struct LatinFace {
  const char16_t* name;
  double ascent, descent;
};
const LatinFace kLatinFaces[] = {
    {u"Arial", 0.9053, 0.2119},       {u"Times New Roman", 0.8911, 0.2163}, {u"Courier New", 0.8330, 0.3000},
    {u"Tahoma", 1.0005, 0.2065},      {u"Verdana", 1.0054, 0.2104},
};
// Windows dialog faces without metrics of their own here.
const char16_t* const kDialogFaces[] = {u"MS Shell Dlg", u"MS Shell Dlg 2", u"System", u"Tahoma", u"MS Sans Serif"};

std::shared_mutex g_lock;
QHash<QString, QString> g_alias;         // folded face name -> family
QHash<QString, QString> g_pairOther;     // face name -> its other-language name
FontTableSource g_table;
// What each registered file added, to be taken back.
struct RegisteredFile {
  QList<int> ids;  // the font database's ids of the file, once a registration
  QString family;
  QStringList names;  // the face names joined to the family
};
QHash<QString, RegisteredFile> g_files;  // by path

QString Fold(const QString& s) { return s.toCaseFolded(); }

bool IsAscii(const QString& s) {
  for (QChar c : s)
    if (c.unicode() >= 0x80) return false;
  return true;
}

// A Japanese face name that no installed or downloaded font answers to: the
// Japanese stand-in draws it, with the one-em line of Japanese Windows faces.
QHash<QString, bool> g_missing;  // answers of the font database, by face

bool IsMissingJapaneseFace(const QString& face) {
  if (face.isEmpty() || IsAscii(face)) return false;
  {
    std::shared_lock lock(g_lock);
    const auto it = g_missing.constFind(face);
    if (it != g_missing.constEnd()) return *it;
  }
  const bool missing = !QFontDatabase::hasFamily(face);
  std::unique_lock lock(g_lock);
  if (g_missing.size() < 4096) g_missing.insert(face, missing);
  return missing;
}

QString StripVertical(const QString& face) { return face.startsWith(u'@') ? face.mid(1) : face; }

const WindowsFace* FindWindowsFace(const QString& face) {
  for (const auto& w : kWindowsFaces)
    if (face == QStringView(w.local) || face.compare(QStringView(w.english), Qt::CaseInsensitive) == 0) return &w;
  return nullptr;
}

}  // namespace

void InstallFontSubstitutions() {
  const QStringList sans{QString::fromUtf16(kJapaneseSansFamily)};
  const QStringList serif{QString::fromUtf16(kJapaneseSerifFamily), QString::fromUtf16(kJapaneseSansFamily)};
  for (const auto& w : kWindowsFaces) {
    QFont::insertSubstitutions(QString::fromUtf16(w.local), w.serif ? serif : sans);
    QFont::insertSubstitutions(QString::fromUtf16(w.english), w.serif ? serif : sans);
  }
  for (const char16_t* d : kDialogFaces) QFont::insertSubstitutions(QString::fromUtf16(d), sans);
}

void RegisterFontAlias(const QString& faceName, const QString& family) {
  if (faceName.isEmpty() || family.isEmpty()) return;
  std::unique_lock lock(g_lock);
  g_alias.insert(Fold(StripVertical(faceName)), family);
  g_missing.clear();
}

namespace {

// The family of a registered file that draws the file's own face. Qt lists a
// file under its typographic family first; asked for that family, Qt gives
// the family's regular face, which may be another file's (the installed
// "DejaVu Serif Book" for a registered "DejaVu Serif Condensed"), so a text
// would be drawn wider or narrower than the face it names.
QString FamilyOfFile(const QString& path, const QStringList& families, const QString& localName,
                     const QString& englishName) {
  for (const QString& name : {englishName, localName}) {
    const QString face = StripVertical(name);
    if (face.isEmpty()) continue;
    for (const QString& family : families)
      if (family.compare(face, Qt::CaseInsensitive) == 0) return family;
  }
  if (families.size() > 1) {
    const QRawFont file(path, 12);
    for (const QString& family : families) {
      QFont font(family);
      font.setPixelSize(12);
      if (file.isValid() && QRawFont::fromFont(font).styleName() == file.styleName()) return family;
    }
  }
  return families.first();
}

}  // namespace

QString RegisterFontFile(const QString& path, const QString& localName, const QString& englishName) {
  const int id = QFontDatabase::addApplicationFont(path);
  if (id < 0) return {};
  const QStringList families = QFontDatabase::applicationFontFamilies(id);
  if (families.isEmpty()) {
    QFontDatabase::removeApplicationFont(id);
    return {};
  }
  const QString family = FamilyOfFile(path, families, localName, englishName);
  RegisterFontAlias(localName, family);
  RegisterFontAlias(englishName, family);
  std::unique_lock lock(g_lock);
  if (!localName.isEmpty() && !englishName.isEmpty() && localName != englishName) {
    g_pairOther.insert(localName, englishName);
    g_pairOther.insert(englishName, localName);
  }
  RegisteredFile& file = g_files[path];
  file.ids.append(id);
  file.family = family;
  for (const QString& name : {localName, englishName})
    if (!name.isEmpty() && !file.names.contains(name)) file.names.append(name);
  return family;
}

void UnregisterFontFile(const QString& path) {
  RegisteredFile file;
  {
    std::unique_lock lock(g_lock);
    const auto it = g_files.find(path);
    if (it == g_files.end()) return;
    file = *it;
    g_files.erase(it);
    for (const QString& name : file.names) {
      const QString key = Fold(StripVertical(name));
      // A name joined to another family since (a later registration) keeps it.
      if (g_alias.value(key) == file.family) g_alias.remove(key);
      const QString other = g_pairOther.value(name);
      if (file.names.contains(other)) {
        g_pairOther.remove(name);
        g_pairOther.remove(other);
      }
    }
    g_missing.clear();
  }
  for (int id : file.ids) QFontDatabase::removeApplicationFont(id);
}

QString ResolveFontFamily(const QString& faceName) {
  const QString face = StripVertical(faceName);
  {
    std::shared_lock lock(g_lock);
    const auto it = g_alias.constFind(Fold(face));
    if (it != g_alias.constEnd()) return *it;
  }
  if (const WindowsFace* w = FindWindowsFace(face))
    return QString::fromUtf16(w->serif ? kJapaneseSerifFamily : kJapaneseSansFamily);
  if (IsMissingJapaneseFace(face)) return QString::fromUtf16(kJapaneseSansFamily);
  return face;
}

bool WindowsFaceMetrics(const QString& faceName, double* ascentEm, double* descentEm) {
  const QString face = StripVertical(faceName);
  {
    std::shared_lock lock(g_lock);
    if (g_alias.contains(Fold(face))) return false;  // a real downloaded font: its own metrics
  }
  double a = 0.859375, d = 0.140625;  // Japanese faces: one em
  if (const WindowsFace* w = FindWindowsFace(face)) {
    a = w->ascent, d = w->descent;
  } else {
    const LatinFace* latin = nullptr;
    for (const auto& l : kLatinFaces)
      if (face.compare(QStringView(l.name), Qt::CaseInsensitive) == 0) latin = &l;
    if (latin) a = latin->ascent, d = latin->descent;
    else if (!IsMissingJapaneseFace(face)) return false;
  }
  if (ascentEm) *ascentEm = a;
  if (descentEm) *descentEm = d;
  return true;
}

QString ConvertFaceName(const QString& faceName, bool toEnglish) {
  for (const auto& w : kWindowsFaces) {
    if (toEnglish && faceName == QStringView(w.local)) return QString::fromUtf16(w.english);
    if (!toEnglish && faceName == QStringView(w.english)) return QString::fromUtf16(w.local);
  }
  FontTableSource table;
  {
    std::shared_lock lock(g_lock);
    const auto it = g_pairOther.constFind(faceName);
    if (it != g_pairOther.constEnd()) {
      // Only answer in the asked direction: an English name is ASCII.
      if (IsAscii(*it) == toEnglish) return *it;
    }
    table = g_table;
  }
  if (table) {
    for (const auto& [local, english] : table()) {
      if (toEnglish && local == faceName) return english;
      if (!toEnglish && english == faceName) return local;
    }
  }
  return faceName.left(31);
}

void SetFontTableSource(FontTableSource source) {
  std::unique_lock lock(g_lock);
  g_table = std::move(source);
}

}  // namespace ac
