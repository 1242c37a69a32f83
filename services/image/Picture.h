#pragma once
// A picture loaded from a file: its pixels, its raw format, its colour-space
// flags, the EXIF properties the photo code reads, and the status of the last
// step (0 success). Large photos are decoded within the allocation limit;
// JPEG files can be decoded reduced in the codec when a smaller size is enough.
#include "services/image/ImageFormat.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <map>

namespace ac {

// EXIF tags the photo code reads.
enum ExifTag : int {
  kExifDateTimeOriginal = 36867,
  kExifDateTimeDigitized = 36868,
  kExifDateTime = 306,
  kExifOrientation = 274,
};

class CPicture {
public:
  CPicture() = default;

  // Reads the file. With decodePixels false only the format, size, flags and
  // properties are read. minSize asks for a reduced decode (at least that large).
  // withProperties false skips the EXIF block (thumbnails need none).
  static CPicture FromFile(const QString& path, bool decodePixels = true, QSize minSize = QSize(), bool withProperties = true);
  // Same from bytes already in memory.
  static CPicture FromData(const QByteArray& data, bool decodePixels = true, QSize minSize = QSize(),
                           bool withProperties = true);

  int Status() const { return m_status; }
  bool IsOk() const { return m_status == kStatusOk; }
  void SetStatus(int status) { m_status = status; }
  QUuid RawFormat() const { return m_format; }
  unsigned Flags() const { return m_flags; }
  // Size of the picture (the decoded one, or the file's when not decoded).
  QSize Size() const { return m_image.isNull() ? m_size : m_image.size(); }
  const QImage& Image() const { return m_image; }
  QImage& Image() { return m_image; }
  void SetImage(const QImage& image) { m_image = image; m_size = image.size(); }
  QString Error() const { return m_error; }

  bool HasProperties() const { return !m_properties.empty(); }
  // Raw value of an EXIF property: ASCII values without their terminating
  // zero, SHORT values as two little-endian bytes. Empty when absent.
  QByteArray Property(int tag) const;
  void SetProperty(int tag, const QByteArray& value) { m_properties[tag] = value; }

private:
  void readProperties(const QByteArray& data);

  QImage m_image;
  QSize m_size;
  QUuid m_format = ImageFormat::Undefined;
  unsigned m_flags = 0;
  int m_status = kStatusInvalidParameter;
  QString m_error;
  std::map<int, QByteArray> m_properties;
};

}  // namespace ac
