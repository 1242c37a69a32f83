#pragma once
// Camera-like JPEGs for the photo tests: EXIF values of any type and an
// optional embedded thumbnail.
#include "tests/support/JpegFixtures.h"

#include <QBuffer>
#include <exiv2/exiv2.hpp>
#include <functional>

namespace ac::test {

// The EXIF block that fill builds, with a camera thumbnail when one is given.
inline QByteArray WithExifAndThumbnail(const QByteArray& jpeg, const std::function<void(Exiv2::ExifData&)>& fill,
                                       const QImage& thumbnail) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  thumbnail.save(&buffer, "JPEG", 90);
  return WithExifData(jpeg, [&](Exiv2::ExifData& exif) {
    fill(exif);
    Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(bytes.constData()),
                                            long(bytes.size()));
  });
}

inline QByteArray PlainJpeg(int w, int h) {
  JpegShape shape;
  shape.width = w;
  shape.height = h;
  return MakeJpeg(shape);
}

}  // namespace ac::test
