/*
 * Decodes a PNG straight into a smaller image, averaging the box of pixels behind each output
 * pixel, without first building the picture at full size. DecodePngReduced has Decoder read the
 * header, palette and transparency; Reduce then pulls the rows through: ChunkReader hands out
 * compressed bytes, Decoder inflates them, RowBatch undoes the filters, Expander makes RGBA and
 * Reducer sums and averages. The order is fixed, as the data are read forward and a row is
 * unfiltered against the one above. A failure gives a null image and keeps its first reason.
 * ReadPngFacts and ReducedPngBytes tell size and memory beforehand.
 */
#include "services/image/PngReduce.h"

#include <QIODevice>
#include <QRgb>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace ac {

namespace {

// The literal has a ninth byte, its closing zero, so comparisons take 8 bytes of it.
constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
constexpr qint64 kInputChunk = 64 * 1024;
// What inflate holds beside its window.
constexpr qint64 kInflateBytes = 48 * 1024;

// Highest byte first, as PNG stores its numbers; each byte is widened before the shift, so a top
// byte of 0x80 or more does not overflow an int.
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// Samples a pixel by colour type: grey or a palette index 1, grey with alpha 2, RGB 3, RGBA 4.
int Channels(int colour) {
  switch (colour) {
    case 0: case 3: return 1;
    case 4: return 2;
    case 2: return 3;
    case 6: return 4;
    default: return 0;
  }
}

bool ValidDepth(int colour, int depth) {
  switch (colour) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2: case 4: case 6: return depth == 8 || depth == 16;
    default: return false;
  }
}

// Premultiplies a channel by alpha (both 0..255), rounded.
inline uint8_t Premultiply(int c, int a) {
  // Divides by 255 without a division: 200 at alpha 128 gives x = 25728, then (25728 + 100) >> 8 =
  // 100, the rounding of 100.39.
  const int x = c * a + 128;
  return uint8_t((x + (x >> 8)) >> 8);
}

// The chunks of a PNG file read in turn from a device, the picture's data
// (its IDAT chunks, one after another) handed out as one stream.
class ChunkReader {
public:
  // Neither pointer is owned and both must outlive the reader; error may be null.
  ChunkReader(QIODevice* device, QString* error) : m_device(device), m_error(error) {}

  // Returns false so that a caller can return it directly. The first reason stands: a later, more
  // general one from a caller further up does not replace it.
  bool Fail(const QString& why) {
    if (m_error && m_error->isEmpty()) *m_error = why;
    return false;
  }
  bool Read(void* to, qint64 n) {
    if (n == 0) return true;
    if (m_device->read(static_cast<char*>(to), n) != n) return Fail(QStringLiteral("the PNG file ends early"));
    return true;
  }
  // The next chunk's length and type.
  bool Next(uint32_t* length, std::array<char, 4>* type) {
    uint8_t head[8];
    if (!Read(head, 8)) return false;
    *length = Be32(head);
    if (*length > 0x7FFFFFFFu) return Fail(QStringLiteral("a PNG chunk of impossible length"));
    std::memcpy(type->data(), head + 4, 4);
    // The check sum covers the type and the body but not the length, so it starts from these four
    // bytes and Body or Data carries it on.
    m_crc = uint32_t(crc32(0, head + 4, 4));
    m_left = *length;
    return true;
  }
  // The whole body of the current chunk, its check sum verified.
  bool Body(std::vector<uint8_t>* body) {
    body->resize(m_left);
    if (!Read(body->data(), qint64(body->size()))) return false;
    m_crc = uint32_t(crc32(m_crc, body->data(), uInt(body->size())));
    m_left = 0;
    return CheckSum();
  }
  // Skips the current chunk (an ancillary one: its sum is not looked at).
  bool Skip() {
    // The 4 bytes added are the check sum after the body.
    const qint64 n = qint64(m_left) + 4;
    m_left = 0;
    if (m_device->skip(n) != n) return Fail(QStringLiteral("the PNG file ends early"));
    return true;
  }
  // More of the picture's data into buffer: the bytes given, 0 at its end.
  qint64 Data(uint8_t* buffer, qint64 capacity) {
    // A used-up chunk has its sum checked before the next is opened, in a loop because an IDAT
    // chunk may be empty. On the first call m_left is already the length of the IDAT chunk that
    // Head stopped at. A 0 stands for a failure as well as for the end, and Fill treats both as a
    // failure.
    while (m_left == 0) {
      if (m_dataEnded || !CheckSum()) return 0;
      uint32_t length = 0;
      std::array<char, 4> type{};
      if (!Next(&length, &type)) return 0;
      if (std::memcmp(type.data(), "IDAT", 4) != 0) {
        m_dataEnded = true;
        return 0;
      }
    }
    const qint64 n = std::min<qint64>(capacity, m_left);
    if (!Read(buffer, n)) return 0;
    m_crc = uint32_t(crc32(m_crc, buffer, uInt(n)));
    m_left -= uint32_t(n);
    return n;
  }

private:
  bool CheckSum() {
    uint8_t sum[4];
    if (!Read(sum, 4)) return false;
    if (Be32(sum) != m_crc) return Fail(QStringLiteral("a PNG chunk's check sum is wrong"));
    return true;
  }

  QIODevice* m_device;
  QString* m_error;
  uint32_t m_crc = 0;
  uint32_t m_left = 0;
  bool m_dataEnded = false;
};

// Takes the 13 bytes of an IHDR body. Sizes must fit QSize's int, and the facts are written only
// after every check, so a refused header leaves them as they were.
bool ParseHeader(const uint8_t* b, PngFacts* facts) {
  const uint32_t w = Be32(b), h = Be32(b + 4);
  const int depth = b[8], colour = b[9];
  if (w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu) return false;
  if (!ValidDepth(colour, depth) || b[10] != 0 || b[11] != 0 || b[12] > 1) return false;
  facts->size = QSize(int(w), int(h));
  facts->depth = depth;
  facts->colour = colour;
  facts->interlaced = b[12] == 1;
  return true;
}

// The first pixel of each output column (or row): ceil(o * whole / part),
// so that pixel x falls in column floor(x * part / whole).
std::vector<int64_t> Bounds(int whole, int part) {
  // Box o runs from b[o] up to, not including, b[o + 1], and the last entry equals whole. A whole
  // of 10 in 4 parts gives 0, 3, 5, 8, 10, so boxes of 3, 2, 3 and 2 pixels. No box is empty while
  // part is at most whole.
  std::vector<int64_t> b(size_t(part) + 1);
  for (int o = 0; o <= part; ++o) b[size_t(o)] = (int64_t(o) * whole + part - 1) / part;
  return b;
}

// One picture being reduced; Sum is wide enough for a whole box's channel.
template <typename Sum>
class Reducer {
public:
  Reducer(const PngFacts& facts, QSize reduced, bool alpha, QImage::Format want)
      : m_full(facts.size), m_out(reduced), m_bx(Bounds(facts.size.width(), reduced.width())),
        m_by(Bounds(facts.size.height(), reduced.height())) {
    if (want == QImage::Format_Invalid) want = alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    m_format = want;
    // With RGB32 wanted, a transparent picture's premultiplied averages are stored as opaque
    // colours, which looks like the picture laid on black.
    m_alpha = alpha && want != QImage::Format_RGB32;
  }

  bool Start(bool interlaced) {
    m_image = QImage(m_out, m_format);
    if (m_image.isNull()) return false;
    // Rows in order finish one output row before the next begins, so one line of sums is enough.
    // Interlace passes come back to output rows already begun, so each row keeps its own sums to
    // the end.
    const size_t rows = interlaced ? size_t(m_out.height()) : 1;
    m_sums.assign(size_t(m_out.width()) * 4 * rows, 0);
    return true;
  }

  // A whole row y of the picture, stride bytes a pixel, channels of them
  // taken (3: opaque RGB), in rows that come in order.
  void Row(int64_t y, const uint8_t* px, int stride, int channels) {
    while (y >= m_by[size_t(m_row) + 1]) Flush(m_row++, m_sums.data());
    // Finished output rows have been flushed by now and the sums are zero again for the next. With
    // bounds 0, 3, 5, picture row 3 flushes output row 0, and rows 3 and 4 add to output row 1.
    Sum* acc = m_sums.data();
    const int ow = m_out.width();
    for (int ox = 0; ox < ow; ++ox, acc += 4) {
      Sum s0 = 0, s1 = 0, s2 = 0, s3 = 0;
      const uint8_t* p = px + m_bx[size_t(ox)] * stride;
      const uint8_t* end = px + m_bx[size_t(ox) + 1] * stride;
      // Rows of 3 channels come only from opaque pictures; their fourth sum stays 0 and Flush does
      // not read it.
      if (channels == 3) {
        for (; p < end; p += stride) s0 += p[0], s1 += p[1], s2 += p[2];
      } else {
        for (; p < end; p += stride) s0 += p[0], s1 += p[1], s2 += p[2], s3 += p[3];
      }
      acc[0] += s0, acc[1] += s1, acc[2] += s2, acc[3] += s3;
    }
  }
  // The last output row has no later picture row to flush it.
  void EndRows() {
    while (m_row < m_out.height()) Flush(m_row++, m_sums.data());
  }

  // The output column of each pixel of a pass's rows, pixel i at x0 + i * dx.
  void StartPass(int count, int x0, int dx) {
    // Offsets into a line of sums, reckoned once a pass because its rows share them. For a picture
    // 10 wide reduced to 4, the pixel at x = 4 falls in column 4 * 4 / 10 = 1, so at offset 4.
    m_columns.resize(size_t(count));
    for (int i = 0; i < count; ++i)
      m_columns[size_t(i)] = uint32_t((x0 + int64_t(i) * dx) * m_out.width() / m_full.width()) * 4;
  }
  // Pixels of a pass row at picture row y (RGBA), laid out as StartPass said.
  void PassRow(int64_t y, const uint8_t* rgba) {
    // Rounds down, the same rule Bounds follows, so the box sizes Flush divides by match the
    // pixels added here.
    const int64_t oy = y * m_out.height() / m_full.height();
    Sum* row = m_sums.data() + size_t(oy) * size_t(m_out.width()) * 4;
    for (const uint32_t column : m_columns) {
      Sum* acc = row + column;
      acc[0] += rgba[0], acc[1] += rgba[1], acc[2] += rgba[2], acc[3] += rgba[3];
      rgba += 4;
    }
  }
  void EndPasses() {
    for (int oy = 0; oy < m_out.height(); ++oy) Flush(oy, m_sums.data() + size_t(oy) * size_t(m_out.width()) * 4);
  }

  // Gives the image away, so it is called once, after EndRows or EndPasses.
  QImage Take() { return std::move(m_image); }

private:
  void Flush(int oy, Sum* acc) {
    auto* out = reinterpret_cast<QRgb*>(m_image.scanLine(oy));
    const Sum rows = Sum(m_by[size_t(oy) + 1] - m_by[size_t(oy)]);
    for (int ox = 0; ox < m_out.width(); ++ox, acc += 4) {
      // A box of 3 by 2 pixels with a sum of 1000 gives 1000 / 6 = 166.67, stored as 167. The
      // divisor is not 0, since DecodePngReduced refuses a reduced size larger than the picture.
      const double inverse = 1.0 / double(Sum(m_bx[size_t(ox) + 1] - m_bx[size_t(ox)]) * rows);
      const auto avg = [inverse](Sum s) { return std::min(255u, uint32_t(double(s) * inverse + 0.5)); };
      if (!m_alpha) {
        out[ox] = 0xFF000000u | avg(acc[0]) << 16 | avg(acc[1]) << 8 | avg(acc[2]);
      } else {
        // Averaging premultiplied colours keeps the hidden colour of transparent pixels out of the
        // result; ARGB32 holds plain colours, so they are divided back by alpha.
        const QRgb premultiplied = avg(acc[3]) << 24 | avg(acc[0]) << 16 | avg(acc[1]) << 8 | avg(acc[2]);
        out[ox] = m_format == QImage::Format_ARGB32 ? qUnpremultiply(premultiplied) : premultiplied;
      }
      // Row uses the same line of sums for the next output row, which must start from zero.
      acc[0] = acc[1] = acc[2] = acc[3] = 0;
    }
  }

  QSize m_full, m_out;
  QImage::Format m_format;
  bool m_alpha;
  std::vector<int64_t> m_bx, m_by;
  std::vector<Sum> m_sums;
  std::vector<uint32_t> m_columns;
  int m_row = 0;
  QImage m_image;
};

// Undoes a row's filter in place; prev is the row above (zeros for the first).
bool Unfilter(int filter, uint8_t* row, const uint8_t* prev, size_t n, size_t bpp) {
  // bpp is the distance back to the same byte of the pixel on the left. The first bpp bytes have
  // no such pixel, and it counts as zero. Sums wrap at 256, as the filters require.
  switch (filter) {
    case 0: return true;
    case 1:
      for (size_t i = bpp; i < n; ++i) row[i] = uint8_t(row[i] + row[i - bpp]);
      return true;
    case 2:
      for (size_t i = 0; i < n; ++i) row[i] = uint8_t(row[i] + prev[i]);
      return true;
    case 3:
      for (size_t i = 0; i < bpp && i < n; ++i) row[i] = uint8_t(row[i] + (prev[i] >> 1));
      // Added as ints, since two bytes can total 510 before they are halved.
      for (size_t i = bpp; i < n; ++i) row[i] = uint8_t(row[i] + ((int(row[i - bpp]) + prev[i]) >> 1));
      return true;
    case 4:
      for (size_t i = 0; i < bpp && i < n; ++i) row[i] = uint8_t(row[i] + prev[i]);
      for (size_t i = bpp; i < n; ++i) {
        // Adds the neighbour nearest to a + b - c, ties going to a, then b. With a = 10, b = 20, c
        // = 12, p is 18 and the distances are 8, 2 and 6, so b is taken. The byte on the left must
        // already be unfiltered, hence the forward order.
        const int a = row[i - bpp], b = prev[i], c = prev[i - bpp];
        const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        row[i] = uint8_t(row[i] + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c));
      }
      return true;
    default: return false;
  }
}

// The file's pixels of one row as 8-bit RGBA, premultiplied when the
// picture has transparency.
class Expander {
public:
  Expander(const PngFacts& facts, const std::vector<uint8_t>& palette, const std::vector<uint8_t>& trns)
      : m_depth(facts.depth), m_colour(facts.colour) {
    // A transparency chunk alone makes this a picture with alpha, even if no pixel turns out
    // transparent.
    m_alpha = m_colour == 4 || m_colour == 6 || !trns.empty();
    if (m_colour == 3 || (m_colour == 0 && m_depth <= 8)) {
      // One RGBA entry a sample value.
      const int n = 1 << m_depth;
      m_table.assign(size_t(n) * 4, 0);
      for (int v = 0; v < n; ++v) {
        uint8_t r = 0, g = 0, b = 0, a = 255;
        if (m_colour == 3) {
          // An index past the palette's end stays black, and one past the transparency list stays
          // opaque.
          if (size_t(v) * 3 + 2 < palette.size()) r = palette[size_t(v) * 3], g = palette[size_t(v) * 3 + 1], b = palette[size_t(v) * 3 + 2];
          if (size_t(v) < trns.size()) a = trns[size_t(v)];
        } else {
          // Spreads the samples over the full range: at depth 2, the values 0 to 3 become 0, 85,
          // 170 and 255.
          r = g = b = uint8_t(v * 255 / (n - 1));
          if (trns.size() >= 2 && Be16(trns.data()) == v) a = 0;
        }
        uint8_t* e = m_table.data() + size_t(v) * 4;
        e[0] = Premultiply(r, a), e[1] = Premultiply(g, a), e[2] = Premultiply(b, a), e[3] = a;
      }
    } else if (!trns.empty()) {
      // The transparent colour is kept at the file's own depth, because Expand compares it with
      // samples not yet cut to 8 bits.
      m_key[0] = trns.size() >= 2 ? Be16(trns.data()) : 0;
      if (m_colour == 2 && trns.size() >= 6) m_key[1] = Be16(trns.data() + 2), m_key[2] = Be16(trns.data() + 4);
      m_keyed = (m_colour == 0 && trns.size() >= 2) || (m_colour == 2 && trns.size() >= 6);
    }
  }
  bool Alpha() const { return m_alpha; }
  // Opaque 8-bit RGB, whose rows are summed as they stand.
  bool Plain() const { return m_colour == 2 && m_depth == 8 && !m_alpha; }

  void Expand(const uint8_t* raw, int count, uint8_t* out) const {
    if (!m_table.empty()) {
      const int perByte = 8 / m_depth, mask = (1 << m_depth) - 1;
      for (int i = 0; i < count; ++i, out += 4) {
        // Small samples are packed from the high bits down: at depth 2, pixel 5 is in byte 1,
        // shifted right by (3 - 1) * 2 = 4 and masked with 3.
        const int v = m_depth == 8 ? raw[i] : (raw[i / perByte] >> ((perByte - 1 - i % perByte) * m_depth)) & mask;
        std::memcpy(out, m_table.data() + size_t(v) * 4, 4);
      }
      return;
    }
    // The colour takes only the high byte of a 16-bit sample, but the comparison with the key
    // takes both; otherwise colours differing only in their low bytes would turn transparent too.
    const bool wide = m_depth == 16;
    const int bytes = wide ? 2 : 1;
    const auto sample = [wide](const uint8_t* p) { return wide ? int(Be16(p)) : int(p[0]); };
    for (int i = 0; i < count; ++i, out += 4) {
      uint8_t r, g, b, a = 255;
      switch (m_colour) {
        case 0: {
          const uint8_t* p = raw + size_t(i) * size_t(bytes);
          r = g = b = p[0];
          if (m_keyed && sample(p) == m_key[0]) a = 0;
          break;
        }
        case 2: {
          const uint8_t* p = raw + size_t(i) * 3 * size_t(bytes);
          r = p[0], g = p[bytes], b = p[2 * bytes];
          if (m_keyed && sample(p) == m_key[0] && sample(p + bytes) == m_key[1] && sample(p + 2 * bytes) == m_key[2]) a = 0;
          break;
        }
        case 4: {
          const uint8_t* p = raw + size_t(i) * 2 * size_t(bytes);
          r = g = b = p[0], a = p[bytes];
          break;
        }
        default: {
          const uint8_t* p = raw + size_t(i) * 4 * size_t(bytes);
          r = p[0], g = p[bytes], b = p[2 * bytes], a = p[3 * bytes];
          break;
        }
      }
      if (m_alpha && a != 255) r = Premultiply(r, a), g = Premultiply(g, a), b = Premultiply(b, a);
      out[0] = r, out[1] = g, out[2] = b, out[3] = a;
    }
  }

private:
  int m_depth, m_colour;
  bool m_alpha = false, m_keyed = false;
  int m_key[3] = {0, 0, 0};
  std::vector<uint8_t> m_table;
};

// The Adam7 passes: first column and row, steps across and down.
constexpr int kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                               {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

// True when a box of the reduction may sum past 32 bits.
bool WideSums(QSize full, QSize reduced) {
  // The quotient plus one is at least the longest side a box can have. 8000 by 8000 to 2 by 2
  // gives 4001 * 4001 * 255, about 4.08e9 and below 2^32, so 32 bits do; to 1 by 1 it needs 64.
  const qint64 bw = full.width() / reduced.width() + 1, bh = full.height() / reduced.height() + 1;
  return bw * bh * 255 >= (qint64(1) << 32);
}

class Decoder {
public:
  Decoder(QIODevice* device, QDeadlineTimer deadline, QString* error)
      : m_chunks(device, error), m_deadline(deadline) {}
  ~Decoder() {
    if (m_inflating) inflateEnd(&m_z);
  }

  bool Fail(const QString& why) { return m_chunks.Fail(why); }

  // Everything before the picture's data: the header, palette and transparency.
  bool Head(QIODevice* device, PngFacts* facts) {
    char sig[8];
    if (device->read(sig, 8) != 8 || std::memcmp(sig, kSignature, 8) != 0) return Fail(QStringLiteral("not a PNG file"));
    uint32_t length = 0;
    std::array<char, 4> type{};
    std::vector<uint8_t> body;
    // If Next failed, its own reason is already noted and this one is dropped.
    if (!m_chunks.Next(&length, &type) || std::memcmp(type.data(), "IHDR", 4) != 0 || length != 13)
      return Fail(QStringLiteral("the PNG header is missing"));
    if (!m_chunks.Body(&body)) return false;
    if (!ParseHeader(body.data(), facts)) return Fail(QStringLiteral("the PNG header is broken"));
    for (;;) {
      if (!m_chunks.Next(&length, &type)) return false;
      // Stops with the body unread, so that the first call of Data begins at its first byte.
      if (std::memcmp(type.data(), "IDAT", 4) == 0) return true;
      if (std::memcmp(type.data(), "IEND", 4) == 0) return Fail(QStringLiteral("the PNG file holds no picture"));
      if (std::memcmp(type.data(), "PLTE", 4) == 0) {
        if (!m_chunks.Body(&m_palette)) return false;
      } else if (std::memcmp(type.data(), "tRNS", 4) == 0) {
        if (!m_chunks.Body(&m_trns)) return false;
      } else if (!(type[0] & 0x20)) {
        // A capital first letter marks a chunk the picture cannot be shown without, so it is not
        // skipped like the others.
        return Fail(QStringLiteral("a PNG chunk this reader does not know"));
      } else if (!m_chunks.Skip()) {
        return false;
      }
    }
  }

  const std::vector<uint8_t>& Palette() const { return m_palette; }
  const std::vector<uint8_t>& Transparency() const { return m_trns; }

  bool StartInflate() {
    // Zeroed allocator fields make zlib use its own allocator.
    std::memset(&m_z, 0, sizeof m_z);
    if (inflateInit(&m_z) != Z_OK) return Fail(QStringLiteral("not enough memory"));
    // Set only after inflateInit succeeded, so that the destructor ends no stream that was never
    // begun.
    m_inflating = true;
    // The chunks' sums guard the file's bytes; the stream's own sum would be
    // reckoned over every inflated byte again.
    inflateValidate(&m_z, 0);
    m_input.resize(size_t(kInputChunk));
    return true;
  }

  // The next n bytes of the inflated stream into row.
  bool Fill(uint8_t* row, size_t n) {
    // Only the output side is set: input left from the last call stays in m_z and is used first,
    // as rows and chunks do not end together.
    m_z.next_out = row;
    m_z.avail_out = uInt(n);
    while (m_z.avail_out > 0) {
      if (m_z.avail_in == 0) {
        const qint64 got = m_chunks.Data(m_input.data(), kInputChunk);
        if (got <= 0) return Fail(QStringLiteral("the PNG picture's data ends early"));
        m_z.next_in = m_input.data();
        m_z.avail_in = uInt(got);
      }
      const int r = inflate(&m_z, Z_NO_FLUSH);
      // The stream may end only with the last byte asked for; ending sooner means rows are
      // missing.
      if (r == Z_STREAM_END) {
        if (m_z.avail_out > 0) return Fail(QStringLiteral("the PNG picture's data ends early"));
        break;
      }
      // Z_BUF_ERROR with no input left only says that inflate wants more, which the next turn
      // fetches.
      if (r != Z_OK && !(r == Z_BUF_ERROR && m_z.avail_in == 0)) return Fail(QStringLiteral("the PNG picture's data is broken"));
    }
    return true;
  }

  bool Late() {
    // Fail returns false, so its negation answers "late" while the reason is noted.
    if (m_deadline.hasExpired()) return !Fail(QStringLiteral("decoding stopped at its time limit"));
    return false;
  }

private:
  ChunkReader m_chunks;
  QDeadlineTimer m_deadline;
  std::vector<uint8_t> m_palette, m_trns, m_input;
  z_stream m_z{};
  bool m_inflating = false;
};

// The rows of a picture (or of one interlace pass: rows of one length)
// inflated many at a time into one buffer and each unfiltered in place
// against the one above it: the stream's window is updated once a batch,
// not once a row, and no row is copied.
class RowBatch {
public:
  // widest is the longest row without its filter byte. Rows of 3000 bytes give 262144 / 3001 = 87
  // rows a batch; a row longer than a batch still gets room for one.
  RowBatch(Decoder& d, size_t widest, size_t bpp)
      : m_d(d), m_bpp(bpp), m_perBatch(std::max<size_t>(1, size_t(kBatchBytes) / (widest + 1))),
        m_buffer(m_perBatch * (widest + 1)), m_last(widest + 1) {}
  static constexpr qint64 kBatchBytes = 256 * 1024;

  // The next rows hold bytes each (after their filter byte), rows of them.
  void Start(size_t bytes, int64_t rows) {
    m_length = bytes + 1;
    m_left = rows;
    m_ready = 0;
    // The first row of a picture or a pass is unfiltered against zeros, not against the last row
    // of the pass before.
    std::fill(m_last.begin(), m_last.begin() + std::ptrdiff_t(m_length), uint8_t(0));
    m_prev = m_last.data();
  }
  // The next row's pixels, unfiltered; null when the file fails.
  const uint8_t* Next() {
    if (m_ready == 0) {
      // The row above the next one still lies in the buffer that Fill is about to overwrite, so it
      // is saved first.
      if (m_prev != m_last.data()) std::memcpy(m_last.data(), m_prev, m_length);
      m_prev = m_last.data();
      // No more than the rows left, since the bytes after them belong to the next pass, whose rows
      // may have another length. The deadline is looked at here, once a batch.
      const size_t n = size_t(std::min<int64_t>(int64_t(m_perBatch), m_left));
      if (n == 0 || m_d.Late() || !m_d.Fill(m_buffer.data(), n * m_length)) return nullptr;
      m_ready = n;
      m_left -= int64_t(n);
      m_at = m_buffer.data();
    }
    uint8_t* row = m_at;
    if (!Unfilter(row[0], row + 1, m_prev + 1, m_length - 1, m_bpp)) {
      m_d.Fail(QStringLiteral("a PNG row's filter is unknown"));
      return nullptr;
    }
    // The next row is unfiltered against this one where it lies, so a caller must not change the
    // bytes it gets, nor keep them past a refill.
    m_prev = row;
    m_at += m_length;
    --m_ready;
    return row + 1;
  }

private:
  Decoder& m_d;
  size_t m_bpp, m_perBatch;
  std::vector<uint8_t> m_buffer, m_last;
  size_t m_length = 0, m_ready = 0;
  int64_t m_left = 0;
  uint8_t* m_at = nullptr;
  const uint8_t* m_prev = nullptr;
};

template <typename Sum>
QImage Reduce(Decoder& d, const PngFacts& facts, QSize reduced, QImage::Format want, bool* alpha) {
  const Expander expand(facts, d.Palette(), d.Transparency());
  if (alpha) *alpha = expand.Alpha();
  if (facts.colour == 3 && d.Palette().empty()) {
    d.Fail(QStringLiteral("the PNG palette is missing"));
    return {};
  }
  Reducer<Sum> reducer(facts, reduced, expand.Alpha(), want);
  if (!reducer.Start(facts.interlaced) || !d.StartInflate()) {
    d.Fail(QStringLiteral("not enough memory"));
    return {};
  }
  const int bits = facts.depth * Channels(facts.colour);
  // Filters work on whole bytes, so a pixel smaller than one counts as 1: 2 bits give 0, raised to
  // 1, and 16-bit RGBA gives 8.
  const size_t bpp = size_t(std::max(1, bits / 8));
  const int64_t w = facts.size.width(), h = facts.size.height();
  const size_t widest = size_t((w * bits + 7) / 8);
  // Plain rows are summed straight from the batch and need no RGBA copy.
  std::vector<uint8_t> rgba(expand.Plain() ? 0 : size_t(w) * 4);
  RowBatch rows(d, widest, bpp);
  if (!facts.interlaced) {
    rows.Start(widest, h);
    for (int64_t y = 0; y < h; ++y) {
      const uint8_t* row = rows.Next();
      if (!row) return {};
      if (expand.Plain()) {
        reducer.Row(y, row, 3, 3);
      } else {
        expand.Expand(row, int(w), rgba.data());
        reducer.Row(y, rgba.data(), 4, 4);
      }
    }
    reducer.EndRows();
    return reducer.Take();
  }
  // PassRow takes RGBA only, so plain pictures need the copy here too.
  if (rgba.empty()) rgba.resize(size_t(w) * 4);
  for (const auto& p : kPasses) {
    // Pixels from the first on, step by step, rounded up. At width 3 the second pass has (3 - 4 +
    // 7) / 8 = 0 columns; such a pass has no bytes in the stream, not even filter bytes, so
    // reading a row for it would shift all that follow.
    const int64_t pw = (w - p[0] + p[2] - 1) / p[2], ph = (h - p[1] + p[3] - 1) / p[3];
    if (pw <= 0 || ph <= 0) continue;
    rows.Start(size_t((pw * bits + 7) / 8), ph);
    reducer.StartPass(int(pw), p[0], p[2]);
    for (int64_t r = 0; r < ph; ++r) {
      const uint8_t* row = rows.Next();
      if (!row) return {};
      expand.Expand(row, int(pw), rgba.data());
      reducer.PassRow(p[1] + r * p[3], rgba.data());
    }
  }
  reducer.EndPasses();
  return reducer.Take();
}

}  // namespace

// Looks at the header alone and puts the device's position back. Anything but a valid header gives
// default facts; the header's check sum is not verified here, as it is in a decode.
PngFacts ReadPngFacts(QIODevice* device) {
  PngFacts facts;
  const qint64 at = device->pos();
  if (!device->seek(0)) return facts;
  // 8 bytes of signature, 4 of length, 4 of type, 13 of body and 4 of check sum make 33.
  const QByteArray head = device->read(33);
  device->seek(at);
  const auto* b = reinterpret_cast<const uint8_t*>(head.constData());
  if (head.size() != 33 || std::memcmp(b, kSignature, 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0 || Be32(b + 8) != 13)
    return facts;
  if (!ParseHeader(b + 16, &facts)) facts = PngFacts();
  return facts;
}

// Estimates the memory of a decode, so it must follow the buffers of Reducer, RowBatch and Reduce
// when they change. An empty size gives 0.
qint64 ReducedPngBytes(const PngFacts& facts, QSize reduced) {
  if (facts.size.isEmpty() || reduced.isEmpty()) return 0;
  const qint64 w = facts.size.width(), ow = reduced.width(), oh = reduced.height();
  const qint64 bits = qint64(facts.depth) * Channels(facts.colour);
  const qint64 sum = WideSums(facts.size, reduced) ? 8 : 4;
  const qint64 sums = ow * 4 * sum * (facts.interlaced ? oh : 1);
  const qint64 row = (w * bits + 7) / 8 + 1;
  // The batch, the saved row and the RGBA row, and for an interlaced picture the column offsets, 4
  // bytes a pixel.
  const qint64 rows = std::max(RowBatch::kBatchBytes, row) + row + 4 * w + (facts.interlaced ? 4 * w : 0);
  return ow * oh * 4 + sums + rows + kInputChunk + kInflateBytes + 32 * 1024;
}

QImage DecodePngReduced(QIODevice* device, QSize reduced, QImage::Format want, QDeadlineTimer deadline, bool* alpha,
                        QString* error) {
  // Cleared first, because Fail writes only into an empty text.
  if (error) error->clear();
  if (alpha) *alpha = false;
  // Any other format is replaced by a choice Reducer makes: premultiplied ARGB for a picture with
  // alpha, RGB32 for an opaque one.
  if (want != QImage::Format_Invalid && want != QImage::Format_RGB32 && want != QImage::Format_ARGB32 &&
      want != QImage::Format_ARGB32_Premultiplied)
    want = QImage::Format_Invalid;
  if (!device || !device->seek(0)) {
    if (error) *error = QStringLiteral("the PNG file cannot be read");
    return {};
  }
  Decoder decoder(device, deadline, error);
  PngFacts facts;
  if (!decoder.Head(device, &facts)) return {};
  // Enlarging would leave boxes without a pixel, and their average would divide by zero.
  if (reduced.isEmpty() || reduced.width() > facts.size.width() || reduced.height() > facts.size.height()) {
    decoder.Fail(QStringLiteral("a reduced size larger than the picture"));
    return {};
  }
  // 32-bit sums halve the memory for sums, so the wide ones are kept for boxes that could overflow
  // them.
  return WideSums(facts.size, reduced) ? Reduce<uint64_t>(decoder, facts, reduced, want, alpha)
                                       : Reduce<uint32_t>(decoder, facts, reduced, want, alpha);
}

}  // namespace ac
