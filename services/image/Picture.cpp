/*
 * Builds a picture record from a file, from bytes or from an image already in memory, and reports
 * the outcome as a status and message inside the record. FromFile reads the bytes and passes them
 * to FromData, which sends JPEG data to the codec and everything else through a guarded
 * QImageReader. The status starts as invalid parameter and becomes success only at the end, so a
 * path that returns early must set its own. EXIF values are read last, from the same bytes, once
 * the picture itself has succeeded.
 */
#include "services/image/Picture.h"

#include "services/image/DecodeLimits.h"
#include "services/image/JpegCodec.h"
#include "services/image/PictureDecode.h"
#include "services/image/PngGuard.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <exiv2/exiv2.hpp>

#include <jpeglib.h>

#include <mutex>
#include <vector>

namespace ac {
namespace {

// Describes the colour space stored in the file, not that of the decoded pixels: a CMYK file keeps
// its CMYK flag though its image comes out as RGB. Other colour spaces give no flag.
unsigned jpegFlags(int colorSpace) {
  switch (colorSpace) {
    case JCS_GRAYSCALE: return kImageFlagsGray;
    case JCS_RGB: return kImageFlagsRGB;
    case JCS_YCbCr: return kImageFlagsYCbCr;
    case JCS_CMYK: return kImageFlagsCMYK;
    case JCS_YCCK: return kImageFlagsYCCK;
    default: return 0;
  }
}

// Palette pictures count as RGB too, since whatever is neither grey, alpha-only nor invalid falls
// to the default.
unsigned qtFlags(QImage::Format format) {
  switch (format) {
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
    case QImage::Format_Alpha8:
      return kImageFlagsGray;
    case QImage::Format_Invalid:
      return 0;
    default:
      return kImageFlagsRGB;
  }
}

void initExiv2Once() {
  static std::once_flag once;
  // Exiv2's XMP parser has to be set up before several threads use it; call_once lets the first
  // caller do so while the others wait.
  std::call_once(once, [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::XmpParser::initialize();
  });
}

}  // namespace

QByteArray CPicture::Property(int tag) const {
  const auto it = m_properties.find(tag);
  return it == m_properties.end() ? QByteArray() : it->second;
}

void CPicture::readProperties(const QByteArray& data) {
  if (m_format != ImageFormat::JPEG && m_format != ImageFormat::PNG && m_format != ImageFormat::TIFF) return;
  initExiv2Once();
  try {
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(data.constData()), long(data.size()));
    if (!image.get()) return;
    image->readMetadata();
    const Exiv2::ExifData& exif = image->exifData();
    for (const auto& datum : exif) {
      const std::string group = datum.groupName();
      if (group != "Image" && group != "Photo") continue;  // the main picture's IFD and its EXIF IFD
      const int tag = datum.tag();
      // Both IFDs share one map keyed by the tag number alone, so the first value met wins.
      if (m_properties.count(tag)) continue;
      const long size = datum.size();
      // Empty values and those above 65535 bytes are left out before a buffer is allocated for
      // them.
      if (size <= 0 || size > 0xFFFF) continue;
      std::vector<Exiv2::byte> bytes(static_cast<size_t>(size));
      // Numbers are written little-endian whatever the file's own byte order: an orientation of 6
      // becomes the bytes 06 00.
      datum.copy(bytes.data(), Exiv2::littleEndian);
      QByteArray value(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
      if (datum.typeId() == Exiv2::asciiString) {
        const int nul = value.indexOf('\0');
        if (nul >= 0) value.truncate(nul);
      }
      m_properties[tag] = value;
    }
  } catch (const std::exception&) {
    // Broken or missing metadata: the picture simply has no properties.
  }
}

CPicture CPicture::FromFile(const QString& path, bool decodePixels, QSize minSize, bool withProperties) {
  // A photo file is read at most up to the photo file limit; a larger one is refused.
  qint64 size = 0;
  QString reason;
  const auto bytes = ReadPhotoFile(path, kMaxPhotoFileBytes, &size, &reason);
  if (!bytes || size > kMaxPhotoFileBytes) {
    CPicture p;
    // A missing file is told apart first. Otherwise, bytes being present means the size was over
    // the limit, and their absence means the read failed.
    p.m_status = !QFile::exists(path) ? kStatusFileNotFound : bytes ? kStatusOutOfMemory : kStatusWin32Error;
    p.m_error = bytes ? QStringLiteral("file too large for a photo: %1 bytes").arg(size) : reason;
    return p;
  }
  return FromData(*bytes, decodePixels, minSize, withProperties);
}

CPicture CPicture::FromData(const QByteArray& data, bool decodePixels, QSize minSize, bool withProperties) {
  CPicture p;
  // The first 64 bytes decide the format and so the branch below; a file's name plays no part.
  p.m_format = DetectImageRawFormat(data.left(64));
  if (p.m_format == ImageFormat::JPEG) {
    JpegHeader header;
    if (!ReadJpegHeader(data, &header, &p.m_error)) {
      p.m_status = kStatusGenericError;
      return p;
    }
    // This stays the file's full size even after a reduced decode, when Size() gives the decoded
    // image's instead.
    p.m_size = QSize(header.width, header.height);
    p.m_flags = jpegFlags(header.colorSpace);
    if (decodePixels) {
      int status = kStatusOk;
      // A file cut short can still return an image; it then ends as success with the codec's words
      // left in m_error, so a message alone does not mean failure.
      p.m_image = DecodeJpeg(data, minSize, &status, &p.m_error);
      if (p.m_image.isNull()) {
        p.m_status = status;
        return p;
      }
    }
  } else {
    // QBuffer needs a non-const array, which must outlive the reader. minSize is not used in this
    // branch: these formats decode at full size.
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    PictureReader guarded(&buffer);
    if (!guarded.canRead()) {
      p.m_status = guarded.refused() ? kStatusGenericError : kStatusUnknownImageFormat;
      p.m_error = guarded.errorString();
      return p;
    }
    QImageReader& reader = *guarded;
    reader.setAllocationLimit(kImageAllocationLimitMB);
    p.m_size = reader.size();
    p.m_flags = qtFlags(ReaderPixelFormat(reader));
    if (decodePixels) {
      // The declared size decides before any pixel is decoded, and the
      // decode holds its memory in the budget all threads share.
      const qint64 w = p.m_size.width(), h = p.m_size.height();
      // Counted in 64 bits at four bytes a pixel: 30000 x 30000 takes 3,600,000,000 bytes, more
      // than a 32-bit int holds. An unknown size comes from Qt as -1 x -1 and fails here too.
      if (w <= 0 || h <= 0 || w * h * 4 > qint64(kImageAllocationLimitMB) * 1024 * 1024) {
        p.m_status = w <= 0 || h <= 0 ? kStatusGenericError : kStatusOutOfMemory;
        p.m_error = QStringLiteral("picture too large or of no size: %1 x %2").arg(w).arg(h);
        return p;
      }
      // A file far too short for its picture holds next to nothing of it.
      if (PictureFileFarTooShort(p.m_size, data.size())) {
        p.m_status = kStatusGenericError;
        p.m_error = QStringLiteral("file of %1 bytes too short for its picture of %2 x %3").arg(data.size()).arg(w).arg(h);
        return p;
      }
      const QImage::Format given = ReaderPixelFormat(reader);
      // A named local, so that the reservation lasts until the read below is over.
      const DecodeReservation held(PictureDecodeBytes(p.m_size, given, given, p.m_format));
      if (!held.ok()) {
        p.m_status = kStatusOutOfMemory;
        p.m_error = QStringLiteral("picture too large to decode: %1 x %2").arg(w).arg(h);
        return p;
      }
      if (!reader.read(&p.m_image)) {
        const qint64 pixels = qint64(p.m_size.width()) * p.m_size.height();
        p.m_status = pixels * 4 > qint64(kImageAllocationLimitMB) * 1024 * 1024 ? kStatusOutOfMemory : kStatusGenericError;
        p.m_error = reader.errorString();
        return p;
      }
      // Taken again from the decoded image, whose format and size replace what the reader
      // announced beforehand.
      p.m_flags = qtFlags(p.m_image.format());
      p.m_size = p.m_image.size();
    }
    // Qt could read the data although their signature was not recognised; they get a format here,
    // so success does not leave it undefined.
    if (p.m_format == ImageFormat::Undefined) p.m_format = ImageFormat::MemoryBMP;
  }
  if (withProperties) p.readProperties(data);
  p.m_status = kStatusOk;
  return p;
}

// The result holds neither pixels nor EXIF values, so Image() is null and Size() gives the size
// from the header.
CPicture CPicture::FromJpegFileHeader(const QString& path) {
  CPicture p;
  JpegHeader header;
  if (!ReadJpegHeaderFromFile(path, &header, &p.m_error)) {
    p.m_status = kStatusGenericError;
    return p;
  }
  p.m_format = ImageFormat::JPEG;
  p.m_size = QSize(header.width, header.height);
  p.m_flags = jpegFlags(header.colorSpace);
  p.m_status = kStatusOk;
  return p;
}

CPicture CPicture::FromImage(const QImage& image, QUuid format) {
  CPicture p;
  p.m_image = image;
  p.m_size = image.size();
  p.m_format = format;
  p.m_flags = qtFlags(image.format());
  // A null image still yields a record, with no flags and an empty size, and this status marks it
  // as unusable.
  p.m_status = image.isNull() ? kStatusInvalidParameter : kStatusOk;
  return p;
}

}  // namespace ac
