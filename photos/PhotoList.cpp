#include "photos/PhotoList.h"

#include "services/image/DecodeLimits.h"
#include "services/core/Settings.h"
#include "services/core/WorkerPool.h"
#include "services/image/ExifDate.h"
#include "services/image/ExifThumbnail.h"
#include "services/image/ImageFile.h"
#include "services/image/Picture.h"
#include "platform/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace ac {

namespace {

// The names of the folder's entries that QDir lists as files, hidden ones
// included: regular files, and links to anything but a folder; not folders,
// broken links, pipes, sockets or devices. The types come with the folder
// read; only a link (or an entry of unknown type) is looked up. A QDir
// listing builds a file record of every entry, several times the folder
// read: over a thousand photos, more than a millisecond on one core before
// the first header is read.
QStringList fileNames(const QString& folder) {
  const QByteArray encoded = QFile::encodeName(folder);
  DIR* dir = ::opendir(encoded.constData());
  if (!dir) return {};
  QStringList names;
  while (const dirent* entry = ::readdir(dir)) {
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
      struct stat st {};
      if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = S_ISREG(st.st_mode) ? DT_REG : S_ISLNK(st.st_mode) ? DT_LNK : DT_DIR;  // DT_DIR: left out
    }
    if (type == DT_LNK) {
      struct stat st {};
      if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) != 0 || S_ISDIR(st.st_mode)) continue;
    } else if (type != DT_REG) {
      continue;
    }
    names << QFile::decodeName(entry->d_name);
  }
  ::closedir(dir);
  return names;
}

}  // namespace

PhotoKind ClassifyPhotoName(const QString& name) {
  const QString lower = name.toLower();
  if (lower.endsWith(u".jpg") || lower.endsWith(u".jpeg")) return PhotoKind::Jpeg;
  if (lower.endsWith(u".png") || lower.endsWith(u".bmp")) return PhotoKind::Plain;
  return PhotoKind::Unsupported;
}

void SortPhotoItems(std::vector<CPhotoItem>& items, int mode) {
  // Only the photos move; folder entries stay where they are.
  std::vector<size_t> places;
  std::vector<CPhotoItem> photos;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].IsFolder()) continue;
    places.push_back(i);
    photos.push_back(std::move(items[i]));
  }
  std::stable_sort(photos.begin(), photos.end(),
                   [mode](const CPhotoItem& a, const CPhotoItem& b) { return ComparePhotoItem(&b, &a, mode) == 1; });
  for (size_t k = 0; k < places.size(); ++k) items[places[k]] = std::move(photos[k]);
}

int StoredPhotoSortMode() {
  const int mode = GetINIInt(ini::kPhotoSelect, ini::kSort, ini::kSortDefault);
  return mode >= 0 && mode <= 3 ? mode : ini::kSortDefault;
}

bool ReadJpegRecord(CPhotoItem* item) {
  // The header and the EXIF block lie in the head of the file: most
  // cameras' within its first few kilobytes, a large EXIF block within the
  // EXIF head. The EXIF block comes before the frame header, so a head
  // holding the frame header holds the whole block. A frame header further
  // on is found by reading the file piece by piece up to it; nothing beyond
  // the head is held. A pipe or a device is refused without waiting.
  // The short head is read into this thread's stack.
  constexpr qint64 kShortHeadBytes = 16 * 1024;
  char head[kShortHeadBytes];
  qint64 size = 0;
  QString reason;
  const qint64 got = ReadPhotoFileInto(item->m_szFilePath, head, kShortHeadBytes, &size, &reason);
  if (got < 0) {
    AC_LOG("open failed : %s (%s)", item->m_szFilePath, reason);
    return true;  // kept; the thumbnail builder reports it
  }
  std::optional<QByteArray> bytes = QByteArray::fromRawData(head, got);
  // The dates come from the EXIF block by our own reader (the metadata
  // library would read every block of the head for them).
  CPicture picture = CPicture::FromData(*bytes, false, QSize(), false);
  if (!picture.IsOk() && size > bytes->size()) {
    bytes = ReadPhotoFile(item->m_szFilePath, kExifHeadBytes, &size, &reason);
    if (bytes) picture = CPicture::FromData(*bytes, false, QSize(), false);
  }
  const bool far = bytes && !picture.IsOk() && size > bytes->size() && size <= kMaxPhotoFileBytes &&
                   DetectImageRawFormat(bytes->left(64)) == ImageFormat::JPEG;
  if (far) picture = CPicture::FromJpegFileHeader(item->m_szFilePath);
  if (!picture.IsOk()) {
    AC_LOG("status : %d / path : %s", picture.Status(), item->m_szFilePath);
    return true;
  }
  if (picture.Flags() & kImageFlagsCMYK) return false;
  if (picture.RawFormat() == ImageFormat::JPEG)
    for (const auto& [tag, value] : far ? ReadExifDatesFromFile(item->m_szFilePath) : ReadExifDates(*bytes))
      picture.SetProperty(tag, value);
  if (CheckImageFormat(&picture, item)) SetDateTime(&picture, item);
  return true;
}

std::vector<CPhotoItem> ListLocalPhotos(const QString& folder, int mode, const std::atomic<bool>* stop) {
  // Pipes, devices and sockets are no photos (nor links to them): opening a
  // pipe would wait for a writer forever.
  QStringList names = fileNames(folder);
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return CompareLogical(a, b) < 0; });
  // Each file is looked at (a regular file? its header and shooting date) on
  // every core; what is logged of it is logged afterwards, in name order.
  enum Outcome : char { kKept, kUnsupported, kNotRegular, kLeftOut };
  const QDir dir(folder);
  QStringList paths;
  paths.reserve(names.size());
  for (const QString& name : names) paths << dir.filePath(name);
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  std::vector<CPhotoItem> candidates(size_t(names.size()));
  std::vector<Outcome> outcome(candidates.size(), kKept);
  ParallelFor(int(candidates.size()), [&](int i) {
    if (stop && stop->load()) return;
    const QString& name = names[i];
    const PhotoKind kind = ClassifyPhotoName(name);
    if (kind == PhotoKind::Unsupported) {
      outcome[size_t(i)] = kUnsupported;
      return;
    }
    const QString& path = paths[i];
    if (!IsRegularPhotoFile(path)) {
      outcome[size_t(i)] = kNotRegular;
      return;
    }
    CPhotoItem& item = candidates[size_t(i)];
    item.Init(path, name, CPhotoItem::kLocal, now);
    item.m_szTitle = name.left(CPhotoItem::kMaxTitle);
    if (kind == PhotoKind::Jpeg && !ReadJpegRecord(&item)) outcome[size_t(i)] = kLeftOut;
  });
  if (stop && stop->load()) return {};
  std::vector<CPhotoItem> items;
  items.reserve(candidates.size());
  for (size_t i = 0; i < candidates.size(); ++i) {
    switch (outcome[i]) {
      case kKept: items.push_back(std::move(candidates[i])); break;
      case kUnsupported: AC_LOG("%s is not supported", names[qsizetype(i)]); break;
      case kNotRegular: AC_LOG("%s is not a regular file", names[qsizetype(i)]); break;
      case kLeftOut: break;
    }
  }
  if (items.size() > 1) SortPhotoItems(items, mode);
  return items;
}

}  // namespace ac
