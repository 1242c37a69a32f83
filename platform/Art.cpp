#include "platform/Art.h"

#include "platform/ArtList.h"
#include "platform/BoundedRead.h"
#include "platform/Log.h"
#include "resources/GeneratedArt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace ac::art {
namespace {

const char* const kExtensions[] = {".png", ".gif", ".bmp"};
// The largest picture file read from the user's folder (the program's own
// pictures are a few kilobytes).
constexpr qint64 kMaxUserArtBytes = 16LL * 1024 * 1024;

std::mutex g_folderMutex;
QString g_userFolder;
UserPictureReader g_userReader = nullptr;

// The compiled-in picture of key, or an empty string.
QString builtInPath(const QString& key) {
  for (const char* ext : kExtensions) {
    const QString p = QStringLiteral(":/art/") + key + QLatin1String(ext);
    if (QFile::exists(p)) return p;
  }
  return {};
}

QString filePath(const QString& key) {
  QString user;
  {
    std::lock_guard lock(g_folderMutex);
    if (g_userReader) user = g_userFolder;
  }
  // Pictures brought by the resource update come first: regular files only
  // (what else stands there, a pipe or a device, is passed over).
  if (!user.isEmpty() && !key.contains(u'/') && !key.contains(u'\\') && !key.startsWith(u'.')) {
    for (const char* ext : kExtensions) {
      const QString p = user + u'/' + key + QLatin1String(ext);
      if (QFileInfo(p).isFile()) return p;
    }
  }
  return builtInPath(key);
}

std::vector<Entry> loadEntries() {
  std::vector<Entry> out;
  QDir dir(QStringLiteral(":/art"));
  for (const QString& name : dir.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name)) {
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::ReadOnly)) continue;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
      ListLine l;
      const LineKind kind = ParseListLine(line, &l);
      if (kind == LineKind::Bad) AC_LOG("art list %s: bad line \"%s\"", name, line.trimmed());
      if (kind == LineKind::Entry) out.push_back(Entry{l.key, l.size, l.colour, l.label});
    }
  }
  return out;
}

QColor derivedColour(const QString& key) {
  // a soft pastel that differs between pictures; never the pure red that
  // bitmap drawing treats as transparent
  return QColor::fromHsv(int(qHash(key) % 360), 60, 235);
}

std::mutex g_mutex;
std::map<QString, QImage> g_cache;
std::set<QString> g_userTaken;  // the names whose picture of the user folder was taken

}  // namespace

const std::vector<Entry>& Entries() {
  static const std::vector<Entry> entries = loadEntries();
  return entries;
}

const Entry* Find(const QString& key) {
  for (const Entry& e : Entries())
    if (e.key == key) return &e;
  return nullptr;
}

QString FilePath(const QString& key) { return filePath(key); }

namespace {

QByteArray compiledInBytes(const QString& key) {
  const QString path = builtInPath(key);
  if (path.isEmpty()) return {};
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The picture of the user folder that stands for key, read and decoded
// within its bound; nullopt when the user folder has none, or when the one
// it has is refused (logged): the compiled-in picture stands in.
struct UserPicture {
  QByteArray bytes;
  QImage image;
};
std::optional<UserPicture> userPicture(const QString& key) {
  const QString path = filePath(key);
  if (path.isEmpty() || path.startsWith(u':')) return std::nullopt;
  UserPictureReader reader = nullptr;
  {
    std::lock_guard lock(g_folderMutex);
    reader = g_userReader;
  }
  if (!reader) return std::nullopt;
  BoundedRead read = ReadBoundedFile(path, kMaxUserArtBytes);
  if (!read.Read()) {
    // a picture that became a pipe, a device or too large since it was looked up
    AC_LOG("picture not read (%d, %d) : %s", int(read.status), read.error, path);
    return std::nullopt;
  }
  const qint64 most = UserPicturePixels(key);
  QImage image = reader(read.bytes, most);
  if (image.isNull()) {
    AC_LOG("picture refused (at most %I64d pixels in place of %s) : %s", most, key, path);
    return std::nullopt;
  }
  return UserPicture{std::move(read.bytes), std::move(image)};
}

}  // namespace

qint64 UserPicturePixels(const QString& key) {
  QSize size;
  if (const Entry* e = Find(key)) size = e->size;
  else if (const QString builtIn = builtInPath(key); !builtIn.isEmpty()) size = QImageReader(builtIn).size();
  constexpr qint64 kLeast = 128 * 128;
  return std::max(kLeast, 4 * qint64(std::max(0, size.width())) * std::max(0, size.height()));
}

QByteArray FileBytes(const QString& key) {
  if (const auto mine = userPicture(key)) return mine->bytes;
  return compiledInBytes(key);
}

bool HasFile(const QString& key) {
  const QString path = filePath(key);
  if (path.isEmpty()) return false;
  if (path.startsWith(u':')) return true;
  // a picture of the user folder counts once its reader took it
  Image(key);
  std::lock_guard lock(g_mutex);
  return g_userTaken.count(key) > 0 || !builtInPath(key).isEmpty();
}

void SetUserArtFolder(const QString& folder, UserPictureReader reader) {
  if (!folder.isEmpty() && !reader) AC_LOG("picture folder without a reader, not used : %s", folder);
  {
    std::lock_guard lock(g_folderMutex);
    g_userFolder = folder;
    g_userReader = reader;
  }
  std::lock_guard lock(g_mutex);
  g_cache.clear();
  g_userTaken.clear();
}

QImage Placeholder(const Entry& entry) {
  QImage img(entry.size, QImage::Format_ARGB32_Premultiplied);
  const QColor fill = entry.colour.isValid() ? entry.colour : derivedColour(entry.key);
  img.fill(fill);
  const int w = img.width(), h = img.height();
  if (w < 6 || h < 6) return img;  // patterns and slivers: plain colour
  QPainter p(&img);
  p.setPen(fill.darker(140));
  p.drawRect(0, 0, w - 1, h - 1);
  QString label = entry.label;
  if (label.isEmpty()) {
    label = entry.key;
    for (const char* prefix : {"IDR_PNG_", "IDR_GIF_", "IDR_"})
      if (label.startsWith(QLatin1String(prefix))) { label.remove(0, int(qstrlen(prefix))); break; }
  }
  // the largest caption up to 14 px that fits inside the frame
  QFont font;
  for (int px = std::min(14, h - 4); px >= 6; --px) {
    font.setPixelSize(px);
    if (QFontMetrics(font).horizontalAdvance(label) <= w - 4) {
      p.setFont(font);
      p.setPen(fill.lightness() > 128 ? QColor(60, 60, 60) : QColor(235, 235, 235));
      p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, label);
      break;
    }
  }
  return img;
}

QImage Image(const QString& name) {
  {
    std::lock_guard lock(g_mutex);
    auto it = g_cache.find(name);
    if (it != g_cache.end()) return it->second;
  }
  QImage img;
  bool mine = false;
  if (auto user = userPicture(name)) {
    img = std::move(user->image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    mine = !img.isNull();
  } else if (const QByteArray bytes = compiledInBytes(name); !bytes.isEmpty()) {
    img = QImage::fromData(bytes).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  if (img.isNull()) {
    // drawn at build time by the art generator from the art lists
    ac::InitGeneratedArt();
    const QString drawn = QStringLiteral(":/art-generated/") + name + QStringLiteral(".png");
    if (!name.contains(u'/') && QFile::exists(drawn))
      img = QImage(drawn).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  if (img.isNull()) {
    if (const Entry* e = Find(name)) img = Placeholder(*e);
    else {
      AC_LOG("no picture named %s", name);
      return {};
    }
  }
  std::lock_guard lock(g_mutex);
  if (mine) g_userTaken.insert(name);
  return g_cache.emplace(name, img).first->second;
}

QImage Bitmap(int number) { return Image(QString::number(number)); }

}  // namespace ac::art
