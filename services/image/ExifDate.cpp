#include "services/image/ExifDate.h"

#include "services/image/Picture.h"

#include "platform/BoundedRead.h"

#include <QFile>

#include <cstdint>
#include <optional>

namespace ac {

namespace {

constexpr int kExifIfdPointer = 0x8769;
// A directory with more entries is taken as broken and not read.
constexpr unsigned kMaxEntries = 256;
// Values larger than this are not kept as properties.
constexpr std::uint64_t kMaxValueBytes = 0xFFFF;

int byteAt(const QByteArray& d, qsizetype i) { return static_cast<unsigned char>(d[i]); }

// The TIFF bytes of the first APP1 "Exif" segment before the scan. nullopt
// when the segments cannot be walked to it or past it (a length below 2, a
// segment running past the data): such a file gives no dates at all.
std::optional<QByteArray> exifTiff(const QByteArray& d) {
  if (d.size() < 2 || byteAt(d, 0) != 0xFF || byteAt(d, 1) != 0xD8) return std::nullopt;
  qsizetype pos = 2;
  QByteArray found;
  bool haveExif = false;
  for (;;) {
    // Bytes up to the next 0xFF are padding; a run of 0xFF is one marker's fill.
    while (pos < d.size() && byteAt(d, pos) != 0xFF) ++pos;
    while (pos < d.size() && byteAt(d, pos) == 0xFF) ++pos;
    if (pos >= d.size()) return std::nullopt;
    const int marker = byteAt(d, pos++);
    if (marker == 0xDA || marker == 0xD9) break;  // the scan or the end: no more metadata
    if (pos + 2 > d.size()) return std::nullopt;
    const qsizetype length = (byteAt(d, pos) << 8) | byteAt(d, pos + 1);
    if (length < 2 || pos + length > d.size()) return std::nullopt;
    if (!haveExif && marker == 0xE1 && length >= 8 && d.mid(pos + 2, 6) == QByteArray("Exif\0\0", 6)) {
      found = d.mid(pos + 8, length - 8);
      haveExif = true;
    }
    pos += length;
  }
  return found;
}

class Tiff {
public:
  explicit Tiff(const QByteArray& bytes) : m_d(bytes) {}

  bool ReadHeader(std::uint32_t* ifd0) {
    if (m_d.size() < 8) return false;
    if (m_d.startsWith("II"))
      m_little = true;
    else if (m_d.startsWith("MM"))
      m_little = false;
    else
      return false;
    if (U16(2) != 42) return false;
    *ifd0 = U32(4);
    return true;
  }

  // Reads the date tags of the directory at offset into *out (a tag seen
  // once is kept). In the first IFD, the EXIF IFD is read where its pointer
  // entry lies. A value beyond the block is left out.
  void ReadDirectory(std::uint64_t offset, std::map<int, QByteArray>* out, bool first) {
    if (offset + 2 > std::uint64_t(m_d.size())) return;
    const unsigned count = U16(qsizetype(offset));
    if (count > kMaxEntries) return;
    for (unsigned i = 0; i < count; ++i) {
      const std::uint64_t entry = offset + 2 + 12ull * i;
      if (entry + 12 > std::uint64_t(m_d.size())) break;
      const qsizetype e = qsizetype(entry);
      const int tag = int(U16(e)), type = int(U16(e + 2));
      const std::uint32_t n = U32(e + 4);
      // A type this reader does not know is taken as bytes.
      const int kind = UnitSize(type) == 0 ? 7 : type;
      const std::uint64_t size = std::uint64_t(n) * UnitSize(kind);
      std::uint64_t at = entry + 8;
      if (size > 4) at = U32(e + 8);
      if (size > 4 && (at >= std::uint64_t(m_d.size()) || at + size > std::uint64_t(m_d.size()))) continue;
      if (first && tag == kExifIfdPointer && (kind == 4 || kind == 13) && n >= 1) {
        first = false;  // one EXIF IFD
        ReadDirectory(U32(qsizetype(at)), out, false);
        continue;
      }
      if ((tag != kExifDateTime && tag != kExifDateTimeOriginal && tag != kExifDateTimeDigitized) ||
          out->count(tag) || size == 0)
        continue;
      QByteArray value = m_d.mid(qsizetype(at), qsizetype(size));
      if (kind == 2) {  // ASCII: as if a zero ended it, up to its first zero
        if (size + (value.endsWith('\0') ? 0 : 1) > kMaxValueBytes) continue;
        const qsizetype nul = value.indexOf('\0');
        if (nul >= 0) value.truncate(nul);
      } else {
        if (size > kMaxValueBytes) continue;
        ToLittleEndian(&value, kind);
      }
      (*out)[tag] = value;
    }
  }

private:
  static unsigned UnitSize(int type) {
    switch (type) {
      case 1: case 2: case 6: case 7: return 1;  // BYTE, ASCII, SBYTE, UNDEFINED
      case 3: case 8: return 2;                  // SHORT, SSHORT
      case 4: case 9: case 11: case 13: return 4;  // LONG, SLONG, FLOAT, IFD
      case 5: case 10: case 12: return 8;        // RATIONAL, SRATIONAL, DOUBLE
      default: return 0;
    }
  }
  // Numbers of more than one byte are given in little-endian order
  // (a rational as its two 4-byte halves).
  void ToLittleEndian(QByteArray* v, int type) const {
    if (m_little) return;
    const int step = (type == 3 || type == 8) ? 2 : (type == 12 ? 8 : (UnitSize(type) >= 4 ? 4 : 1));
    for (qsizetype i = 0; i + step <= v->size(); i += step)
      for (int a = 0, b = step - 1; a < b; ++a, --b) std::swap((*v)[i + a], (*v)[i + b]);
  }
  unsigned U16(qsizetype at) const {
    const unsigned a = unsigned(byteAt(m_d, at)), b = unsigned(byteAt(m_d, at + 1));
    return m_little ? (a | b << 8) : (a << 8 | b);
  }
  std::uint32_t U32(qsizetype at) const {
    const std::uint32_t lo = U16(at), hi = U16(at + 2);
    return m_little ? (lo | hi << 16) : (lo << 16 | hi);
  }

  const QByteArray& m_d;
  bool m_little = true;
};

}  // namespace

std::map<int, QByteArray> ReadExifDates(const QByteArray& jpegHead) {
  std::map<int, QByteArray> dates;
  const std::optional<QByteArray> tiffBytes = exifTiff(jpegHead);
  if (!tiffBytes || tiffBytes->isEmpty()) return {};
  Tiff tiff(*tiffBytes);
  std::uint32_t ifd0 = 0;
  if (!tiff.ReadHeader(&ifd0)) return {};
  tiff.ReadDirectory(ifd0, &dates, true);
  // An empty value is no value (CPicture::Property gives empty for both).
  std::erase_if(dates, [](const auto& d) { return d.second.isEmpty(); });
  return dates;
}

std::map<int, QByteArray> ReadExifDatesFromFile(const QString& path) {
  QFile file;
  char c = 0;
  if (!ac::OpenRegularFile(file, path) || !file.getChar(&c) || quint8(c) != 0xFF || !file.getChar(&c) ||
      quint8(c) != 0xD8)
    return {};
  for (;;) {
    // As in the head: bytes up to the next 0xFF are padding, a run of 0xFF one marker's fill.
    do {
      if (!file.getChar(&c)) return {};
    } while (quint8(c) != 0xFF);
    do {
      if (!file.getChar(&c)) return {};
    } while (quint8(c) == 0xFF);
    const int marker = quint8(c);
    if (marker == 0xDA || marker == 0xD9) return {};  // the scan or the end: no EXIF block
    const QByteArray length = file.read(2);
    if (length.size() != 2) return {};
    const int bytes = (quint8(length[0]) << 8) | quint8(length[1]);
    if (bytes < 2) return {};
    if (marker == 0xE1 && bytes >= 8) {
      const QByteArray body = file.read(bytes - 2);
      if (body.size() != bytes - 2) return {};
      if (body.startsWith(QByteArray("Exif\0\0", 6))) {
        // The block alone, as the head of a file whose scan follows it.
        return ReadExifDates(QByteArray("\xFF\xD8\xFF\xE1", 4) + length + body + QByteArray("\xFF\xDA", 2));
      }
    } else if (!file.seek(file.pos() + bytes - 2)) {
      return {};
    }
  }
}

}  // namespace ac
