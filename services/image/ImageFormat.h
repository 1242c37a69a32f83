#pragma once
// Picture formats and decoder status values shared by the image code.
//
// The raw format says which codec a picture file holds (read from the file's
// first bytes, never from its name); its identifiers are the imaging layer's
// format GUIDs that page objects and photo lists carry. Status values keep the numbering of the
// imaging layer the album files and callers were written against: 0 is
// success, anything else a failed step.
#include <QByteArray>
#include <QString>
#include <QUuid>

// Raw formats of picture files (the decoder's format identifiers).
namespace ImageFormat {
inline const QUuid Undefined{0xb96b3ca9, 0x0728, 0x11d3, 0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e};
inline const QUuid MemoryBMP{0xb96b3caa, 0x0728, 0x11d3, 0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e};
inline const QUuid BMP{0xb96b3cab, 0x0728, 0x11d3, 0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e};
inline const QUuid EMF{0xb96b3cac, 0x0728, 0x11d3, 0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e};
inline const QUuid WMF{0xb96b3cad, 0x0728, 0x11d3, 0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e};
inline const QUuid JPEG{0xb96b3cae, 0x0728, 0x11d3, 0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e};
inline const QUuid PNG{0xb96b3caf, 0x0728, 0x11d3, 0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e};
inline const QUuid GIF{0xb96b3cb0, 0x0728, 0x11d3, 0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e};
inline const QUuid TIFF{0xb96b3cb1, 0x0728, 0x11d3, 0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e};
inline const QUuid Exif{0xb96b3cb2, 0x0728, 0x11d3, 0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e};
inline const QUuid Icon{0xb96b3cb5, 0x0728, 0x11d3, 0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e};
}  // namespace ImageFormat

namespace ac {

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

// The format of a file from its first bytes (64 are enough); Undefined when unknown.
QUuid DetectImageRawFormat(const QByteArray& head);
// The identifier as logs show it: "{b96b3cae-0728-11d3-9d7b-0000f81ef32e}".
QString ImageRawFormatText(const QUuid& format);

// Largest picture the decoders allocate, in megabytes of 32-bit pixels.
// Camera photos of 50 megapixels fit; a crafted header asking for more fails
// cleanly with kStatusOutOfMemory instead of exhausting memory.
inline constexpr int kImageAllocationLimitMB = 1024;

}  // namespace ac
