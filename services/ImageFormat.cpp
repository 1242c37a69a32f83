/*
 * Tells which picture format a file holds by comparing its first bytes with known signatures, and
 * turns the resulting enum value into a short lower-case name.
 */
#include "ImageFormat.h"

#include <cstring>

namespace ac {

ImageRawFormat DetectImageRawFormat(const QByteArray& head) {
  // The length is checked before memcmp, so a short or empty head matches nothing and ends as
  // Undefined. The explicit count is needed because several signatures contain zero bytes.
  const auto starts = [&](const char* sig, int n) { return head.size() >= n && memcmp(head.constData(), sig, size_t(n)) == 0; };
  if (starts("\xFF\xD8\xFF", 3)) return ImageRawFormat::Jpeg;
  if (starts("\x89PNG\r\n\x1A\n", 8)) return ImageRawFormat::Png;
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) return ImageRawFormat::Gif;
  if (starts("BM", 2) && head.size() >= 14) return ImageRawFormat::Bmp;
  if (starts("II*\0", 4) || starts("MM\0*", 4)) return ImageRawFormat::Tiff;
  // The EMF mark sits at offset 40, behind a leading record type of 1, so a head shorter than 44
  // bytes is never reported as Emf.
  if (head.size() >= 44 && starts("\x01\0\0\0", 4) && memcmp(head.constData() + 40, " EMF", 4) == 0) return ImageRawFormat::Emf;
  if (starts("\xD7\xCD\xC6\x9A", 4)) return ImageRawFormat::Wmf;
  if (starts("\0\0\x01\0", 4)) return ImageRawFormat::Icon;
  return ImageRawFormat::Undefined;
}

QString ImageRawFormatName(ImageRawFormat format) {
  switch (format) {
    case ImageRawFormat::MemoryBmp: return QStringLiteral("memorybmp");
    case ImageRawFormat::Bmp: return QStringLiteral("bmp");
    case ImageRawFormat::Emf: return QStringLiteral("emf");
    case ImageRawFormat::Wmf: return QStringLiteral("wmf");
    case ImageRawFormat::Jpeg: return QStringLiteral("jpeg");
    case ImageRawFormat::Png: return QStringLiteral("png");
    case ImageRawFormat::Gif: return QStringLiteral("gif");
    case ImageRawFormat::Tiff: return QStringLiteral("tiff");
    case ImageRawFormat::Exif: return QStringLiteral("exif");
    case ImageRawFormat::Icon: return QStringLiteral("icon");
    case ImageRawFormat::Undefined: break;
  }
  return QStringLiteral("undefined");
}

}  // namespace ac
