// Putting picture files into picture objects: loading at full resolution or
// reduced for the edit screen, reading a file's facts, the natural on-page
// size and the placement of a new picture.
#include "model/graphics/Geometry.h"
#include "platform/SafePath.h"
#include "model/page/DropAnchor.h"
#include "model/page/ImageObj.h"
#include "model/page/MetafileSize.h"
#include "model/page/PhotoServices.h"
#include "model/emf/DrawEMF.h"
#include "services/files/FileOps.h"
#include "platform/Log.h"
#include "services/catalog/BookGeometry.h"
#include "services/core/StringTable.h"
#include "services/image/ImageFormat.h"
#include "services/image/DecodeLimits.h"
#include "services/image/JpegCodec.h"
#include "services/image/PictureDecode.h"
#include "services/image/JpegHandOver.h"
#include "services/image/PngGuard.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <optional>

namespace {

// Decoder status values and the allocation limit are those of the picture decoders.
using ac::kImageAllocationLimitMB;
using ac::kStatusFileNotFound;
using ac::kStatusGenericError;
using ac::kStatusOutOfMemory;
using ac::kStatusUnknownImageFormat;

// Distance of newly placed pictures from the bleed margin, and the step
// between pictures dropped at the same point.
constexpr int kDropStep = 20;

bool FileExists(const QString& path) { return ::IsExistFile(path); }

// A failure the caller asked for is the caller's to report: it receives the
// decoder's status; the decoder's own words go to the log.
void LogLoadFailure(const QString& path, int status, const QString& reason) {
  AC_LOG("FilePath : %s\nstatus : %d / GetLastError : %d", path, status, status == kStatusOutOfMemory ? ENOMEM : 0);
  if (!reason.isEmpty()) AC_LOG("%s", reason);
}

QImage ScaledWhole(const QImage& source, int width, int height) {
  if (source.size() == QSize(width, height)) return source.convertToFormat(QImage::Format_ARGB32);
  return source.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
      .convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

void CImageObj::LogImageFormat(const char* function, const QString& path, const QUuid& rawFormat) {
  CLog* log = GetLog();
  if (!log) return;
  const QString name = ac::leafOf(path);
  QString format;
  if (rawFormat == ImageFormat::JPEG)
    format = QStringLiteral("ImageFormatJPEG");
  else if (rawFormat == ImageFormat::PNG)
    format = QStringLiteral("ImageFormatPNG");
  else if (rawFormat == ImageFormat::EMF)
    format = QStringLiteral("ImageFormatEMF");
  else if (rawFormat == ImageFormat::BMP)
    format = QStringLiteral("ImageFormatBMP");
  else
    format = rawFormat.toString(QUuid::WithBraces).toUpper();
  log->Log(LogSourceName(__FILE__), __LINE__, function, QStringLiteral("%s / %s"), name, format);
}

BitmapPtr CImageObj::CopyScaledBitmap(const QImage& source, int sourceWidth, int sourceHeight, int x, int y, int width,
                                      int height) {
  if (source.isNull() || width < 1 || height < 1 || sourceWidth < 1 || sourceHeight < 1) return nullptr;
  const QImage part = source.size() == QSize(sourceWidth, sourceHeight) ? source : source.copy(0, 0, sourceWidth, sourceHeight);
  if (x == 0 && y == 0) {
    auto bitmap = std::make_shared<QImage>(ScaledWhole(part, width, height));
    return bitmap->isNull() ? nullptr : bitmap;
  }
  auto bitmap = std::make_shared<QImage>(width, height, QImage::Format_ARGB32);
  if (bitmap->isNull()) return nullptr;
  bitmap->fill(Qt::transparent);
  QPainter painter(bitmap.get());
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRect(x, y, width, height), part);
  return bitmap;
}

QString PhotoNameOf(const CImageObj& photo) {
  return ac::leafOf(photo.m_strFilePath.isEmpty() ? photo.m_strPath : photo.m_strFilePath);
}

ac::PictureState PictureStateOfStatus(int status) {
  if (status == kStatusFileNotFound) return ac::PictureState::Missing;
  if (status == kStatusOutOfMemory) return ac::PictureState::TooLarge;
  return ac::PictureState::Unreadable;
}

ac::PictureReport PictureReportOf(const CImageObj& obj, const QString& path, ac::PictureState state) {
  ac::PictureReport report;
  report.path = path;
  // A picture whose header stands whole but whose file ends before its
  // picture does is told so, whichever reader gave up on it: the page strip,
  // the page and the print tell one file in one set of words. A file without
  // a readable header is no picture at all, and stays unreadable.
  if (state == ac::PictureState::Unreadable && ac::CheckPictureFileEnds(path) == ac::PictureState::Cut) {
    ac::PictureReader header(path);
    if (header.canRead() && header->size().isValid()) state = ac::PictureState::Cut;
  }
  report.state = state;
  if (obj.m_dwImageType & IMAGETYPE_BACKGROUND) {
    report.kind = ac::PictureKind::Background;
  } else if (obj.m_dwImageType & IMAGETYPE_CLIP_OR_BG) {
    report.kind = ac::PictureKind::ClipArt;
  } else {
    report.kind = ac::PictureKind::Photo;
    report.name = obj.m_strFilePath.isEmpty() ? path : obj.m_strFilePath;
    return report;
  }
  // A clip art or background by its own file's name, never the folder it lies in.
  report.name = obj.m_strFilePath.isEmpty() ? ac::leafOf(path) : ac::leafOf(obj.m_strFilePath);
  return report;
}

void ReportPhotoUnreadable(const CImageObj& photo, const QString& path, int status, const QString& reason) {
  AC_LOG("photo unreadable : %s\nstatus : %d / %s", path, status, reason);
  ac::ReportPictureState(PictureReportOf(photo, path, PictureStateOfStatus(status)));
}

BitmapPtr CImageObj::ReadPicture(const QString& path, QUuid* rawFormat, QSize need, QSize* fullSize, bool* opaque,
                                 int* failure, ac::PictureState* state) const {
  if (opaque) *opaque = false;
  if (state) *state = ac::PictureState::Whole;
  if (path.isEmpty()) return nullptr;
  // A failure the caller asked for is the caller's to report; any other is
  // reported here with its state, whichever road meets it (the editor tells
  // it once a file in words naming the picture).
  const auto reportFailure = [&](int status, const QString& reason) {
    const ac::PictureState found = PictureStateOfStatus(status != 0 ? status : kStatusGenericError);
    if (state) *state = found;
    LogLoadFailure(path, status, reason);
    if (failure)
      *failure = status != 0 ? status : kStatusGenericError;
    else
      ac::ReportPictureState(PictureReportOf(*this, path, found));
  };
  // A picture whose file ends before its picture does is shown as far as it
  // goes and reported: it is not whole, and the order's check refuses it.
  const auto reportCut = [&](const QString& reason) {
    AC_LOG("picture cut short : %s (%s)", path, reason);
    if (state) *state = ac::PictureState::Cut;
    ac::ReportPictureState(PictureReportOf(*this, path, ac::PictureState::Cut));
  };
  if (!FileExists(path)) {
    reportFailure(kStatusFileNotFound, QString());
    return nullptr;
  }
  if (IsMetafileFile(path)) {
    if (rawFormat) *rawFormat = ImageFormat::EMF;
    LogImageFormat("LoadBitmapSrc", path, ImageFormat::EMF);
    // Drawn no larger than the need covers (its bitmaps decoded no larger
    // than they are drawn there); the natural size is its full size. A
    // picture not drawn whole (a bitmap in it too large, or out of its
    // time) keeps what was drawn and is reported by the metafile's road; one
    // with a picture record cut short is the object's picture cut short. One
    // drawn without a picture record that cannot be read is unreadable, as
    // the metafile's road reported it whichever drawing met the record first
    // (the stamp list's thumbnail, the page strip): it is drawn as missing.
    // A photo's is cut to its crop (MetafileCropOf, held to its natural
    // pixels as a photo file's crop is held to its file's), and it is turned
    // and mirrored as a picture file's picture is (PictureTurn); its natural
    // size is the crop's, turned.
    const int turn = PictureTurn();
    QSize natural;
    int cutRecords = 0, unreadableRecords = 0;
    const ac::PictureNamed named(path, PictureReportOf(*this, path, ac::PictureState::Whole).name);
    QImage picture = RasterizeEMF(path, (turn & 1) ? need.transposed() : need, nullptr, &natural, nullptr,
                                  &cutRecords, &unreadableRecords, MetafileCropOf(*this));
    if (picture.isNull() || natural.isEmpty()) {
      reportFailure(kStatusGenericError, QString());
      return nullptr;
    }
    if (unreadableRecords > 0) {
      AC_LOG("picture record unreadable : %s", path);
      if (state) *state = ac::PictureState::Unreadable;
    } else if (cutRecords > 0) {
      reportCut(QStringLiteral("a picture record cut short"));
    }
    if (turn > 0) picture = ::RotateFlipImage(picture, turn);
    if (!(m_dwImageType & IMAGETYPE_CLIP_OR_BG) || turn > 0) natural = NaturalSizeOf(natural);
    if (fullSize) *fullSize = natural;
    return std::make_shared<QImage>(picture.convertToFormat(QImage::Format_ARGB32));
  }

  // Every picture is decoded within the decode budget shared by all threads
  // and the limits its header is held to, read from the file as it decodes.
  const auto head = ac::ReadPhotoFile(path, 64);
  const bool jpeg = head && ac::DetectImageRawFormat(*head) == ImageFormat::JPEG;
  QImage picture;
  QUuid format = ImageFormat::JPEG;
  double scale = 1.0;  // of the decoded picture against the file's pixels
  QSize full;          // the file's size at full resolution, before crop and rotate-flip
  bool withoutAlpha = true;  // the file's picture has no transparency
  if (jpeg) {
    // Decoded by the codec's DCT scaling to the least size that covers the
    // need (the whole picture without one), straight into the format the
    // painter takes. A worker may have decoded it ahead (the page about to be shown).
    const ac::JpegDecodeKey key = JpegKeyOf(*this, path, need);
    std::optional<ac::DecodedJpeg> ahead = ac::JpegHandOver::Instance().Take(key);
    ac::DecodedJpeg decoded = ahead ? std::move(*ahead) : ac::DecodeJpegFile(key);
    if (rawFormat) *rawFormat = format;
    LogImageFormat("LoadBitmapSrc", path, format);
    if (decoded.image.isNull()) {
      reportFailure(decoded.status, decoded.error);
      return nullptr;
    }
    if (decoded.cut) reportCut(decoded.error);
    picture = std::move(decoded.image);
    // The decoder's RGB32 pixels are opaque ARGB32 pixels already.
    picture.reinterpretAsFormat(QImage::Format_ARGB32);
    scale = double(picture.width()) / double(std::max(1, decoded.fileSize.width()));
    full = decoded.fileSize;
  } else {
    // Decoded whole and reduced to the same need inside its reservation in
    // the budget: a picture far larger than its frame never outlives it.
    const ac::JpegDecodeKey key = JpegKeyOf(*this, path, need);
    ac::DecodedPicture decoded = ac::DecodePictureFile(path, [&key](QSize whole) { return key.WholeNeed(whole); });
    format = decoded.format;
    if (rawFormat) *rawFormat = format;
    if (!format.isNull() && format != ImageFormat::Undefined) LogImageFormat("LoadBitmapSrc", path, format);
    if (decoded.image.isNull()) {
      reportFailure(decoded.status, decoded.error);
      return nullptr;
    }
    if (decoded.cut) reportCut(decoded.error);
    withoutAlpha = !decoded.alpha;
    picture = std::move(decoded.image);
    scale = double(picture.width()) / double(std::max(1, decoded.fileSize.width()));
    full = decoded.fileSize;
  }
  // Cut to the crop held to the file's pixels (never larger than what was
  // decoded within the budget) and turned.
  picture = CroppedAndTurned(std::move(picture), full);
  full = NaturalSizeOf(full);
  if (picture.isNull()) {
    reportFailure(kStatusOutOfMemory, QString());
    return nullptr;
  }
  if (fullSize) *fullSize = scale == 1.0 ? picture.size() : full;
  if (opaque) *opaque = withoutAlpha;
  return std::make_shared<QImage>(std::move(picture));
}

int CImageObj::LoadBitmapSrc(const QString& path, QSize need, QSize* fullSize, int* failure, ac::PictureState* state) {
  if (path.isEmpty()) return 0;
  m_pbmLoad.reset();
  QUuid format;
  BitmapPtr picture = ReadPicture(path, &format, need, fullSize, nullptr, failure, state);
  if (!format.isNull()) m_guidRawFormat = format;
  m_pbmLoad = std::move(picture);
  return m_pbmLoad ? 1 : 0;
}

namespace {

// Only the frame's part of a loaded picture placed at pic, at the frame's
// page size. A frame the picture does not reach is reported as a picture
// that cannot be read into it.
BitmapPtr ClipToFrame(const CImageObj& obj, const QImage& loaded, const RECT& pic, RECT frame, const QString& path) {
  if (pic.Width() <= 0 || pic.Height() <= 0 || frame.Width() <= 0 || frame.Height() <= 0) {
    AC_LOG("Invalide Parameter / GetLastError : %d", 0);
    return nullptr;
  }
  const int dW = std::abs(pic.Width() - frame.Width()), dH = std::abs(pic.Height() - frame.Height());
  QRect source;
  if (dH < dW) {
    if (pic.right < frame.right) frame.right = pic.right;
    const float s = float(loaded.width()) / float(pic.Width());
    source = QRect(int(float(frame.left - pic.left) * s), 0, int(float(frame.Width()) * s), loaded.height());
  } else {
    if (pic.bottom < frame.bottom) frame.bottom = pic.bottom;
    const float s = float(loaded.height()) / float(pic.Height());
    source = QRect(0, int(float(frame.top - pic.top) * s), loaded.width(), int(float(frame.Height()) * s));
  }
  if (frame.Width() <= 0 || frame.Height() <= 0 || source.isEmpty()) {
    AC_LOG("status : %d / GetLastError : %d", 2, 0);
    ac::ReportPictureState(PictureReportOf(obj, path, ac::PictureState::Unreadable));
    return nullptr;
  }
  auto clipped = std::make_shared<QImage>(ScaledWhole(loaded.copy(source), frame.Width(), frame.Height()));
  if (clipped->isNull()) {
    AC_LOG("memory allocated failed");
    return nullptr;
  }
  return clipped;
}

}  // namespace

BitmapPtr CImageObj::ReadPictureToClipping(const QString& path, int* failure, ac::PictureState* state) const {
  // The frame's part is cut from the picture laid over its picture
  // rectangle: the picture is needed no larger than that rectangle.
  const BitmapPtr whole = ReadPicture(path, nullptr, QSize(std::max(0, m_rtImage.Width()), std::max(0, m_rtImage.Height())),
                                      nullptr, nullptr, failure, state);
  if (!whole) {
    AC_LOG("Invalide Parameter / GetLastError : %d", 0);
    return nullptr;
  }
  return ClipToFrame(*this, *whole, m_rtImage, m_rtLayout, path);
}

int CImageObj::LoadBitmapSrcToClipping(const QString& path) {
  if (!LoadBitmapSrc(path) || !m_pbmLoad) {
    AC_LOG("Invalide Parameter / GetLastError : %d", 0);
    return 0;
  }
  BitmapPtr clipped = ClipToFrame(*this, *m_pbmLoad, m_rtImage, m_rtLayout, path);
  if (!clipped) return 0;
  m_pbmLoad = std::move(clipped);
  return 1;
}

QRectF MetafileCropOf(const CImageObj& obj) {
  const RECT& crop = obj.m_rtCrop;
  if ((obj.m_dwImageType & IMAGETYPE_CLIP_OR_BG) || crop.right < 1 || crop.bottom < 1) return {};
  return QRectF(crop.left, crop.top, crop.right, crop.bottom);
}

QSize PictureFileSize(const QString& path, QUuid* format) {
  // A metafile is as large as its load draws it, read as the load reads it.
  if (IsMetafileFile(path)) {
    if (format) *format = ImageFormat::EMF;
    return EMFNaturalSize(ReadMetafileFile(path));
  }
  ac::PictureReader reader(path);
  reader->setAllocationLimit(kImageAllocationLimitMB);
  const QSize size = reader.canRead() ? reader->size() : QSize();
  if (size.isEmpty()) return QSize();
  if (format) *format = ac::RawFormatOfReader(reader->format());
  return size;
}

QSize CImageObj::NaturalSizeOf(QSize fileSize) const {
  if (fileSize.isEmpty()) return QSize();
  QSize size = CropIn(fileSize).size();
  if (PictureTurn() & 1) size.transpose();
  return size;
}

QRect CImageObj::CropIn(QSize fileSize) const {
  // A crop is x, y, width, height in the file's pixels; a width or height
  // below 1 means the whole file.
  return ac::CropWithin(m_rtCrop.left, m_rtCrop.top, m_rtCrop.right, m_rtCrop.bottom, fileSize);
}

int CImageObj::PictureTurn() const {
  if (m_dwImageType & IMAGETYPE_BACKGROUND) return 0;
  return m_nRotateType >= 0 && m_nRotateType <= 7 ? m_nRotateType : 0;
}

QImage CImageObj::CroppedAndTurned(QImage decoded, QSize fileSize) const {
  if (decoded.isNull() || fileSize.isEmpty()) return decoded;
  const QRect crop = CropIn(fileSize);
  if (crop.size() != fileSize) {
    // The crop at the decoded picture's scale, at least a pixel, within it.
    const double sx = double(decoded.width()) / fileSize.width(), sy = double(decoded.height()) / fileSize.height();
    const int left = std::min(decoded.width() - 1, int(std::lround(crop.left() * sx)));
    const int top = std::min(decoded.height() - 1, int(std::lround(crop.top() * sy)));
    const int width = std::clamp(int(std::lround(crop.width() * sx)), 1, decoded.width() - left);
    const int height = std::clamp(int(std::lround(crop.height() * sy)), 1, decoded.height() - top);
    decoded = decoded.copy(left, top, width, height);
  }
  return ::RotateFlipImage(decoded, PictureTurn());
}

void CImageObj::SetImageInfo(const QString& path) {
  if (path.isEmpty()) return;
  if (!QFileInfo::exists(path)) AC_LOG("Not Fount Of File : %s", path);
  QUuid format;
  const QSize size = PictureFileSize(path, &format);
  if (size.isEmpty()) {
    AC_LOG("FilePath : %s\nstatus : %d / GetLastError : %d", path, kStatusUnknownImageFormat, 0);
    return;
  }
  const QSize natural = NaturalSizeOf(size);
  m_nImageWidth = std::uint32_t(natural.width());
  m_nImageHeight = std::uint32_t(natural.height());
  m_guidRawFormat = format;
  m_strPath = path;
}

int CImageObj::GetImageSize(int* width, int* height, int defaultWidth, int defaultHeight) const {
  const QSize size = m_pbmAdjust ? NaturalOnPageSize(QSize(defaultWidth, defaultHeight))
                                 : QSize(defaultWidth, defaultHeight);
  if (width) *width = size.width();
  if (height) *height = size.height();
  return 1;
}

QSize CImageObj::NaturalOnPageSize(QSize defaults) const {
  int w = defaults.width(), h = defaults.height();
  const long long nw = m_nImageWidth, nh = m_nImageHeight;
  if (nw > 0 && nh > 0) {
    if (m_guidRawFormat == ImageFormat::JPEG || m_guidRawFormat == ImageFormat::BMP) {
      // A photo's pixels are 3/5 of a page pixel (about 180 dpi on the page).
      w = int((long double)nw / 3.0L * 5.0L);
      h = int((long long)w * nh / nw);
    } else if (m_guidRawFormat == ImageFormat::PNG) {
      w = int(nw * 2);
      h = int((long long)w * nh / nw);
    } else if (m_guidRawFormat == ImageFormat::EMF) {
      // A metafile has no size of its own: a photo's covers the defaults,
      // clip art's and a background's lies within them, in its proportions.
      const QSize picture(int(std::min<long long>(nw, INT_MAX)), int(std::min<long long>(nh, INT_MAX)));
      const QSize onPage = MetafileOnPageSize(picture, QSize(w, h), !(m_dwImageType & IMAGETYPE_CLIP_OR_BG));
      w = onPage.width();
      h = onPage.height();
    } else {
      w = int(nw);
      h = int(nh);
    }
  }
  return QSize(w, h);
}

RECT CImageObj::FreePlacement(QSize natural, int pageWidth, int pageHeight, POINT* drop, int dropAnchor, int bookType,
                              int coverType, int pageKind) {
  const int naturalWidth = natural.width(), naturalHeight = natural.height();
  int w = naturalWidth, h = naturalHeight;
  const int limitWidth = pageWidth / 6, limitHeight = pageHeight / 3;
  if (w > limitWidth && naturalWidth > 0) {
    w = limitWidth;
    h = int(double(naturalHeight) * limitWidth / naturalWidth + 0.5);
  }
  if (h > limitHeight && naturalHeight > 0) {
    h = limitHeight;
    w = int(double(naturalWidth) * limitHeight / naturalHeight + 0.5);
  }
  POINT at{};
  if (drop) {
    at = *drop;
    if (dropAnchor & ac::kDropCentreAcross) at.x -= w / 2;
    if (dropAnchor & ac::kDropCentreDown) at.y -= h / 2;
    if (dropAnchor & ac::kDropRightEdge) at.x -= w;
    if (dropAnchor & ac::kDropBottomEdge) at.y -= h;
    RECT bleed;
    GetBleedRect(bookType, pageKind, coverType, 1.0f, &bleed);
    RECT area{bleed.left + kSnapBand, bleed.top + kSnapBand, pageWidth - bleed.right - kSnapBand,
              pageHeight - bleed.bottom - kSnapBand};
    if (pageKind == 2) area.left += pageWidth / 2;
    if (pageKind == 3) area.right -= pageWidth / 2;
    if (dropAnchor & ac::kDropKeepInside) {
      // Dropped where the user let go: pushed back inside the safe area
      // rather than sent round to its other side.
      at.x = std::min(at.x, area.right - w);
      at.y = std::min(at.y, area.bottom - h);
    } else {
      if (at.x + w > area.right) at.x = area.left;
      if (at.y + h > area.bottom) at.y = area.top;
    }
    at.x = std::max(at.x, area.left);
    at.y = std::max(at.y, area.top);
    drop->x += kDropStep;
    drop->y += kDropStep;
  }
  return RECT{at.x, at.y, at.x + w, at.y + h};
}

POINT CImageObj::FreePlacementStart(int bookType, int coverType, int pageKind, int pageWidth) {
  RECT bleed;
  GetBleedRect(bookType, pageKind, coverType, 1.0f, &bleed);
  POINT at{bleed.left + kSnapBand, bleed.top + kSnapBand};
  if (pageKind == 2) at.x = pageWidth / 2;
  return at;
}

RECT CImageObj::GetPlacedSize(int pictureWidth, int pictureHeight, int frameWidth, int frameHeight) const {
  if (pictureWidth <= 0 || pictureHeight <= 0 || frameWidth <= 0 || frameHeight <= 0)
    return RECT{0, 0, frameWidth, frameHeight};
  bool byWidth = float(frameHeight) / float(frameWidth) <= float(pictureHeight) / float(pictureWidth);
  if (m_dwImageType & IMAGETYPE_CLIPART) byWidth = !byWidth;  // inside the frame instead of covering it
  if (byWidth) return RECT{0, 0, frameWidth, int((long long)pictureHeight * frameWidth / pictureWidth)};
  return RECT{0, 0, int((long long)pictureWidth * frameHeight / pictureHeight), frameHeight};
}

QSize EditCopyNeed() {
  const QSize screen = EditScreenSize();
  const int limitWidth = (screen.width() / 3) * 2, limitHeight = (screen.height() / 3) * 2;
  return limitWidth > 0 && limitHeight > 0 ? QSize(limitWidth, limitHeight) : QSize();
}

ac::JpegDecodeKey JpegKeyOf(const CImageObj& obj, const QString& path, QSize need) {
  if (obj.PictureTurn() & 1) need.transpose();
  const RECT& crop = obj.m_rtCrop;
  const bool cropped = crop.right >= 1 && crop.bottom >= 1;
  return ac::JpegDecodeKey{path, need, cropped ? QSize(crop.right, crop.bottom) : QSize(),
                           cropped ? QPoint(crop.left, crop.top) : QPoint()};
}

int CImageObj::SetBitmapEdit(const IEditorView* view, const QString& path, int* failure) {
  if (path.isEmpty()) {
    ReleaseDisplayBitmaps();
    CreateEmptyBrush();
    return 0;
  }
  // The edit copy is at most about two thirds of the screen: a JPEG file is
  // decoded by the codec's DCT scaling only as large as covers that.
  const QSize need = EditCopyNeed();
  const int limitWidth = need.width(), limitHeight = need.height();
  QSize full;
  ac::PictureState state = ac::PictureState::Whole;
  // The file as it stands before it is read: a change while it is read
  // leaves a stamp the file no longer has, and the state is not trusted.
  const ac::FileStamp stamp = ac::FileStamp::Of(path);
  if (!LoadBitmapSrc(path, need, &full, failure, &state)) {
    // The path and settings stay, so that the picture comes back once its
    // file is there again; until then the frame shows the missing picture
    // (reported by the loader; with failure given, the caller marks it).
    if (!failure && m_strPath == path) {
      ReleaseDisplayBitmaps();  // no picture of another state of the object stays
      SetState(ac::ShownAsMissing(state) ? state : ac::PictureState::Unreadable, stamp);
    }
    CreateEmptyBrush();
    return 0;
  }
  m_hEmptyBrush.reset();
  SetState(state, stamp);  // its file loads again: whole, or cut short
  const QImage& loaded = *m_pbmLoad;
  if (full.isEmpty()) full = loaded.size();
  m_nImageWidth = std::uint32_t(full.width());
  m_nImageHeight = std::uint32_t(full.height());
  if (m_strPath != path) m_strPath = path;
  m_pbmSrc.reset();
  m_pbmAdjust.reset();

  // The reduction is reckoned on the full-resolution size, so a reduced
  // decode gives the same edit copy as a full one.
  int width = full.width(), height = full.height();
  if (width > limitWidth && height > limitHeight) {
    const float scale = GetFitScale(float(width), float(height), float(limitWidth), float(limitHeight), false);
    const int reduced = std::max(1, int(float(width) * scale));
    height = std::max(1, int((long long)height * reduced / width));
    width = reduced;
  }
  m_pbmSrc = CopyScaledBitmap(loaded, loaded.width(), loaded.height(), 0, 0, width, height);
  const int result = m_pbmSrc ? SetAdjustImage(view, m_pbmAdjust, m_pbmSrc, 1, m_rtImage, m_rtLayout, 1) : 0;
  m_pbmLoad.reset();
  return result;
}

int CImageObj::SetBitmap(const IEditorView* view, int bookType, int coverType, const QString& path, int pageWidth, int pageHeight, POINT* drop,
                         int keepGeometry, int checkColor, int pageKind, int dropAnchor, int* failure) {
  if (path.isEmpty()) {
    // No picture to place: every caller passes a file (the object's own, or
    // the one chosen); the object stays as it is.
    AC_LOG("no picture file given : %s", m_strPath);
    return 0;
  }
  // A photo whose file is missing is told by the loader as one it cannot
  // read, once a file (or left to the caller that asked for its failure).
  if (!FileExists(path) && (m_dwImageType & IMAGETYPE_CLIP_OR_BG)) return 0;
  if (!SetBitmapEdit(view, path, failure)) return 0;
  if (keepGeometry && !(m_dwImageType & IMAGETYPE_BACKGROUND)) return 1;

  int naturalWidth = 0, naturalHeight = 0;
  GetImageSize(&naturalWidth, &naturalHeight, pageWidth, pageHeight);

  if (m_dwImageType & IMAGETYPE_NEW_FREE) {
    m_dwImageType &= ~IMAGETYPE_NEW_FREE;
    m_rtLayout = m_rtImage = FreePlacement(QSize(naturalWidth, naturalHeight), pageWidth, pageHeight, drop, dropAnchor,
                                           bookType, coverType, pageKind);
    if (checkColor) CheckImageColor(m_pbmSrc);
    return 1;
  }

  RECT frame = m_rtLayout;
  RECT placed{0, 0, naturalWidth, naturalHeight};
  if (frame.Width() < naturalWidth && frame.Height() < naturalHeight)
    placed = GetPlacedSize(naturalWidth, naturalHeight, frame.Width(), frame.Height());
  RECT pic{frame.left, frame.top, frame.left + placed.Width(), frame.top + placed.Height()};
  if (m_dwImageType & IMAGETYPE_BG_LEFT) {
    pic.right = frame.Width();
    pic.left = pic.right - placed.Width();
  } else if (!(m_dwImageType & IMAGETYPE_BG_RIGHT)) {
    const int dx = (frame.Width() - placed.Width()) / 2, dy = (frame.Height() - placed.Height()) / 2;
    pic = RECT{pic.left + dx, pic.top + dy, pic.right + dx, pic.bottom + dy};
  }
  if (frame.Width() > naturalWidth) frame.left = pic.left, frame.right = pic.right;
  if (frame.Height() > naturalHeight) frame.top = pic.top, frame.bottom = pic.bottom;
  m_rtImage = pic;
  m_rtLayout = frame;
  if (checkColor) CheckImageColor(m_pbmSrc);
  return SetAdjustImage(view, m_pbmAdjust, m_pbmSrc, 1, m_rtImage, m_rtLayout, 1);
}
