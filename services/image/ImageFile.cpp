#include "services/image/ImageFile.h"

#include "services/catalog/BookGeometry.h"
#include "services/files/FileOps.h"
#include "services/image/DecodeLimits.h"
#include "services/image/ExifThumbnail.h"
#include "services/image/ImageFormat.h"
#include "services/image/ImageSave.h"
#include "services/image/PictureDecode.h"
#include "platform/AtomicFile.h"
#include "services/core/StringTable.h"
#include "platform/CodePage.h"
#include "platform/Log.h"
#include "services/core/Notices.h"
#include "platform/System.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using ac::CPicture;

namespace {

constexpr int kMsgResizeFailed = 125;
constexpr int kMsgOpenFailed = 126;
constexpr int kMsgTooLarge = 555;
constexpr int kMsgFileTooLarge = 64101;
constexpr int kMsgDiskFull = 64230;
// Beyond this width or height a failed downsizing is reported as a picture too large.
constexpr int kHugePictureSide = 10000;

// A decimal field at a fixed position, read like atoi: leading digits only.
int field(const QString& text, int pos, int len) {
  int v = 0;
  for (int i = pos; i < pos + len && i < text.size(); ++i) {
    const QChar c = text[i];
    if (c < u'0' || c > u'9') break;
    v = v * 10 + (c.unicode() - u'0');
  }
  return v;
}

}  // namespace

bool CheckImageFormat(const CPicture* image, CPhotoItem* item) {
  if (!image || !item) {
    AC_LOG("Invalidate Parameter");
    return false;
  }
  item->m_guidFormat = image->RawFormat();
  const unsigned flags = image->Flags();
  if (flags & ac::kImageFlagsCMYK) {
    AC_LOG("imFlags:0x%08x", flags);
    return false;
  }
  const bool colourOk = flags & (ac::kImageFlagsRGB | ac::kImageFlagsGray | ac::kImageFlagsYCbCr);
  const QUuid f = image->RawFormat();
  const bool formatOk = f == ImageFormat::JPEG || f == ImageFormat::PNG || f == ImageFormat::BMP;
  if (colourOk && formatOk) return true;
  AC_LOG("imFlags:0x%08x", flags);
  AC_LOG("The GUID is %s", ac::ImageRawFormatText(f));
  return false;
}

bool CheckDateTime(const QString& text) {
  if (text.size() < 19) {
    AC_LOG("Invalidate datetime : %s", text);
    return false;
  }
  const int year = field(text, 0, 4), month = field(text, 5, 2), day = field(text, 8, 2);
  const int hour = field(text, 11, 2), minute = field(text, 14, 2), second = field(text, 17, 2);
  bool valid = true;
  if (year < 1970 || month < 1 || day < 1) {
    valid = false;
  } else if (year == 1970 && month == 1 && day == 1) {
    // The first half day of 1970 is what a camera with an unset clock writes
    // in time zones east of UTC: no real date.
    if (hour <= 11) valid = false;
  } else if (year > 3000 || month > 12 || day > 31) {
    valid = false;
  }
  if (valid && (hour > 23 || minute > 59 || second > 59)) valid = false;
  if (!valid) AC_LOG("Invalidate datetime : %s", text);
  return valid;
}

namespace {

QString readDateProperty(const CPicture* image, int tag) {
  const QByteArray raw = image->Property(tag);
  if (raw.isEmpty()) return {};
  const QString text = ac::FromCodePage(raw.left(20)).left(40);
  return CheckDateTime(text) ? text : QString();
}

}  // namespace

QString GetDateTime(const CPicture* image) {
  if (!image) {
    AC_LOG("Invalidate Parameter");
    return {};
  }
  if (!image->IsOk()) {
    AC_LOG("image status is not Ok(status:%d)", image->Status());
    return {};
  }
  if (!image->HasProperties()) {
    AC_LOG("no jpeg or no property");
    return {};
  }
  for (int tag : {ac::kExifDateTimeOriginal, ac::kExifDateTimeDigitized, ac::kExifDateTime}) {
    const QString text = readDateProperty(image, tag);
    if (!text.isEmpty()) return text;
  }
  return {};
}

void SetDateTime(const CPicture* image, CPhotoItem* item) {
  if (!item || !image) {
    AC_LOG("Invalidate Parameter");
    return;
  }
  if (!image->IsOk()) {
    AC_LOG("image status is not Ok(status:%d)", image->Status());
    return;
  }
  QString text;
  if (item->m_guidFormat == ImageFormat::JPEG && image->HasProperties()) text = GetDateTime(image);
  if (!text.isEmpty() && CheckDateTime(text)) {
    const QDate date(field(text, 0, 4), field(text, 5, 2), field(text, 8, 2));
    const QTime time(field(text, 11, 2), field(text, 14, 2), field(text, 17, 2));
    const QDateTime local(date, time, Qt::LocalTime);
    if (date.isValid() && time.isValid() && local.isValid()) {
      item->m_tDate = local.toSecsSinceEpoch();
      return;
    }
  }
  AC_LOG("Not exist dataTime info(%s)", item->m_szFileName);
}

int GetOrientation(const CPicture* image) {
  if (!image || !image->IsOk()) {
    AC_LOG("Invalide Parameter");
    return 1;
  }
  if (!image->HasProperties()) {
    AC_LOG("No EXIF datas");
    return 1;
  }
  const QByteArray raw = image->Property(ac::kExifOrientation);
  // A missing or zero value means "not turned".
  if (raw.isEmpty() || static_cast<unsigned char>(raw[0]) == 0) {
    AC_LOG("No EXIF Orientation datas");
    return 1;
  }
  return static_cast<unsigned char>(raw[0]);
}

bool RotateImage(CPicture* image, int orientation) {
  if (!image || !image->IsOk() || image->Image().isNull()) {
    AC_LOG("Invalide Parameter");
    return false;
  }
  int degrees = 0;
  switch (orientation) {
    case 3: degrees = 180; break;
    case 6: degrees = 90; break;
    case 8: degrees = 270; break;
    default: return true;
  }
  const QImage turned = image->Image().transformed(QTransform().rotate(degrees));
  if (turned.isNull()) {
    AC_LOG("RotateImage Failed / dwOrientation : %ld / st : %d", long(orientation), int(ac::kStatusOutOfMemory));
    return false;
  }
  image->SetImage(turned);
  return true;
}

int ComparePhotoItem(const CPhotoItem* a, const CPhotoItem* b, int mode) {
  if (!a || !b || (a->m_dwFlags & CPhotoItem::kFolder) || (b->m_dwFlags & CPhotoItem::kFolder)) return 0;
  switch (mode) {
    case 2: return a->m_tDate > b->m_tDate ? 1 : 0;
    case 3: return a->m_tDate < b->m_tDate ? 1 : 0;
    case 1: return CompareLogical(a->m_szFileName, b->m_szFileName) < 0 ? 1 : 0;
    default: return CompareLogical(a->m_szFileName, b->m_szFileName) > 0 ? 1 : 0;
  }
}

int CompareItemIndex(long long a, long long b) {
  const long long d = a - b;
  return d > INT_MAX ? INT_MAX : (d < INT_MIN ? INT_MIN : int(d));
}

namespace ac {

QSize FillSize(int w, int h, int pictureWidth, int pictureHeight) {
  if (pictureWidth <= 0 || pictureHeight <= 0) return QSize(w, h);
  const long double byHeight = static_cast<long double>(h) / pictureHeight;
  const long double byWidth = static_cast<long double>(w) / pictureWidth;
  if (byHeight > byWidth) return QSize(int(static_cast<long long>(pictureWidth) * h / pictureHeight), h);
  return QSize(w, int(static_cast<long long>(pictureHeight) * w / pictureWidth));
}

QString WorkCopyDiskFullText(const QString& folder) {
  return LoadFormatString(kMsgDiskFull, QDir::toNativeSeparators(folder));
}

void TellWorkCopyDiskFull(const QString& path, int error, unsigned text) {
  AC_LOG("no room for the work copy : %s (%s)", path, ErrorText(error));
  const QFileInfo info(path);
  const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
  ReportNotice(text ? LoadFormatString(text, QDir::toNativeSeparators(folder)) : WorkCopyDiskFullText(folder));
}

namespace {
// The latest work copy of this thread that found the disk full while a step
// around it watched: the batch names its folder, not that of a settings
// file that may have found no room before it. Each copy clears it first.
thread_local QString t_fullCopy;
thread_local int t_fullCopyError = 0;

void NoteFullWorkCopy(const QString& path, int error) {
  t_fullCopy = path;
  t_fullCopyError = error;
}
}  // namespace

void RunWorkCopy(const std::function<void(const std::function<void()>&)>& run, const std::function<void()>& copy) {
  if (!run) {
    copy();
    return;
  }
  // Unwatched here, the copy tells its own failure on whichever thread.
  if (!WriteFailuresWatched()) {
    run(copy);
    return;
  }
  int error = 0;
  QString path;
  int fullError = 0;
  QString fullPath;
  run([&] {
    // the watches and the full copy's note are the copying thread's own
    WriteFailureWatch watch;
    copy();
    error = watch.Error();
    path = watch.Path();
    fullError = t_fullCopyError;
    fullPath = t_fullCopy;
    t_fullCopy.clear();
    t_fullCopyError = 0;
  });
  if (error) WriteFailureWatch::Note(error, path);
  if (!fullPath.isEmpty()) NoteFullWorkCopy(fullPath, fullError);
}

bool WorkCopyBatch::DiskFull() {
  if (m_bTold) return true;
  QString path = t_fullCopy;
  int error = t_fullCopyError;
  if (path.isEmpty()) {
    // no copy's own write: the images folder itself could not be made
    if (!IsDiskFullError(m_watch.Error())) return false;
    path = m_watch.Path();
    error = m_watch.Error();
  }
  t_fullCopy.clear();
  t_fullCopyError = 0;
  if (m_watch.Outermost()) TellWorkCopyDiskFull(path, error, m_nText);
  m_bTold = true;
  return true;
}


}  // namespace ac

namespace {

bool failCopy(const QString& reserved, int message, const QString& arg = QString()) {
  QFile::remove(reserved);
  const QString text = arg.isEmpty() ? LoadFormatString(message) : LoadFormatString(message, arg);
  ac::ReportNotice(text);
  return false;
}

// A photo that cannot be read: told (TellPictureNotRead), or left to a
// caller that names the photo itself (unreadable given).
bool failOpen(const QString& reserved, const QString& src, bool* unreadable) {
  QFile::remove(reserved);
  if (unreadable) {
    *unreadable = true;
    AC_LOG("photo unreadable, the caller tells : %s", src);
    return false;
  }
  ac::TellPictureNotRead(src);
  return false;
}

}  // namespace

// A photo that cannot be read (text 126), named: of several photos chosen
// at once, the customer learns which one stayed out.
void ac::TellPictureNotRead(const QString& src) {
  const QString text = LoadFormatString(kMsgOpenFailed) + QStringLiteral("\n(%1)").arg(src);
  ac::ReportNotice(text);
}

namespace {

std::function<void(const QString&)> g_beforeUnchangedCopy;

// Copies the file's bytes unchanged, piece by piece, into a temporary file
// that replaces dst only when complete. *sourceGone: the failure was the
// source's (gone, or ending before the size it had: rewritten meanwhile).
bool copyUnchanged(const QString& src, const QString& dst, qint64 size, bool* sourceGone) {
  *sourceGone = false;
  if (g_beforeUnchangedCopy) g_beforeUnchangedCopy(src);
  const int in = ::open(QFile::encodeName(src).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (in < 0) {
    *sourceGone = true;
    return false;
  }
  ac::AtomicFile out(dst);
  if (!out.Open()) {
    ::close(in);
    return false;
  }
  if (!ac::CopyRange(in, 0, out.Handle(), uint64_t(size))) {
    // the copy writes past the atomic file's own Write: a full disk is noted here
    const int err = errno;
    if (ac::IsDiskFullError(err)) ac::WriteFailureWatch::Note(err, dst);
    *sourceGone = err == ENODATA;
    ::close(in);
    errno = err;
    return false;
  }
  ::close(in);
  return out.Commit();
}

// The copy could not be written: a full disk is told as such (by the
// outermost watch's owner), any other failure as before.
bool failWrite(const QString& reserved, const ac::WriteFailureWatch& watch) {
  // the copy's own watch: its first failure is the copy's
  if (!ac::IsDiskFullError(watch.Error())) return failCopy(reserved, kMsgResizeFailed);
  QFile::remove(reserved);
  if (watch.Outermost()) {
    ac::TellWorkCopyDiskFull(watch.Path(), watch.Error());
  } else {
    AC_LOG("no room for the work copy : %s (%s)", watch.Path(), ac::ErrorText(watch.Error()));
    ac::NoteFullWorkCopy(watch.Path(), watch.Error());  // the step around it tells
  }
  return false;
}

// The file copied unchanged to reserved; a source gone or rewritten while
// it was copied is a photo that cannot be read (named by the caller or
// here), not a copy that could not be written.
bool copyWhole(const QString& src, const QString& reserved, qint64 size, const ac::WriteFailureWatch& watch,
               bool* unreadable) {
  bool sourceGone = false;
  if (copyUnchanged(src, reserved, size, &sourceGone)) return true;
  AC_LOG("copy failed : %s (%s)", src, ac::ErrorText(errno));
  return sourceGone ? failOpen(reserved, src, unreadable) : failWrite(reserved, watch);
}

}  // namespace

void ac::SetBeforeUnchangedCopyForTesting(std::function<void(const QString&)> hook) {
  g_beforeUnchangedCopy = std::move(hook);
}

bool FileCopyToResize(const QString& src, QString& dst, const IPhotoCopyLimits* limits, bool* unreadable) {
  if (unreadable) *unreadable = false;
  int limitWidth = 0, limitHeight = 0;
  if (limits) {
    const QSize cover = limits->CoverSizePixels();
    limitWidth = cover.width() + GetMaxSpineWidth(limits->BookType(), limits->PageMax(), limits->CoverType());
    limitHeight = cover.height();
  }
  const ac::WriteFailureWatch watch;  // a full disk is told apart from a photo that cannot be read
  ac::NoteFullWorkCopy(QString(), 0);
  // A new unique name in the destination's folder, reserved as an empty file,
  // so that photos of the same name from different folders never meet.
  RenamePathFile(dst);
  const QString reserved = dst;

  // The file is never held whole: its head tells the size and the turn, the
  // picture is decoded from the file as it is read, and an unchanged copy
  // goes over piece by piece. A file beyond the photo file limit is refused,
  // as the photo list refuses it.
  qint64 fileSize = 0;
  QString reason;
  const auto head = ac::ReadPhotoFile(src, ac::kExifHeadBytes, &fileSize, &reason);
  if (!head) {
    AC_LOG("open failed : %s (%s)", src, reason);
    return failOpen(reserved, src, unreadable);
  }
  if (fileSize > ac::kMaxPhotoFileBytes) {
    AC_LOG("file too large : %s (%lld bytes)", src, fileSize);
    return failCopy(reserved, kMsgFileTooLarge, src);
  }
  // A metafile is drawn from its records at any size: it goes over as it
  // is, never turned or made smaller (a picture saved under its name would
  // be no metafile).
  if (ac::DetectImageRawFormat(*head) == ImageFormat::EMF) return copyWhole(src, reserved, fileSize, watch, unreadable);
  // The header and properties first: the size and turn decide how much of
  // the picture must be decoded at all. A JPEG's EXIF block lies in its
  // head; a frame header beyond it, or another format's properties, need
  // the whole file (within the limit above).
  CPicture picture = CPicture::FromData(*head, false);
  const bool jpeg = picture.IsOk() && picture.RawFormat() == ImageFormat::JPEG;
  if (!jpeg && head->size() < fileSize) {
    const auto whole = ac::ReadPhotoFile(src, ac::kMaxPhotoFileBytes, nullptr, &reason);
    picture = whole ? CPicture::FromData(*whole, false) : CPicture();
  }
  if (jpeg && picture.Property(ac::kExifOrientation).isEmpty()) {
    // The metadata library may stop at a head cut short; the EXIF reader of the head does not.
    ac::ExifHead exif;
    if (ac::ReadExifHead(*head, &exif) && exif.orientation != 1)
      picture.SetProperty(ac::kExifOrientation, QByteArray(1, char(exif.orientation)) + QByteArray(1, '\0'));
  }
  if (!picture.IsOk()) {
    AC_LOG("status : %d / %s", picture.Status(), reason.isEmpty() ? picture.Error() : reason);
    return failOpen(reserved, src, unreadable);
  }
  const QSize natural = picture.Size();
  const int orientation = GetOrientation(&picture);
  const bool turns = orientation == 3 || orientation == 6 || orientation == 8;
  const bool sideways = orientation == 6 || orientation == 8;
  const int width = sideways ? natural.height() : natural.width();
  const int height = sideways ? natural.width() : natural.height();
  const bool resize = limitWidth > 0 && limitHeight > 0 && width > limitWidth && height > limitHeight;
  if (!resize && !turns) {
    // The picture must hold every row it declares: one cut short (a copy
    // broken off, a card pulled out) would be shown and printed with its
    // lower part missing as if it were whole. A JPEG's markers and a PNG's
    // chunks are walked to their end (nothing decoded, about as fast as the
    // copy); the load that follows and the order's check judge their data.
    QString why;
    const ac::PictureState whole = ac::CheckPictureFileEnds(src, &why);
    if (whole != ac::PictureState::Whole) {
      AC_LOG("picture not whole (%d) : %s (%s)", int(whole), src, why);
      if (whole == ac::PictureState::TooLarge) return failCopy(reserved, kMsgTooLarge, src);
      return failOpen(reserved, src, unreadable);
    }
    return copyWhole(src, reserved, fileSize, watch, unreadable);
  }
  QSize target(width, height);
  if (resize) {
    target = ac::FillSize(limitWidth, limitHeight, width, height);
    if (target.width() > width || target.height() > height) target = QSize(width, height);
  }
  const QSize decodeAtLeast = sideways ? target.transposed() : target;
  const QUuid format = picture.RawFormat();
  // Within the decode budget every decode of the process shares.
  ac::DecodedPicture decoded =
      ac::DecodePictureFile(src, [decodeAtLeast](QSize) { return decodeAtLeast; }, QImage::Format_Invalid);
  const bool huge = width > kHugePictureSide || height > kHugePictureSide;
  if (decoded.image.isNull() || decoded.cut) {
    AC_LOG("status : %d / %s%s", decoded.status, decoded.cut ? QStringLiteral("cut short: ") : QString(), decoded.error);
    if (decoded.status == ac::kStatusOutOfMemory) return failCopy(reserved, kMsgTooLarge, src);
    return failOpen(reserved, src, unreadable);
  }
  picture = CPicture::FromImage(decoded.image, format);
  decoded.image = QImage();
  if (turns && !RotateImage(&picture, orientation)) {
    return failCopy(reserved, huge ? kMsgTooLarge : kMsgResizeFailed, huge ? src : QString());
  }
  QImage out = picture.Image();
  if (out.size() != target) out = out.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (out.isNull()) {
    if (huge) return failCopy(reserved, kMsgTooLarge, src);
    return failCopy(reserved, kMsgResizeFailed);
  }
  if (SaveImage(reserved, format, &out) != ac::kStatusOk) {
    AC_LOG("%s\n%s", src, LoadFormatString(kMsgResizeFailed));
    return failWrite(reserved, watch);
  }
  return true;
}
