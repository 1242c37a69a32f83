#include "photos/Thumbnail.h"

#include "services/image/DecodeLimits.h"
#include "services/image/ExifThumbnail.h"
#include "services/image/ImageFormat.h"
#include "services/image/JpegCodec.h"
#include "services/image/Picture.h"
#include "services/image/PictureDecode.h"

#include <QCache>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTransform>
#include <mutex>

namespace ac {

namespace {

// About 1,500 thumbnails of the list's size.
constexpr qint64 kCacheBytes = 48LL * 1024 * 1024;

// What one thumbnail may decode: a progressive JPEG's coefficient buffer
// (needed whole whatever the scale), and a PNG's or BMP's pixels with their
// converted copy. Larger pictures get no thumbnail, with the reason.
constexpr qint64 kThumbnailCoefficientBytes = 256LL * 1024 * 1024;
constexpr qint64 kThumbnailPixelBytes = 512LL * 1024 * 1024;

bool sideways(int orientation) { return orientation == 6 || orientation == 8; }

// Turned the way the work copy of the photo is turned (quarter turns only).
QImage upright(const QImage& image, int orientation) {
  switch (orientation) {
    case 3: return image.transformed(QTransform().rotate(180));
    case 6: return image.transformed(QTransform().rotate(90));
    case 8: return image.transformed(QTransform().rotate(270));
    default: return image;
  }
}

// The camera's thumbnail cut to the photo's proportions (cameras pad a 3:2
// photo's 4:3 thumbnail with black bars).
QImage cropToProportions(const QImage& thumb, QSize natural) {
  const QSize want = natural.scaled(thumb.size(), Qt::KeepAspectRatio);
  if (want.isEmpty() || want == thumb.size()) return thumb;
  return thumb.copy(QRect((thumb.width() - want.width()) / 2, (thumb.height() - want.height()) / 2, want.width(),
                          want.height()));
}

// The picture of a JPEG decoded from its file as it is read, at the least
// DCT scale whose picture covers the fitted size: the file is never held
// whole. *natural receives the picture's size in the file.
QImage decodeJpegFitted(const QString& path, QSize box, int orientation, QSize* natural, QString* error) {
  const auto needFor = [&](QSize whole) {
    const QSize shown = sideways(orientation) ? whole.transposed() : whole;
    const QSize fit = FitThumbRect(shown, QRect(QPoint(0, 0), box)).size();
    return sideways(orientation) ? fit.transposed() : fit;
  };
  int status = kStatusOk;
  return DecodeJpegFromFile(path, needFor, natural, &status, error);
}

std::optional<ThumbResult> jpegThumbnail(const QString& path, const QByteArray& head, QSize box, QString* error) {
  ExifHead exif;
  ReadExifHead(head, &exif);
  JpegHeader header;
  QSize natural;
  QImage image;
  if (ReadJpegHeader(head, &header)) {
    natural = QSize(header.width, header.height);
    const QSize shown = sideways(exif.orientation) ? natural.transposed() : natural;
    const QSize fit = FitThumbRect(shown, QRect(QPoint(0, 0), box)).size();
    const QSize fitStored = sideways(exif.orientation) ? fit.transposed() : fit;
    if (!exif.thumbnail.isEmpty()) {
      const QImage thumb = DecodeJpeg(exif.thumbnail);
      if (!thumb.isNull()) {
        const QImage cropped = cropToProportions(thumb, natural);
        if (cropped.width() >= fitStored.width() && cropped.height() >= fitStored.height()) image = cropped;
      }
    }
    if (image.isNull() && header.coefficientBytes > kThumbnailCoefficientBytes) {
      if (error)
        *error = QStringLiteral("progressive picture too large for a thumbnail: %1 x %2").arg(header.width).arg(header.height);
      return std::nullopt;
    }
  }
  // The frame header beyond the head, or no camera thumbnail large enough:
  // the picture itself, read as it decodes.
  if (image.isNull()) {
    image = decodeJpegFitted(path, box, exif.orientation, &natural, error);
    if (image.isNull()) return std::nullopt;
  }
  const QSize shown = sideways(exif.orientation) ? natural.transposed() : natural;
  const QSize fit = FitThumbRect(shown, QRect(QPoint(0, 0), box)).size();
  image = upright(image, exif.orientation).scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (image.isNull()) {
    if (error) *error = QStringLiteral("out of memory");
    return std::nullopt;
  }
  return ThumbResult{image, shown, ImageFormat::JPEG};
}


std::mutex& cacheMutex() {
  static std::mutex m;
  return m;
}

QCache<QString, ThumbResult>& cache() {
  static QCache<QString, ThumbResult> c(kCacheBytes);
  return c;
}

}  // namespace

QRect FitThumbRect(QSize picture, QRect box) {
  if (picture.width() <= 0 || picture.height() <= 0 || box.isEmpty()) return QRect(box.topLeft(), QSize(0, 0));
  QSize fit = picture.scaled(box.size(), Qt::KeepAspectRatio);
  fit = fit.expandedTo(QSize(1, 1));
  return QRect(box.x() + (box.width() - fit.width()) / 2, box.y() + (box.height() - fit.height()) / 2, fit.width(),
               fit.height());
}

std::optional<ThumbResult> MakeThumbnail(const QString& path, QSize box, QString* error) {
  qint64 fileSize = 0;
  const auto read = ReadPhotoFile(path, kExifHeadBytes, &fileSize, error);
  if (!read) return std::nullopt;
  const QByteArray& head = *read;
  if (fileSize > kMaxPhotoFileBytes) {
    if (error) *error = QStringLiteral("file too large for a photo: %1 bytes").arg(fileSize);
    return std::nullopt;
  }
  const QUuid format = DetectImageRawFormat(head.left(64));
  if (format == ImageFormat::JPEG) return jpegThumbnail(path, head, box, error);
  // the declared size decides before any pixel is decoded
  const CPicture declared = CPicture::FromData(head, false, QSize(), false);
  const qint64 need = qint64(declared.Size().width()) * declared.Size().height() * 8;
  if (declared.IsOk() && need > kThumbnailPixelBytes) {
    if (error)
      *error = QStringLiteral("picture too large for a thumbnail: %1 x %2")
                   .arg(declared.Size().width())
                   .arg(declared.Size().height());
    return std::nullopt;
  }
  // Read from the file as it decodes, within the decode budget, and reduced
  // to the box where its format allows (no larger than the box covers).
  DecodedPicture picture =
      DecodePictureFile(path, [box](QSize) { return box; }, QImage::Format_ARGB32_Premultiplied);
  if (picture.image.isNull()) {
    if (error) *error = picture.error.isEmpty() ? QStringLiteral("unreadable picture") : picture.error;
    return std::nullopt;
  }
  const QSize whole = picture.fileSize.isEmpty() ? picture.image.size() : picture.fileSize;
  const QSize fit = FitThumbRect(whole, QRect(QPoint(0, 0), box)).size();
  const QImage image = picture.image.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (image.isNull()) {
    if (error) *error = QStringLiteral("out of memory");
    return std::nullopt;
  }
  return ThumbResult{image, whole, picture.format};
}

std::optional<ThumbResult> CachedThumbnail(const QString& path, QSize box, QString* error) {
  const QFileInfo info(path);
  const QString key = QStringLiteral("%1\n%2\n%3\n%4x%5")
                          .arg(info.absoluteFilePath())
                          .arg(info.lastModified().toMSecsSinceEpoch())
                          .arg(info.size())
                          .arg(box.width())
                          .arg(box.height());
  {
    std::lock_guard<std::mutex> lock(cacheMutex());
    if (const ThumbResult* hit = cache().object(key)) return *hit;
  }
  std::optional<ThumbResult> made = MakeThumbnail(path, box, error);
  if (made) {
    std::lock_guard<std::mutex> lock(cacheMutex());
    cache().insert(key, new ThumbResult(*made), qMax<qint64>(1, made->image.sizeInBytes()));
  }
  return made;
}

void ClearThumbnailCache() {
  std::lock_guard<std::mutex> lock(cacheMutex());
  cache().clear();
}

}  // namespace ac
