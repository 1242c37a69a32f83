#include "services/image/PictureDecode.h"

#include "services/image/DecodeLimits.h"
#include "services/image/ImageFormat.h"
#include "services/image/JpegCodec.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <cstring>

namespace ac {

namespace {

// The limit every decoder allocates within, on the picture's declared size.
bool withinAllocationLimit(QSize size) {
  const qint64 w = size.width(), h = size.height();
  return w > 0 && h > 0 && w * h * 4 <= qint64(kImageAllocationLimitMB) * 1024 * 1024;
}

DecodedPicture failed(DecodedPicture out, int status, const QString& error) {
  out.image = QImage();
  out.status = status;
  out.error = error;
  return out;
}

// The codec's opaque 32-bit pixels as the wanted format: the same bytes.
QImage asWanted(QImage image, QImage::Format want) {
  if (want == QImage::Format_ARGB32 || want == QImage::Format_ARGB32_Premultiplied) image.reinterpretAsFormat(want);
  return image;
}

DecodedPicture fromJpeg(QImage image, QSize fileSize, int status, const QString& error, QImage::Format want) {
  DecodedPicture out;
  out.format = ImageFormat::JPEG;
  out.fileSize = fileSize;
  if (image.isNull()) return failed(std::move(out), status == kStatusOk ? kStatusGenericError : status, error);
  out.image = asWanted(std::move(image), want);
  out.status = kStatusOk;
  return out;
}

// A picture of another format, read from device as it decodes, at full size.
DecodedPicture readOther(QIODevice* device, QImage::Format want, int unreadable) {
  DecodedPicture out;
  QImageReader reader(device);
  reader.setAutoTransform(false);  // the callers turn pictures themselves
  reader.setAllocationLimit(kImageAllocationLimitMB);
  if (!reader.canRead()) return failed(std::move(out), unreadable, reader.errorString());
  out.format = RawFormatOfReader(reader.format());
  if (out.format == ImageFormat::Undefined) out.format = ImageFormat::MemoryBMP;
  // The declared size decides before any pixel is decoded; a reader that
  // cannot tell it leaves the decode unbounded, so the picture is refused.
  const QSize size = reader.size();
  out.fileSize = size.isValid() ? size : QSize();
  if (!size.isValid() || size.isEmpty())
    return failed(std::move(out), kStatusGenericError, QStringLiteral("the picture's size cannot be read"));
  if (!withinAllocationLimit(size))
    return failed(std::move(out), kStatusOutOfMemory,
                  QStringLiteral("picture too large: %1 x %2").arg(size.width()).arg(size.height()));
  const qint64 bytes = PictureDecodeBytes(size, ReaderPixelFormat(reader), want, out.format);
  const DecodeReservation held(bytes);
  if (!held.ok())
    return failed(std::move(out), kStatusOutOfMemory,
                  QStringLiteral("picture too large to decode: %1 x %2 (%3 MB)")
                      .arg(size.width())
                      .arg(size.height())
                      .arg(bytes >> 20));
  QImage image;
  if (!reader.read(&image) || image.isNull()) {
    const int status = reader.error() == QImageReader::InvalidDataError || reader.error() == QImageReader::DeviceError
                           ? kStatusGenericError
                           : kStatusOutOfMemory;
    return failed(std::move(out), status, reader.errorString());
  }
  out.alpha = image.hasAlphaChannel();
  out.fileSize = image.size();
  out.image = want == QImage::Format_Invalid ? std::move(image) : std::move(image).convertToFormat(want);
  if (out.image.isNull()) return failed(std::move(out), kStatusOutOfMemory, QStringLiteral("not enough memory"));
  out.status = kStatusOk;
  return out;
}

}  // namespace

QImage::Format ReaderPixelFormat(QImageReader& reader) {
  // Copied as a number: the value may be none of the enumeration's.
  const QImage::Format given = reader.imageFormat();
  int value = 0;
  static_assert(sizeof value == sizeof given);
  std::memcpy(&value, &given, sizeof value);
  return value > QImage::Format_Invalid && value < QImage::NImageFormats ? QImage::Format(value)
                                                                          : QImage::Format_Invalid;
}

QUuid RawFormatOfReader(const QByteArray& format) {
  if (format == "jpeg" || format == "jpg") return ImageFormat::JPEG;
  if (format == "png") return ImageFormat::PNG;
  if (format == "bmp") return ImageFormat::BMP;
  if (format == "gif") return ImageFormat::GIF;
  if (format == "tif" || format == "tiff") return ImageFormat::TIFF;
  if (format == "ico") return ImageFormat::Icon;
  return ImageFormat::Undefined;
}

qint64 PictureDecodeBytes(QSize size, QImage::Format readerFormat, QImage::Format want, const QUuid& format) {
  const qint64 w = std::max(0, size.width()), h = std::max(0, size.height());
  const int bits = readerFormat == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(readerFormat).bitsPerPixel();
  const qint64 decoded = ((w * bits + 31) / 32) * 4 * h;
  // A 32-bit picture turns into another 32-bit format in its own memory.
  const bool converted = want != QImage::Format_Invalid && want != readerFormat && bits != 32;
  // The GIF reader composes each frame on a picture of its own.
  const bool composed = format == ImageFormat::GIF;
  return decoded + (converted ? w * h * 4 : 0) + (composed ? w * h * 4 : 0);
}

DecodedPicture DecodePictureFile(const QString& path, const std::function<QSize(QSize)>& needFor,
                                 QImage::Format want) {
  DecodedPicture out;
  qint64 fileSize = 0;
  QString reason;
  const auto head = ReadPhotoFile(path, 64, &fileSize, &reason);
  if (!head) {
    const bool missing = !QFile::exists(path);
    return failed(std::move(out), missing ? kStatusFileNotFound : kStatusGenericError, reason);
  }
  if (DetectImageRawFormat(*head) == ImageFormat::JPEG) {
    QSize full;
    int status = kStatusOk;
    QString error;
    const auto need = [&needFor](QSize whole) { return needFor ? needFor(whole) : QSize(); };
    QImage image = DecodeJpegFromFile(path, need, &full, &status, &error);
    return fromJpeg(std::move(image), full, status, error, want);
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return failed(std::move(out), kStatusGenericError, file.errorString());
  return readOther(&file, want, kStatusUnknownImageFormat);
}

DecodedPicture DecodePictureData(const QByteArray& data, QSize minSize, QImage::Format want) {
  if (DetectImageRawFormat(data.left(64)) == ImageFormat::JPEG) {
    JpegHeader header;
    const QSize full = ReadJpegHeader(data, &header) ? QSize(header.width, header.height) : QSize();
    int status = kStatusOk;
    QString error;
    QImage image = DecodeJpeg(data, minSize, &status, &error);
    return fromJpeg(std::move(image), full, status, error, want);
  }
  QByteArray bytes = data;  // shared, not copied
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  return readOther(&buffer, want, kStatusUnknownImageFormat);
}

}  // namespace ac
