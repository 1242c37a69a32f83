// Loads arbitrary bytes as the retoucher's photo: the full-size decode, the
// EXIF items and orientation, the shooting date, and the photo written back
// with its EXIF items.
#include "retoucher/RetouchPhoto.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const ac::retouch::ExifItems exif = ac::retouch::ExifItems::FromJpeg(bytes);
  (void)exif.ShootingDate();
  (void)exif.ForWriting().App1Payload();
  ac::retouch::CRetouchPhoto photo;
  if (photo.LoadBytes(bytes) && qint64(photo.Width()) * photo.Height() <= 4'000'000) (void)photo.Encode(99);
  return 0;
}
