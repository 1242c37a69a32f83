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
QHash<QString, FontFace> g_alias;        // folded face name -> face
QHash<QString, QString> g_pairOther;     // face name -> its other-language name
FontTableSource g_table;
// What each registered file added, to be taken back.
struct RegisteredFile {
  QList<int> ids;  // the font database's ids of the file, once a registration
  FontFace face;
  QStringList names;  // the face names joined to the face
  QStringList pair;   // the catalogue's local and English names, converted into each other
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

const LatinFace* FindLatinFace(const QString& face) {
  for (const auto& l : kLatinFaces)
    if (face.compare(QStringView(l.name), Qt::CaseInsensitive) == 0) return &l;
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

namespace {

void JoinFace(const QString& faceName, const FontFace& face) {
  if (faceName.isEmpty() || face.family.isEmpty()) return;
  std::unique_lock lock(g_lock);
  g_alias.insert(Fold(StripVertical(faceName)), face);
  g_missing.clear();
}

// A name that already draws a face of this machine: an installed family (or
// one of its other names), a Windows face drawn by a stand-in. A service font
// listed under such a name is not joined to it: every text in the installed
// face would be drawn in the service file's face, from the first book on.
// Names a registration joined answer to the latest one.
bool NamesAnotherFace(const QString& name) {
  const QString face = StripVertical(name);
  {
    std::shared_lock lock(g_lock);
    if (g_alias.contains(Fold(face))) return false;
  }
  return FindWindowsFace(face) || FindLatinFace(face) || !QFont::substitutes(face).isEmpty() ||
         QFontDatabase::hasFamily(face);
}

// The face of the font database that is the registered file's own. Qt lists
// a file under its typographic family ("DejaVu Sans" for DejaVu Sans
// ExtraLight, "DejaVu Serif" beside "DejaVu Serif Condensed"); asked for the
// family alone, Qt gives the family's regular face, another file. So the face
// is the first family whose regular face is the file, else the first family
// and style name that reach the file (the families the catalogue's names name
// first); a face is the file when its header table, dated and summed, is the
// file's.
FontFace FaceOfFile(const QString& path, QStringList families, const QString& localName,
                    const QString& englishName) {
  for (const QString& name : {localName, englishName}) {
    const QString face = StripVertical(name);
    for (qsizetype i = 0; i < families.size(); ++i)
      if (!face.isEmpty() && families[i].compare(face, Qt::CaseInsensitive) == 0) families.move(i, 0);
  }
  const QRawFont file(path, 12);
  if (!file.isValid()) return {families.first(), QString()};
  const QByteArray head = file.fontTable("head");
  const auto reaches = [&head](const FontFace& face) {
    QFont font(face.family);
    if (!face.style.isEmpty()) font.setStyleName(face.style);
    font.setPixelSize(12);
    return QRawFont::fromFont(font).fontTable("head") == head;
  };
  for (const QString& family : families)
    if (reaches({family, QString()})) return {family, QString()};
  for (const QString& family : families) {
    QStringList styles{file.styleName()};
    for (const QString& style : QFontDatabase::styles(family))
      if (!styles.contains(style)) styles.append(style);
    for (const QString& style : styles)
      if (reaches({family, style})) return {family, style};
  }
  return {families.first(), file.styleName()};
}

}  // namespace

void RegisterFontAlias(const QString& faceName, const QString& family) { JoinFace(faceName, {family, QString()}); }

QString RegisterFontFile(const QString& path, const QString& localName, const QString& englishName) {
  // Decided before the file is added: its own family names are then taken.
  QStringList names;
  for (const QString& name : {localName, englishName})
    if (!name.isEmpty() && !names.contains(name) && !NamesAnotherFace(name)) names.append(name);
  const int id = QFontDatabase::addApplicationFont(path);
  if (id < 0) return {};
  const QStringList families = QFontDatabase::applicationFontFamilies(id);
  if (families.isEmpty()) {
    QFontDatabase::removeApplicationFont(id);
    return {};
  }
  const FontFace face = FaceOfFile(path, families, localName, englishName);
  for (const QString& name : names) JoinFace(name, face);
  std::unique_lock lock(g_lock);
  RegisteredFile& file = g_files[path];
  if (!localName.isEmpty() && !englishName.isEmpty() && localName != englishName) {
    g_pairOther.insert(localName, englishName);
    g_pairOther.insert(englishName, localName);
    file.pair = {localName, englishName};
  }
  file.ids.append(id);
  file.face = face;
  for (const QString& name : names)
    if (!file.names.contains(name)) file.names.append(name);
  return face.family;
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
      if (g_alias.value(key) == file.face) g_alias.remove(key);
    }
    if (file.pair.size() == 2 && g_pairOther.value(file.pair[0]) == file.pair[1]) {
      g_pairOther.remove(file.pair[0]);
      g_pairOther.remove(file.pair[1]);
    }
    g_missing.clear();
  }
  for (int id : file.ids) QFontDatabase::removeApplicationFont(id);
}

FontFace ResolveFontFace(const QString& faceName) {
  const QString face = StripVertical(faceName);
  {
    std::shared_lock lock(g_lock);
    const auto it = g_alias.constFind(Fold(face));
    if (it != g_alias.constEnd()) return *it;
  }
  if (const WindowsFace* w = FindWindowsFace(face))
    return {QString::fromUtf16(w->serif ? kJapaneseSerifFamily : kJapaneseSansFamily), QString()};
  if (IsMissingJapaneseFace(face)) return {QString::fromUtf16(kJapaneseSansFamily), QString()};
  return {face, QString()};
}

QString ResolveFontFamily(const QString& faceName) { return ResolveFontFace(faceName).family; }

QFont FaceFont(const QString& faceName) {
  const FontFace face = ResolveFontFace(faceName);
  QFont font;
  // Characters the face lacks come from the Japanese stand-in, so that kanji
  // keep their Japanese forms whatever the face.
  font.setFamilies({face.family, QString::fromUtf16(kJapaneseSansFamily)});
  if (!face.style.isEmpty()) font.setStyleName(face.style);
  return font;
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
    if (const LatinFace* latin = FindLatinFace(face)) a = latin->ascent, d = latin->descent;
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
