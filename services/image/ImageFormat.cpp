/*
 * Compares a file's leading bytes with fixed signatures in order and returns the first format that
 * fits.
 */
#include "services/image/ImageFormat.h"

#include <cstring>

namespace ac {

QUuid DetectImageRawFormat(const QByteArray& head) {
  // The length is passed explicitly because some signatures contain zero bytes; a head shorter
  // than the signature doesn't match.
  const auto starts = [&](const char* sig, int n) { return head.size() >= n && memcmp(head.constData(), sig, size_t(n)) == 0; };
  if (starts("\xFF\xD8\xFF", 3)) return ImageFormat::JPEG;
  if (starts("\x89PNG\r\n\x1A\n", 8)) return ImageFormat::PNG;
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) return ImageFormat::GIF;
  if (starts("BM", 2) && head.size() >= 14) return ImageFormat::BMP;
  if (starts("II*\0", 4) || starts("MM\0*", 4)) return ImageFormat::TIFF;
  // Four bytes alone are a weak sign, so " EMF" at offset 40 must confirm them, hence 44 bytes.
  if (head.size() >= 44 && starts("\x01\0\0\0", 4) && memcmp(head.constData() + 40, " EMF", 4) == 0) return ImageFormat::EMF;
  if (starts("\xD7\xCD\xC6\x9A", 4)) return ImageFormat::WMF;
  if (starts("\0\0\x01\0", 4)) return ImageFormat::Icon;
  return ImageFormat::Undefined;
}

QString ImageRawFormatText(const QUuid& format) { return format.toString(QUuid::WithBraces); }

}  // namespace ac
