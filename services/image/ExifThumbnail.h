#pragma once
// The small picture a camera stores in a JPEG's EXIF block, read from the
// head of the file only, so that a thumbnail of a camera photo costs a few
// kilobytes of reading instead of a decode of the whole picture.
#include <QByteArray>

namespace ac {

// What the EXIF block of a JPEG's head tells a thumbnail builder.
struct ExifHead {
  QByteArray thumbnail;  // the embedded JPEG thumbnail; empty when none
  int orientation = 1;   // EXIF orientation, 1 when absent or zero
};

// The bytes of a JPEG's head that hold its EXIF block: the EXIF block is at
// most 64 KiB and lies among the first segments.
constexpr qsizetype kExifHeadBytes = 128 * 1024;

// Reads the EXIF block among the leading segments of head (the start of a
// JPEG file; it may be cut anywhere). False when head is no JPEG or carries
// no readable EXIF block; broken metadata never throws.
bool ReadExifHead(const QByteArray& head, ExifHead* out);

}  // namespace ac
