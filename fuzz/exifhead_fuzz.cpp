// Reads arbitrary bytes as the head of a JPEG file for its EXIF block: the
// segment walk, the EXIF parser and the embedded thumbnail, then decodes
// that thumbnail the way the thumbnail builder does.
#include "services/image/ExifThumbnail.h"
#include "services/image/JpegCodec.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray head(reinterpret_cast<const char*>(data), qsizetype(size));
  ac::ExifHead exif;
  if (ac::ReadExifHead(head, &exif) && !exif.thumbnail.isEmpty()) {
    (void)ac::DecodeJpeg(exif.thumbnail, QSize(90, 90));
  }
  return 0;
}
