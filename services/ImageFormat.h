#pragma once
// Picture formats and decoder status values shared by the image code.
//
// The raw format says which codec a picture file holds (read from the file's
// first bytes, never from its name). Status values keep the numbering of the
// imaging layer the album files and callers were written against: 0 is
// success, anything else a failed step.
#include <QByteArray>
#include <QString>

namespace ac {

enum class ImageRawFormat : int {
  Undefined = 0,
  MemoryBmp,
  Bmp,
  Emf,
  Wmf,
  Jpeg,
  Png,
  Gif,
  Tiff,
  Exif,
  Icon,
};

enum ImageStatus : int {
  kStatusOk = 0,
  kStatusGenericError = 1,
  kStatusInvalidParameter = 2,
  kStatusOutOfMemory = 3,
  kStatusWin32Error = 7,
  kStatusFileNotFound = 10,
  kStatusUnknownImageFormat = 13,
};

// Colour-space flags of a picture (as the photo checks test them).
enum ImageFlags : unsigned {
  kImageFlagsRGB = 0x10,
  kImageFlagsCMYK = 0x20,
  kImageFlagsGray = 0x40,
  kImageFlagsYCbCr = 0x80,
  kImageFlagsYCCK = 0x100,
};

// The format of a file from its first bytes (16 are enough).
ImageRawFormat DetectImageRawFormat(const QByteArray& head);
// A short name for logs ("jpeg", "png", ...; "undefined").
QString ImageRawFormatName(ImageRawFormat format);

// Largest picture the decoders allocate, in megabytes of 32-bit pixels.
// Camera photos of 50 megapixels fit; a crafted header asking for more fails
// cleanly with kStatusOutOfMemory instead of exhausting memory.
inline constexpr int kImageAllocationLimitMB = 1024;

}  // namespace ac
