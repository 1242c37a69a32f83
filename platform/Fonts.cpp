#include "platform/Fonts.h"

#include "platform/AtomicFile.h"
#include "platform/BoundedRead.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QRawFont>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QtEndian>
#include <atomic>
#include <mutex>
#include <optional>
#include <shared_mutex>

#include <cerrno>
#include <unistd.h>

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

// The families of the font database, case-folded; taken again when their
// number changes (a font added or taken back).
QSet<QString> g_families;
qsizetype g_familyCount = -1;

bool IsFamilyOfThisMachine(const QString& face) {
  const QStringList families = QFontDatabase::families();
  std::unique_lock lock(g_lock);
  if (families.size() != g_familyCount) {
    g_families.clear();
    for (const QString& f : families) g_families.insert(Fold(f));
    g_familyCount = families.size();
  }
  return g_families.contains(Fold(face));
}

// What the last registration of a file decided, remembered between runs
// (RegisterFontFile's faceMemory): the file's size and time, the catalogue's
// names, the face, the names joined to it, and what the font engine's check
// found (CheckSum: the face was drawn from the file of that header table
// while its family had those styles; empty when no engine told it).
struct RememberedFace {
  qint64 size = -1;
  qint64 time = 0;
  QString local, english;
  FontFace face;
  QStringList joined;
  QByteArray check;
  bool operator==(const RememberedFace&) const = default;
};

// A name that already draws a face of this machine: an installed family (or
// one of its other names), a Windows face drawn by a stand-in. A service font
// listed under such a name is not joined to it: every text in the installed
// face would be drawn in the service file's face, from the first book on.
// Names a registration joined answer to the latest one. A name the file's
// last registration joined is taken as it was while no family of this
// machine has the name (the font database's answer for other names goes
// through the system's font aliases, a much slower question).
bool NamesAnotherFace(const QString& name, const RememberedFace* remembered) {
  const QString face = StripVertical(name);
  {
    std::shared_lock lock(g_lock);
    if (g_alias.contains(Fold(face))) return false;
  }
  if (FindWindowsFace(face) || FindLatinFace(face) || !QFont::substitutes(face).isEmpty()) return true;
  if (remembered && remembered->joined.contains(name)) return IsFamilyOfThisMachine(face);
  return QFontDatabase::hasFamily(face);
}

std::atomic<int> g_engineQuestions{0};

// Whether the font database draws the face from the file whose header table
// (dated and summed) is head: the question asks for a font engine.
bool FaceReaches(const FontFace& face, const QByteArray& head) {
  if (head.isEmpty()) return false;
  ++g_engineQuestions;
  QFont font(face.family);
  if (!face.style.isEmpty()) font.setStyleName(face.style);
  font.setPixelSize(12);
  return QRawFont::fromFont(font).fontTable("head") == head;
}

// The header table of a font file (of its first font, in a collection), read
// from the file's table directory without loading the font; empty when the
// path holds no such font.
QByteArray HeadTableOfFile(const QString& path) {
  BoundedReadStatus status = BoundedReadStatus::kFailed;
  int error = 0;
  const int fd = OpenRegularFile(path, &status, &error);
  if (fd < 0) return {};
  const auto at = [fd](qint64 offset, qint64 size) {
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    qint64 got = 0;
    while (got < size) {
      const ssize_t n = ::pread(fd, bytes.data() + got, size_t(size - got), off_t(offset + got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += n;
    }
    bytes.truncate(qsizetype(got));
    return bytes;
  };
  const auto u32 = [](const QByteArray& b, qsizetype i) { return qFromBigEndian<quint32>(b.constData() + i); };
  QByteArray head;
  qint64 font = 0;  // where the font's directory starts
  QByteArray start = at(0, 16);
  if (start.size() == 16 && start.startsWith("ttcf")) {
    font = u32(start, 12);
    start = at(font, 12);
  }
  const int tables = start.size() >= 12 ? qFromBigEndian<quint16>(start.constData() + 4) : 0;
  const QByteArray directory = at(font + 12, qint64(tables) * 16);
  for (int i = 0; i < tables && directory.size() == qsizetype(tables) * 16; ++i) {
    if (directory.mid(i * 16, 4) != "head") continue;
    const quint32 length = u32(directory, i * 16 + 12);
    constexpr quint32 kLongestHead = 1024;  // 54 bytes in every version so far
    if (length > 0 && length <= kLongestHead) head = at(u32(directory, i * 16 + 8), length);
    if (head.size() != qsizetype(length)) head.clear();
    break;
  }
  ::close(fd);
  return head;
}

// What a font engine's check found, to be remembered with the face: the
// face, the file's header table (its whole-file sum, dates and version, so
// another file at the path, even of the same size and time, has another)
// and the family's styles with the file in (a style installed or taken away
// since changes them). While all three are as they were, the font database
// draws the face from the file as it did then, and no engine is asked again.
QByteArray CheckSum(const QByteArray& head, const FontFace& face, QStringList styles) {
  styles.sort();
  QCryptographicHash sum(QCryptographicHash::Sha256);
  sum.addData("albumcraft face check 1\n");
  sum.addData(head.toHex() + '\n');
  sum.addData(face.family.toUtf8() + '\n' + face.style.toUtf8() + '\n');
  sum.addData(styles.join(u'\n').toUtf8());
  return sum.result().toHex().left(32);
}

// A face the registration takes for its file, and what the engine's check
// found when one was asked (CheckSum; empty when none needed to be).
struct DecidedFace {
  FontFace face;
  QByteArray check;
};

// The check of a face that a font engine found the file's own.
DecidedFace Checked(const FontFace& face, const QString& path) {
  const QByteArray head = HeadTableOfFile(path);
  return {face, head.isEmpty() ? QByteArray() : CheckSum(head, face, QFontDatabase::styles(face.family))};
}

// The face of the font database that is the registered file's own. Qt lists
// a file under its typographic family ("DejaVu Sans" for DejaVu Sans
// ExtraLight, "DejaVu Serif" beside "DejaVu Serif Condensed"); asked for the
// family alone, Qt gives the family's regular face, another file. So the face
// is the first family whose regular face is the file, else the first family
// and style name that reach the file (the families the catalogue's names name
// first); a face is the file when its header table, dated and summed, is the
// file's. Every candidate asks for a font engine: a family whose only face
// is the file needs none.
DecidedFace FaceOfFile(const QString& path, QStringList families, const QString& localName,
                      const QString& englishName) {
  // A family of one face, the file's: Qt gives the file for the family.
  if (families.size() == 1 && QFontDatabase::styles(families.first()).size() <= 1)
    return {{families.first(), QString()}, {}};
  for (const QString& name : {localName, englishName}) {
    const QString face = StripVertical(name);
    for (qsizetype i = 0; i < families.size(); ++i)
      if (!face.isEmpty() && families[i].compare(face, Qt::CaseInsensitive) == 0) families.move(i, 0);
  }
  const QRawFont file(path, 12);
  if (!file.isValid()) return {{families.first(), QString()}, {}};
  const QByteArray head = file.fontTable("head");
  const auto reaches = [&head](const FontFace& face) { return FaceReaches(face, head); };
  for (const QString& family : families)
    if (reaches({family, QString()})) return Checked({family, QString()}, path);
  for (const QString& family : families) {
    QStringList styles{file.styleName()};
    for (const QString& style : QFontDatabase::styles(family))
      if (!styles.contains(style)) styles.append(style);
    for (const QString& style : styles)
      if (reaches({family, style})) return Checked({family, style}, path);
  }
  return {{families.first(), file.styleName()}, {}};
}

// The remembered registrations, read from their file at the first
// registration that names it and written again (soon, once for a batch of
// registrations) when one changed. The file is a cache: a line that is not
// whole (its sum does not match) is ignored, and a remembered face is taken
// only while it is a face of the file's own families.
std::mutex g_memoryLock;
QString g_memoryFile;
QHash<QString, RememberedFace> g_remembered;  // by font file path
bool g_memoryWritePending = false;

// The memory's first line. Version 2 added the engine's check (CheckSum) as
// the ninth field; a memory of version 1 is read without it, so its faces
// of larger families are checked again, and written anew in version 2.
constexpr char kMemoryHeader[] = "albumcraft font faces 2";
constexpr char kMemoryHeaderWithoutChecks[] = "albumcraft font faces 1";

QByteArray LineSum(const QByteArray& fields) {
  return QCryptographicHash::hash(fields, QCryptographicHash::Sha256).toHex().left(16);
}

QByteArray Field(const QString& s) { return QUrl::toPercentEncoding(s); }
QString Unfield(const QByteArray& b) { return QUrl::fromPercentEncoding(b); }

QByteArray MemoryText() {
  QByteArray text = QByteArray(kMemoryHeader) + '\n';
  for (auto it = g_remembered.cbegin(); it != g_remembered.cend(); ++it) {
    const RememberedFace& r = *it;
    QByteArrayList joined;
    for (const QString& name : r.joined) joined << Field(name);
    const QByteArray fields = QByteArrayList{Field(it.key()), QByteArray::number(r.size), QByteArray::number(r.time),
                                             Field(r.local), Field(r.english), Field(r.face.family), Field(r.face.style),
                                             joined.join(','), r.check}
                                  .join('\t');
    text += fields + '\t' + LineSum(fields) + '\n';
  }
  return text;
}

void ReadMemory(const QString& file) {
  g_remembered.clear();
  g_memoryFile = file;
  // A memory far larger than any run writes (a line a font) is not one; nor
  // is anything but a regular file (a pipe is not waited on, a device not read).
  constexpr qint64 kLargestMemory = 8 << 20;
  const BoundedRead read = ReadBoundedFile(file, kLargestMemory);
  if (!read.Read()) {
    if (read.status != BoundedReadStatus::kAbsent) AC_LOG("font faces memory not read: %s", file);
    return;
  }
  const QByteArrayList lines = read.bytes.split('\n');
  if (lines.isEmpty() || (lines.first() != kMemoryHeader && lines.first() != kMemoryHeaderWithoutChecks)) return;
  const qsizetype fields = lines.first() == kMemoryHeader ? 9 : 8;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray& line = lines[i];
    const qsizetype cut = line.lastIndexOf('\t');
    if (cut < 0 || LineSum(line.left(cut)) != line.mid(cut + 1)) continue;
    const QByteArrayList f = line.left(cut).split('\t');
    if (f.size() != fields) continue;
    RememberedFace r;
    bool sized = false, timed = false;
    r.size = f[1].toLongLong(&sized);
    r.time = f[2].toLongLong(&timed);
    r.local = Unfield(f[3]);
    r.english = Unfield(f[4]);
    r.face = {Unfield(f[5]), Unfield(f[6])};
    if (!f[7].isEmpty())
      for (const QByteArray& name : f[7].split(',')) r.joined << Unfield(name);
    if (fields > 8) r.check = f[8];
    if (sized && timed && !r.face.family.isEmpty()) g_remembered.insert(Unfield(f[0]), r);
  }
}

void WriteMemory() {
  QString file;
  QByteArray text;
  {
    std::lock_guard lock(g_memoryLock);
    g_memoryWritePending = false;
    file = g_memoryFile;
    text = MemoryText();
  }
  // Not kept is only slower: the next run matches the faces again.
  QString reason;
  if (!file.isEmpty() && !WriteFileAtomically(file, text, &reason, false))
    AC_LOG("font faces not remembered: %s (%s)", file, reason);
}

// The file's last registration as remembered in the memory file, when the
// file and the catalogue's names are as they were then.
std::optional<RememberedFace> Recall(const QString& memory, const QString& path, const QFileInfo& info,
                                     const QString& localName, const QString& englishName) {
  std::lock_guard lock(g_memoryLock);
  if (memory != g_memoryFile) ReadMemory(memory);
  const auto it = g_remembered.constFind(path);
  if (it == g_remembered.constEnd() || it->size != info.size() ||
      it->time != info.lastModified().toMSecsSinceEpoch() || it->local != localName || it->english != englishName)
    return std::nullopt;
  return *it;
}

void Remember(const QString& path, const RememberedFace& r) {
  {
    std::lock_guard lock(g_memoryLock);
    const auto it = g_remembered.constFind(path);
    if (it != g_remembered.constEnd() && *it == r) return;
    g_remembered.insert(path, r);
    if (g_memoryWritePending) return;
    g_memoryWritePending = true;
  }
  // The registrations of one fill are written together, once the event loop is free.
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, [] { WriteMemory(); }, Qt::QueuedConnection);
  else
    WriteMemory();
}

// The remembered face when it is still the file's own face: a face of the
// file's families that the font database draws from this file, not from
// another file of the family (a line that names another style of it, a
// file replaced by another style with the same size and time). A family
// whose only face is the file, and a style that the file added to its
// family (stylesBefore: the family's styles before the file came), need no
// font engine to tell; nor does a face whose check (CheckSum) is as the
// engine's last one found it: the same file and the same styles of its
// family. Otherwise the engine is asked, and its answer remembered.
std::optional<DecidedFace> StillTheFaceOf(const RememberedFace& remembered, const QString& path,
                                          const QStringList& families, const QStringList& stylesBefore) {
  const FontFace& face = remembered.face;
  if (!families.contains(face.family)) return std::nullopt;
  const QStringList styles = QFontDatabase::styles(face.family);
  if (families.size() == 1 && styles.size() <= 1)
    return face.style.isEmpty() ? std::optional(DecidedFace{face, {}}) : std::nullopt;
  if (!face.style.isEmpty() && !styles.contains(face.style)) return std::nullopt;
  if (!face.style.isEmpty() && !stylesBefore.contains(face.style)) return DecidedFace{face, {}};
  const QByteArray head = HeadTableOfFile(path);
  if (head.isEmpty()) return std::nullopt;
  const QByteArray check = CheckSum(head, face, styles);
  if (check == remembered.check || FaceReaches(face, head)) return DecidedFace{face, check};
  return std::nullopt;
}

}  // namespace

void RegisterFontAlias(const QString& faceName, const QString& family) { JoinFace(faceName, {family, QString()}); }

QString RegisterFontFile(const QString& path, const QString& localName, const QString& englishName,
                         const QString& faceMemory) {
  const QFileInfo info(path);
  const std::optional<RememberedFace> remembered =
      faceMemory.isEmpty() ? std::nullopt : Recall(faceMemory, path, info, localName, englishName);
  // Decided before the file is added: its own family names are then taken.
  QStringList names;
  for (const QString& name : {localName, englishName})
    if (!name.isEmpty() && !names.contains(name) && !NamesAnotherFace(name, remembered ? &*remembered : nullptr))
      names.append(name);
  // The remembered family's styles before the file comes: a style the file adds is its own.
  const QStringList stylesBefore = remembered && !remembered->face.style.isEmpty()
                                       ? QFontDatabase::styles(remembered->face.family)
                                       : QStringList();
  const int id = QFontDatabase::addApplicationFont(path);
  if (id < 0) return {};
  const QStringList families = QFontDatabase::applicationFontFamilies(id);
  if (families.isEmpty()) {
    QFontDatabase::removeApplicationFont(id);
    return {};
  }
  std::optional<DecidedFace> decided;
  if (remembered) decided = StillTheFaceOf(*remembered, path, families, stylesBefore);
  if (!decided) decided = FaceOfFile(path, families, localName, englishName);
  const FontFace face = decided->face;
  if (!faceMemory.isEmpty())
    Remember(path, {info.size(), info.lastModified().toMSecsSinceEpoch(), localName, englishName, face, names,
                    decided->check});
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

int FontEngineQuestions() { return g_engineQuestions.load(); }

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
    g_familyCount = -1;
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
