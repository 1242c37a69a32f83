#include "services/image/Picture.h"

#include "services/image/JpegCodec.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <exiv2/exiv2.hpp>

#include <jpeglib.h>

#include <mutex>
#include <vector>

namespace ac {
namespace {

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
      if (m_properties.count(tag)) continue;
      const long size = datum.size();
      if (size <= 0 || size > 0xFFFF) continue;
      std::vector<Exiv2::byte> bytes(static_cast<size_t>(size));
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
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    CPicture p;
    p.m_status = file.exists() ? kStatusWin32Error : kStatusFileNotFound;
    p.m_error = file.errorString();
    return p;
  }
  return FromData(file.readAll(), decodePixels, minSize, withProperties);
}

CPicture CPicture::FromData(const QByteArray& data, bool decodePixels, QSize minSize, bool withProperties) {
  CPicture p;
  p.m_format = DetectImageRawFormat(data.left(64));
  if (p.m_format == ImageFormat::JPEG) {
    JpegHeader header;
    if (!ReadJpegHeader(data, &header, &p.m_error)) {
      p.m_status = kStatusGenericError;
      return p;
    }
    p.m_size = QSize(header.width, header.height);
    p.m_flags = jpegFlags(header.colorSpace);
    if (decodePixels) {
      int status = kStatusOk;
      p.m_image = DecodeJpeg(data, minSize, &status, &p.m_error);
      if (p.m_image.isNull()) {
        p.m_status = status;
        return p;
      }
    }
  } else {
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    reader.setAllocationLimit(kImageAllocationLimitMB);
    if (!reader.canRead()) {
      p.m_status = kStatusUnknownImageFormat;
      p.m_error = reader.errorString();
      return p;
    }
    p.m_size = reader.size();
    p.m_flags = qtFlags(reader.imageFormat());
    if (decodePixels) {
      if (!reader.read(&p.m_image)) {
        const qint64 pixels = qint64(p.m_size.width()) * p.m_size.height();
        p.m_status = pixels * 4 > qint64(kImageAllocationLimitMB) * 1024 * 1024 ? kStatusOutOfMemory : kStatusGenericError;
        p.m_error = reader.errorString();
        return p;
      }
      p.m_flags = qtFlags(p.m_image.format());
      p.m_size = p.m_image.size();
    }
    if (p.m_format == ImageFormat::Undefined) p.m_format = ImageFormat::MemoryBMP;
  }
  if (withProperties) p.readProperties(data);
  p.m_status = kStatusOk;
  return p;
}

}  // namespace ac
