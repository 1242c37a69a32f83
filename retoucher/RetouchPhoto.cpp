/*
 * Loads, edits and encodes one JPEG photo with its EXIF data, and replaces photo files on disk.
 * Loading decodes the bytes with libjpeg, reads the metadata with Exiv2 and turns the picture by
 * its orientation tag. A base and a working picture are then kept: Commit copies working to base
 * and Revert base to working, while cropping, straightening and colour replace both at once.
 * Encoding takes the working picture, committed or not, and the stored EXIF items.
 */
#include "retoucher/RetouchPhoto.h"

#include "retoucher/RetouchRules.h"
#include "platform/BoundedRead.h"

#include <QFile>
#include <QTransform>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <exiv2/exiv2.hpp>
#include <dirent.h>
#include <fcntl.h>
#include <jpeglib.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ac::retouch {

namespace {
// An APP1 segment holds at most 65533 bytes of data.
constexpr qsizetype kMaxApp1 = 65533;
}  // namespace

// ---- EXIF items ----------------------------------------------------------

struct ExifItems::Data {
  Exiv2::ExifData exif;
  Exiv2::ByteOrder order = Exiv2::littleEndian;
};

ExifItems::ExifItems() : d(std::make_unique<Data>()) {}
ExifItems::~ExifItems() = default;
// Copies the data and not the pointer, so a changed copy such as ForWriting's leaves the source as
// it was.
ExifItems::ExifItems(const ExifItems& other) : d(std::make_unique<Data>(*other.d)) {}
ExifItems& ExifItems::operator=(const ExifItems& other) {
  if (this != &other) *d = *other.d;
  return *this;
}

ExifItems ExifItems::FromJpeg(const QByteArray& jpeg) {
  ExifItems items;
  if (jpeg.isEmpty()) return items;
  try {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(jpeg.constData()), long(jpeg.size()));
    if (image.get() == nullptr) return items;
    image->readMetadata();
    items.d->exif = image->exifData();
    items.d->order = image->byteOrder() == Exiv2::bigEndian ? Exiv2::bigEndian : Exiv2::littleEndian;
  } catch (...) {
    // A file whose metadata cannot be read is treated as having none.
    items.d->exif.clear();
  }
  return items;
}

bool ExifItems::IsEmpty() const { return d->exif.empty(); }

int ExifItems::Orientation() const {
  try {
    const auto it = d->exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (it == d->exif.end() || it->count() == 0) return 1;
    return int(it->toLong());
  } catch (...) {
    return 1;
  }
}

// Makes the copy that is kept beside the turned picture: with the old orientation tag a viewer
// would turn it a second time, and the old thumbnail would no longer match an edited picture.
ExifItems ExifItems::ForWriting() const {
  ExifItems out(*this);
  auto& exif = out.d->exif;
  for (auto it = exif.begin(); it != exif.end();) {
    if (it->groupName() == "Thumbnail" || it->key() == "Exif.Image.Orientation") it = exif.erase(it);
    else ++it;
  }
  return out;
}

bool ExifItems::Has(const char* key) const {
  try {
    return d->exif.findKey(Exiv2::ExifKey(key)) != d->exif.end();
  } catch (...) {
    return false;
  }
}

// Tries the time of taking, then of digitising, then the general date tag. A tag that is absent,
// throws or fails IsValidExifDate passes the turn to the next; with none left the result is empty.
std::string ExifItems::ShootingDate() const {
  for (const char* key : {"Exif.Photo.DateTimeOriginal", "Exif.Photo.DateTimeDigitized", "Exif.Image.DateTime"}) {
    try {
      const auto it = d->exif.findKey(Exiv2::ExifKey(key));
      if (it == d->exif.end()) continue;
      std::string text = it->toString();
      if (text.size() > 20) text.resize(20);
      if (IsValidExifDate(text)) return text;
    } catch (...) {
    }
  }
  return {};
}

// Gives the data of an APP1 segment: a 6 byte Exif header, which counts towards the limit, and the
// encoded items. If it is still above 65533 bytes without the maker notes, the result is empty.
QByteArray ExifItems::App1Payload() const {
  if (d->exif.empty()) return {};
  auto encode = [this](const Exiv2::ExifData& exif) {
    Exiv2::Blob blob;
    Exiv2::ExifData copy = exif;
    Exiv2::ExifParser::encode(blob, d->order, copy);
    QByteArray payload("Exif\0\0", 6);
    payload.append(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
    return blob.empty() ? QByteArray() : payload;
  };
  try {
    QByteArray payload = encode(d->exif);
    if (payload.size() <= kMaxApp1) return payload;
    // Too large for one segment: the maker's private notes go first.
    Exiv2::ExifData lean = d->exif;
    for (auto it = lean.begin(); it != lean.end();) {
      if (it->key() == "Exif.Photo.MakerNote" || Exiv2::ExifTags::isMakerGroup(it->groupName())) it = lean.erase(it);
      else ++it;
    }
    payload = encode(lean);
    return payload.size() <= kMaxApp1 ? payload : QByteArray();
  } catch (...) {
    return {};
  }
}

// ---- codec ---------------------------------------------------------------

namespace {
struct JpegError {
  jpeg_error_mgr pub;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};
void JpegErrorExit(j_common_ptr c) {
  auto* err = reinterpret_cast<JpegError*>(c->err);
  (*c->err->format_message)(c, err->message);
  // libjpeg requires that its error exit does not return; the jump lands in the setjmp branch of
  // the decoder or encoder that is running.
  longjmp(err->jump, 1);
}
void JpegSilent(j_common_ptr, int) {}

// Largest picture the canvas takes (pixels): beyond it the file is refused
// before anything is decoded.
constexpr qint64 kMaxPixels = qint64(1) << 28;
}  // namespace

QImage DecodeJpegFile(const QByteArray& data, QString* error) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = JpegErrorExit;
  err.pub.emit_message = JpegSilent;
  err.message[0] = 0;
  QImage image;
  std::vector<unsigned char> cmykRow;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    if (error) *error = QString::fromLocal8Bit(err.message);
    return {};
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.constData()), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&cinfo, TRUE);
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  // libjpeg turns YCCK into CMYK but neither of them into RGB, so such files are read as CMYK and
  // converted row by row below; others are decoded as BGRX straight into the picture's rows.
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
  // Checked after the header and before the picture is allocated. The limit is 268435456 pixels:
  // 16384 by 16384 still passes, 20000 by 15000 does not.
  if (qint64(cinfo.image_width) * cinfo.image_height > kMaxPixels) {
    jpeg_destroy_decompress(&cinfo);
    if (error) *error = QStringLiteral("picture too large");
    return {};
  }
  jpeg_start_decompress(&cinfo);
  image = NewPicture(int(cinfo.output_width), int(cinfo.output_height));
  if (image.isNull()) {
    jpeg_destroy_decompress(&cinfo);
    if (error) *error = QStringLiteral("out of memory");
    return {};
  }
  if (cmyk) cmykRow.resize(size_t(cinfo.output_width) * 4);
  while (cinfo.output_scanline < cinfo.output_height) {
    const int y = int(cinfo.output_scanline);
    if (!cmyk) {
      JSAMPROW row = image.scanLine(y);
      jpeg_read_scanlines(&cinfo, &row, 1);
      continue;
    }
    JSAMPROW row = cmykRow.data();
    jpeg_read_scanlines(&cinfo, &row, 1);
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (JDIMENSION x = 0; x < cinfo.output_width; ++x) {  // inverted, as Adobe writes it
      const unsigned char* p = &cmykRow[size_t(x) * 4];
      // Inverted values mean that 255 is no ink, so colour and black multiply: 200 with a black
      // value of 128 gives 200 * 128 / 255 = 100.
      out[x] = qRgb(p[0] * p[3] / 255, p[1] * p[3] / 255, p[2] * p[3] / 255);
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return image;
}

QByteArray EncodeJpegFile(const QImage& source, int quality, const QByteArray& app1, QString* error) {
  if (source.isNull()) return {};
  const QImage image = source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
  jpeg_compress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = JpegErrorExit;
  err.pub.emit_message = JpegSilent;
  err.message[0] = 0;
  unsigned char* out = nullptr;
  unsigned long size = 0;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    free(out);
    if (error) *error = QString::fromLocal8Bit(err.message);
    return {};
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = JDIMENSION(image.width());
  cinfo.image_height = JDIMENSION(image.height());
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_EXT_BGRX;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  // libjpeg takes markers only between jpeg_start_compress and the first row. A payload above the
  // segment limit is left out rather than cut.
  if (!app1.isEmpty() && app1.size() <= kMaxApp1)
    jpeg_write_marker(&cinfo, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(app1.constData()),
                      static_cast<unsigned int>(app1.size()));
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<uchar*>(image.constScanLine(int(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
  jpeg_destroy_compress(&cinfo);
  free(out);
  return bytes;
}

QImage ApplyOrientation(const QImage& image, int orientation) {
  switch (orientation) {
    case 3: return RotateFlipped(image, 2);
    case 6: return RotateFlipped(image, 1);
    case 8: return RotateFlipped(image, 3);
    default: return image;
  }
}

QImage RotateFlipped(const QImage& image, int type) {
  switch (type) {
    case 1: return image.transformed(QTransform().rotate(90));
    case 2: return image.transformed(QTransform().rotate(180));
    case 3: return image.transformed(QTransform().rotate(270));
    case 4: return image.mirrored(true, false);
    case 6: return image.mirrored(false, true);
    default: return image;
  }
}

QString GetExifDateText(const QString& path) {
  QFile file;
  if (!OpenRegularFile(file, path)) return {};
  // The EXIF block sits in the first segments; 256 KiB hold it with room.
  const QByteArray head = file.read(256 * 1024);
  return FormatExifDate(ExifItems::FromJpeg(head).ShootingDate());
}

// ---- files ---------------------------------------------------------------

namespace {

// The hidden name a new photo has for the moment between its link into the
// folder and its rename over the photo: ".~acretouch<pid>.<n>".
constexpr char kTempPrefix[] = ".~acretouch";

// The process number keeps two programs apart and the counter two calls in one program: process
// 123 makes .~acretouch123.1 first. TempOwner reads this form back, so the two must change
// together.
QByteArray TempName() {
  static std::atomic<unsigned> counter{0};
  return QByteArray(kTempPrefix) + QByteArray::number(qint64(::getpid())) + '.' + QByteArray::number(++counter);
}

// The process that made a temporary entry of ours, 0 for other names.
pid_t TempOwner(const char* name) {
  if (std::strncmp(name, kTempPrefix, sizeof kTempPrefix - 1) != 0) return 0;
  const char* p = name + sizeof kTempPrefix - 1;
  long long pid = 0;
  const char* digits = p;
  while (*p >= '0' && *p <= '9' && pid < (1LL << 31)) pid = pid * 10 + (*p++ - '0');
  // The number must have a digit, fit the range and end at a dot, with nothing but digits after
  // it: .~acretouch123.4 gives 123, while .~acretouch123.jpg gives 0 and is not taken for ours.
  if (p == digits || *p != '.' || pid <= 0 || pid >= (1LL << 31)) return 0;
  for (++p; *p; ++p)
    if (*p < '0' || *p > '9') return 0;
  return pid_t(pid);
}

}  // namespace

// Writes a new file in the photo's folder and renames it over the photo near the end; until then
// the old photo stays untouched. beforeRename runs once the data is flushed and can still cancel
// by returning false.
bool ReplaceFileContents(const QString& path, const QByteArray& data, QString* reason,
                         const std::function<bool()>& beforeRename) {
  const QString folder = FolderOfPath(path);
  const QByteArray leaf = QFile::encodeName(path.mid(path.lastIndexOf(u'/') + 1));
  int dir = -1;
  int fd = -1;
  QByteArray name;  // the new photo's name in the folder, once it has one
  // The error code is passed by value, so the cleanup below cannot replace it. What gets undone
  // depends on fd, name and dir, so they must hold only what still needs cleaning up.
  auto fail = [&](const char* step, int code) {
    if (fd >= 0) ::close(fd);
    if (!name.isEmpty()) ::unlinkat(dir, name.constData(), 0);
    if (dir >= 0) ::close(dir);
    if (reason) *reason = QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(code)));
    return false;
  };
  if (leaf.isEmpty()) return fail("name", EINVAL);
  dir = ::open(folder.isEmpty() ? "." : QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return fail("folder", errno);
  struct stat old {};
  const bool hadFile = ::fstatat(dir, leaf.constData(), &old, 0) == 0;
  // The new photo is written as a file without a name (it leaves nothing in
  // the customer's folder when the program ends before it is complete), on
  // the photo's own file system so that it can replace the photo in one step.
  fd = ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  const bool unnamed = fd >= 0;
  if (!unnamed) {
    // a file system without unnamed files: a hidden name of ours from the
    // start, removed on failure and, after a kill, at the next start
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return fail("create", errno);
    name = TempName();
    fd = ::openat(dir, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      const int code = errno;
      // The entry was not created by this call, so fail must not remove it.
      name.clear();
      return fail("create", code);
    }
  }
  // The new file was created under the umask; this gives it the old photo's permissions, as the
  // rename replaces the file itself and not only its contents.
  if (hadFile) (void)::fchmod(fd, old.st_mode & 07777);
  const char* p = data.constData();
  qsizetype left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, size_t(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail("write", n < 0 ? errno : ENOSPC);
    p += n;
    left -= n;
  }
  // Comes before the rename, so that a crash does not leave the photo's name on data that had not
  // reached the disk.
  if (::fsync(fd) != 0) return fail("flush", errno);
  if (beforeRename && !beforeRename()) return fail("replace", ECANCELED);
  if (unnamed) {
    // linkat cannot replace an existing entry but renameat can, so the unnamed file first gets a
    // hidden name. The entry in /proc/self/fd is a symbolic link, which AT_SYMLINK_FOLLOW resolves
    // to the open file.
    name = TempName();
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, self.constData(), dir, name.constData(), AT_SYMLINK_FOLLOW) != 0) {
      const int code = errno;
      name.clear();
      return fail("link", code);
    }
  }
  if (::close(fd) != 0) {
    // Linux gives up the descriptor even when close fails; closing it again could hit one that
    // another thread has just opened.
    fd = -1;
    return fail("close", errno);
  }
  fd = -1;
  // Replaces the photo in one step. The fsync of the folder that follows asks for the new entry
  // itself to reach the disk; its result does not change the outcome.
  if (::renameat(dir, name.constData(), dir, leaf.constData()) != 0) return fail("rename", errno);
  name.clear();
  (void)::fsync(dir);
  ::close(dir);
  return true;
}

int RemoveReplacementLeftovers(const QString& folder) {
  DIR* d = ::opendir(folder.isEmpty() ? "." : QFile::encodeName(folder).constData());
  if (!d) return 0;
  int removed = 0;
  while (const dirent* e = ::readdir(d)) {
    // kill with signal 0 only asks whether the process exists. ESRCH alone allows the removal, as
    // EPERM means a live process of another user. Owner 0 must be skipped first, since kill(0, 0)
    // would address the own process group.
    const pid_t owner = TempOwner(e->d_name);
    // entries of this process and of live ones are being written
    if (owner == 0 || owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH) continue;
    if (::unlinkat(::dirfd(d), e->d_name, 0) == 0) ++removed;
  }
  ::closedir(d);
  return removed;
}

bool FileExists(const QString& path) {
  if (path.isEmpty()) return false;
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
  // A folder counts even when empty; a file of zero bytes counts as missing.
  return S_ISDIR(st.st_mode) || st.st_size > 0;
}

// ---- the photo -----------------------------------------------------------

bool CRetouchPhoto::Load(const QString& path, QString* error) {
  const BoundedRead read = ReadBoundedFile(path, kMaxRetouchFileBytes);
  if (!read.Read()) {
    if (error) {
      switch (read.status) {
        case BoundedReadStatus::kNotAFile: *error = QStringLiteral("not a regular file"); break;
        case BoundedReadStatus::kTooLarge: *error = QStringLiteral("file larger than %1 bytes").arg(kMaxRetouchFileBytes); break;
        default: *error = QString::fromLocal8Bit(std::strerror(read.error)); break;
      }
    }
    // Set after the message is built, since the calls above may change errno, so that the caller
    // finds the read error there.
    errno = read.error;
    return false;
  }
  return LoadBytes(read.bytes, error);
}

// The members are assigned only after decoding has worked, so a failed load keeps the previous
// photo. Orientation is read before ForWriting drops the tag.
bool CRetouchPhoto::LoadBytes(const QByteArray& jpeg, QString* error) {
  QImage picture = DecodeJpegFile(jpeg, error);
  if (picture.isNull()) return false;
  const ExifItems exif = ExifItems::FromJpeg(jpeg);
  picture = ApplyOrientation(picture, exif.Orientation());
  m_exif = exif.ForWriting();
  m_base = std::move(picture);
  m_working = m_base;
  return true;
}

void CRetouchPhoto::Clear() {
  m_base = QImage();
  m_working = QImage();
  m_exif = ExifItems();
}

void CRetouchPhoto::Commit() { m_base = m_working; }
void CRetouchPhoto::Revert() { m_working = m_base; }

// Right and bottom are exclusive: 10 to 110 is 100 pixels wide. The rectangle is limited to the
// working picture, and an empty rest changes nothing. The cut becomes the base too, so Revert
// cannot bring back the earlier picture.
void CRetouchPhoto::Crop(const RECT& r) {
  const QRect area = QRect(r.left, r.top, r.right - r.left, r.bottom - r.top) & m_working.rect();
  if (area.isEmpty()) return;
  if (m_working.format() != QImage::Format_RGB32) m_working = m_working.convertToFormat(QImage::Format_RGB32);
  QImage cut = NewPicture(area.width(), area.height());
  if (cut.isNull()) return;
  for (int y = 0; y < area.height(); ++y)
    std::memcpy(cut.scanLine(y), m_working.constScanLine(area.top() + y) + size_t(area.left()) * 4,
                size_t(area.width()) * 4);
  m_working = QImage();
  m_base = std::move(cut);
  m_working = m_base;
}

// Starts from the base, as Colour does, so changes that are only in the working picture are lost
// and the result replaces both. A null result leaves both as they were.
void CRetouchPhoto::Straighten(float angle, float scale) {
  QImage turned = StraightenImage(m_base, angle, scale);
  if (turned.isNull()) return;
  m_base = std::move(turned);
  m_working = m_base;
}

void CRetouchPhoto::Colour(int amount) {
  if (m_base.isNull()) return;
  // In place: the working picture lets go of the base first, so the base is
  // changed without a copy (a photo of 24 MP is 96 MB).
  m_working = QImage();
  if (m_base.format() != QImage::Format_RGB32) m_base = m_base.convertToFormat(QImage::Format_RGB32);
  ApplyColour(m_base, m_base, amount);
  m_working = m_base;
}

// Touches only the working picture, so Revert undoes it and Commit keeps it.
void CRetouchPhoto::RotateFlip(int type) { m_working = RotateFlipped(m_working, type); }

QByteArray CRetouchPhoto::Encode(int quality, QString* error) const {
  return EncodeJpegFile(m_working, quality, m_exif.App1Payload(), error);
}

}  // namespace ac::retouch
