#pragma once
// Full-resolution decoding of JPEG photos for print-size drawing, straight
// from libjpeg-turbo into a 32-bit image (opaque, so valid as premultiplied).
#include <QImage>
#include <QString>

#include <cstdio>

// The photo, or a null image for a file that is not a JPEG this path handles
// (CMYK, damaged, too large); callers then fall back to the general reader.
QImage DecodeJpegFile(const QString& path);
// The same from an open stream (read from its position).
QImage DecodeJpegStream(std::FILE* file);
