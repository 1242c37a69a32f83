/*
 * Walks the segments of a JPEG's leading bytes to its EXIF block and has Exiv2 decode that block
 * alone for the orientation and the embedded thumbnail. An empty payload ends the read before
 * Exiv2 is called. The result is reset first and again when decoding throws, so a failed read
 * leaves the defaults in it.
 */
#include "services/image/ExifThumbnail.h"

#include <exiv2/exiv2.hpp>

#include <mutex>

namespace ac {

namespace {

int byteAt(const QByteArray& data, qsizetype i) { return static_cast<unsigned char>(data[i]); }

// The payload of the APP1 "Exif" segment (after its six-byte name), or empty.
QByteArray exifPayload(const QByteArray& head) {
  if (head.size() < 4 || byteAt(head, 0) != 0xFF || byteAt(head, 1) != 0xD8) return {};
  qsizetype pos = 2;
  while (pos + 4 <= head.size()) {
    if (byteAt(head, pos) != 0xFF) return {};
    const int marker = byteAt(head, pos + 1);
    if (marker == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    // Markers without length, then the start of the scan or of the frame:
    // no EXIF block follows.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      pos += 2;
      continue;
    }
    // C4, C8 and CC lie in the frame range but start no frame, so they are stepped over by length.
    if (marker == 0xDA || (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)) {
      return {};
    }
    const qsizetype length = (byteAt(head, pos + 2) << 8) | byteAt(head, pos + 3);
    if (length < 2) return {};
    // The length counts its own two bytes: at pos 2 with length 16, body is 6, end is 20 and the
    // TIFF bytes are 12 to 19.
    const qsizetype body = pos + 4, end = pos + 2 + length;
    if (marker == 0xE1 && end <= head.size() && length >= 8 && head.mid(body, 6) == QByteArray("Exif\0\0", 6)) {
      return head.mid(body + 6, end - body - 6);
    }
    // A segment cut off by the head puts pos past its size, which ends the loop.
    pos = end;
  }
  return {};
}

}  // namespace

bool ReadExifHead(const QByteArray& head, ExifHead* out) {
  if (!out) return false;
  *out = ExifHead();
  const QByteArray payload = exifPayload(head);
  if (payload.isEmpty()) return false;
  static std::once_flag once;
  std::call_once(once, [] { Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute); });
  try {
    Exiv2::ExifData exif;
    Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte*>(payload.constData()),
                              uint32_t(payload.size()));
    const auto orientation = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (orientation != exif.end() && orientation->count() > 0) {
      const long value = orientation->toLong();
      if (value >= 1 && value <= 8) out->orientation = int(value);
    }
    const Exiv2::ExifThumbC thumb(exif);
    const Exiv2::DataBuf buf = thumb.copy();
    if (buf.size_ > 0 && std::string(thumb.mimeType()) == "image/jpeg") {
      // Copied, since buf frees its bytes at the end of this block.
      out->thumbnail = QByteArray(reinterpret_cast<const char*>(buf.pData_), qsizetype(buf.size_));
    }
    return true;
  } catch (const std::exception&) {
    *out = ExifHead();
    return false;
  }
}

}  // namespace ac
