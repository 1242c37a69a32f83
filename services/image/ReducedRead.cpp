#include "services/image/ReducedRead.h"

#include "platform/System.h"
#include "services/image/DecodeLimits.h"

#include <QIODevice>
#include <QRgb>

#include <gif_lib.h>
#include <libdeflate.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ac {

namespace {

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";
// How much of the picture's data libpng reads at once: a file cut short
// gives the rows inflated from the pieces it holds whole.
constexpr int kPngReadBytes = 4 * 1024;
// How much of a GIF file is read at once, and looked through for its first
// picture's header.
constexpr int kGifReadBytes = 16 * 1024;
constexpr qint64 kGifFactsBytes = 64 * 1024;
// What the decoders hold beside their rows: inflate's state and window,
// libpng's and giflib's own tables, the read buffers.
constexpr qint64 kDecoderBytes = 192 * 1024;
// Rows read between two looks at the deadline.
constexpr int kRowsBetweenLooks = 16;
// Reduced pictures from this size on are made in memory of their own (a
// picture kept for later drawings is faulted in by huge pages, not by some
// thousand small ones).
constexpr qint64 kOwnMemoryBytes = qint64(3) << 20;

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
int Le16(const uint8_t* p) { return p[0] | p[1] << 8; }

QImage Failed(QString* error, const QString& why) {
  if (error && error->isEmpty()) *error = why;
  return {};
}

int PngChannels(int colour) {
  switch (colour) {
    case 0: case 3: return 1;
    case 4: return 2;
    case 2: return 3;
    case 6: return 4;
    default: return 0;
  }
}

bool ValidPngDepth(int colour, int depth) {
  switch (colour) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2: case 4: case 6: return depth == 8 || depth == 16;
    default: return false;
  }
}

}  // namespace

bool ParsePngHeader(const uint8_t* b, ReducedFacts* facts) {
  const uint32_t w = Be32(b), h = Be32(b + 4);
  const int depth = b[8], colour = b[9];
  if (w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu) return false;
  if (!ValidPngDepth(colour, depth) || b[10] != 0 || b[11] != 0 || b[12] > 1) return false;
  facts->kind = ReducedFacts::Kind::Png;
  facts->size = QSize(int(w), int(h));
  facts->rowBits = depth * PngChannels(colour);
  facts->interlaced = b[12] == 1;
  return true;
}

namespace {

// The facts of a GIF from its first bytes: the screen, and whether the
// first picture's lines are interlaced (so when it is not found there).
bool ParseGifHead(const QByteArray& head, ReducedFacts* facts) {
  const auto* b = reinterpret_cast<const uint8_t*>(head.constData());
  const qsizetype n = head.size();
  if (n < 13 || (std::memcmp(b, "GIF87a", 6) != 0 && std::memcmp(b, "GIF89a", 6) != 0)) return false;
  const int w = Le16(b + 6), h = Le16(b + 8);
  if (w == 0 || h == 0) return false;
  facts->kind = ReducedFacts::Kind::Gif;
  facts->size = QSize(w, h);
  facts->interlaced = true;
  qsizetype at = 13 + ((b[10] & 0x80) ? 3 * (qsizetype(2) << (b[10] & 7)) : 0);
  while (at < n) {
    if (b[at] == 0x2C) {
      if (at + 9 < n) facts->interlaced = (b[at + 9] & 0x40) != 0;
      return true;
    }
    if (b[at] != 0x21) return true;
    at += 2;  // the extension's introducer and label, then its sub-blocks
    while (at < n && b[at] != 0) at += 1 + b[at];
    ++at;
  }
  return true;
}

// The first pixel of each output column (or row): ceil(o * whole / part),
// so that pixel x falls in column floor(x * part / whole).
std::vector<int64_t> Bounds(int whole, int part) {
  std::vector<int64_t> b(size_t(part) + 1);
  for (int o = 0; o <= part; ++o) b[size_t(o)] = (int64_t(o) * whole + part - 1) / part;
  return b;
}

// The bytes of a sum wide enough for a channel of a whole cell of the
// reduction: rows out of order keep every cell's sums, as narrow as they
// can be (a picture drawn at print size is reduced by little, a few pixels
// a cell); rows in order keep one row of them, at least 32 bits.
int SumBytes(QSize full, QSize reduced, bool outOfOrder) {
  const qint64 bw = full.width() / reduced.width() + 1, bh = full.height() / reduced.height() + 1;
  if (outOfOrder && bw * bh * 255 < (qint64(1) << 16)) return 2;
  return bw * bh * 255 < (qint64(1) << 32) ? 4 : 8;
}

// Premultiplies a channel by alpha (both 0..255), rounded.
inline uint8_t Premultiply(int c, int a) {
  const int x = c * a + 128;
  return uint8_t((x + (x >> 8)) >> 8);
}

// Premultiplies count RGBA pixels in place.
void PremultiplyRow(uint8_t* p, size_t count) {
  for (size_t i = 0; i < count; ++i, p += 4) {
    const int a = p[3];
    if (a != 255) p[0] = Premultiply(p[0], a), p[1] = Premultiply(p[1], a), p[2] = Premultiply(p[2], a);
  }
}

// The colour of each index of a palette as premultiplied RGBA bytes.
using Colours = std::array<uint8_t, 256 * 4>;

// Count indices as their colours.
void Lookup(const uint8_t* index, int count, const Colours& colours, uint8_t* out) {
  for (int i = 0; i < count; ++i, out += 4) std::memcpy(out, colours.data() + size_t(index[i]) * 4, 4);
}

// to[i] += from[i] for n bytes.
void AddBytes(uint16_t* to, const uint8_t* from, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    auto* lo = reinterpret_cast<__m128i*>(to + i);
    auto* hi = reinterpret_cast<__m128i*>(to + i + 8);
    _mm_storeu_si128(lo, _mm_add_epi16(_mm_loadu_si128(lo), _mm_unpacklo_epi8(bytes, zero)));
    _mm_storeu_si128(hi, _mm_add_epi16(_mm_loadu_si128(hi), _mm_unpackhi_epi8(bytes, zero)));
  }
#endif
  for (; i < n; ++i) to[i] += from[i];
}

// One picture being reduced; Sum is wide enough for a whole cell's channel.
// Pixels come as RGB (opaque) or premultiplied RGBA bytes. Rows in order
// are summed into one row of cells, written out into the reduced picture as
// each output row is complete; rows out of order into the cells of every
// output row, in memory the reduced picture is then written into in place
// (each output row over sums already read), so that the read holds no more
// than the sums.
template <typename Sum>
class Reducer {
public:
  Reducer(QSize full, QSize reduced, bool alpha, QImage::Format want)
      : m_full(full), m_out(reduced), m_auto(want == QImage::Format_Invalid), m_fileAlpha(alpha) {
    if (m_auto) want = alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    m_format = want;
  }

  // False when the memory is not there.
  bool Start(bool outOfOrder) {
    m_outOfOrder = outOfOrder;
    try {
      m_bx = Bounds(m_full.width(), m_out.width());
      m_by = Bounds(m_full.height(), m_out.height());
      if (outOfOrder) {
        m_columns.reserve(size_t(m_full.width()));
      } else {
        m_sums.assign(size_t(m_out.width()) * 4, 0);
        m_band.assign(size_t(m_full.width()) * 4, 0);
      }
      for (InverseRow& r : m_inverses) r.of.reserve(size_t(m_out.width()));
    } catch (const std::bad_alloc&) {
      return false;
    }
    const qint64 bytes = qint64(m_out.width()) * m_out.height() * 4;
    if (!outOfOrder) {
      m_image = bytes >= kOwnMemoryBytes ? NewLargeImage(m_out, m_format) : QImage(m_out, m_format);
      return !m_image.isNull();
    }
    // The sums of every cell as rows of a 32-bit picture sizeof(Sum) times
    // as tall as the reduced one: the reduced picture is made in its first rows.
    if (qint64(m_out.height()) * qint64(sizeof(Sum)) > std::numeric_limits<int>::max()) return false;
    const QSize held(m_out.width(), m_out.height() * int(sizeof(Sum)));
    m_held = bytes * qint64(sizeof(Sum)) >= kOwnMemoryBytes ? NewLargeImage(held, QImage::Format_ARGB32)
                                                            : QImage(held, QImage::Format_ARGB32);
    if (m_held.isNull() || m_held.bytesPerLine() != qsizetype(m_out.width()) * 4) return false;
    std::memset(m_held.bits(), 0, size_t(m_held.sizeInBytes()));
    m_cells = reinterpret_cast<Sum*>(m_held.bits());
    return true;
  }

  // A whole row y of the picture, stride bytes a pixel, channels of them
  // taken (3: opaque RGB), in rows that come in order. The rows of an
  // output row are first added byte by byte (many bytes at once), and
  // their cells summed once for all of them.
  void Row(int64_t y, const uint8_t* px, int stride, int channels) {
    while (y >= m_by[size_t(m_row) + 1]) FlushNext();
    m_stride = stride, m_channels = channels;
    AddBytes(m_band.data(), px, size_t(m_full.width()) * size_t(stride));
    if (++m_bandRows == kMostBandRows) Gather();
  }

  // The output column of each pixel of the rows that come out of order,
  // pixel i at x0 + i * dx.
  void StartPass(int count, int x0, int dx) {
    m_columns.resize(size_t(count));
    for (int i = 0; i < count; ++i)
      m_columns[size_t(i)] = uint32_t((x0 + int64_t(i) * dx) * m_out.width() / m_full.width()) * 4;
  }
  // Pixels of a row at picture row y laid out as StartPass said: Stride 3
  // for opaque RGB (each pixel counted in the alpha sum, so that a cell
  // knows how many came), 4 for premultiplied RGBA.
  template <int Stride>
  void PassRow(int64_t y, const uint8_t* px) {
    const int64_t oy = y * m_out.height() / m_full.height();
    Sum* row = m_cells + size_t(oy) * size_t(m_out.width()) * 4;
    for (const uint32_t column : m_columns) {
      Sum* acc = row + column;
      acc[0] = Sum(acc[0] + px[0]), acc[1] = Sum(acc[1] + px[1]), acc[2] = Sum(acc[2] + px[2]);
      acc[3] = Sum(acc[3] + (Stride == 4 ? px[3] : 255));
      px += Stride;
    }
  }

  // The file ended before its last row: what did not come is left
  // transparent (black when the format has no alpha).
  void Cut() {
    m_cut = true;
    if (m_auto && m_format == QImage::Format_RGB32) {
      if (!m_image.isNull()) m_image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
      m_format = QImage::Format_ARGB32_Premultiplied;
    }
  }
  // The end of rows in order: rowsCame of them came (all of them but for a cut).
  void EndRows(int64_t rowsCame) {
    while (m_row < m_out.height() && m_by[size_t(m_row) + 1] <= rowsCame) FlushNext();
    if (m_row < m_out.height() && rowsCame > m_by[size_t(m_row)]) {
      Gather();
      Flush(m_row, m_sums.data(), rowsCame - m_by[size_t(m_row)], false, OutRow(m_row));
      ++m_row;
    }
    while (m_row < m_out.height()) Flush(m_row, m_sums.data(), 0, false, OutRow(m_row)), ++m_row;
  }
  // The end of rows out of order: the reduced picture written over the
  // sums, row after row, and the memory past it given back. The cells of an
  // opaque picture cut short are the average of the pixels that came.
  void EndPasses() {
    const bool covered = m_cut && !m_fileAlpha;
    auto* base = reinterpret_cast<uchar*>(m_cells);
    const size_t rowBytes = size_t(m_out.width()) * 4;
    for (int oy = 0; oy < m_out.height(); ++oy)
      Flush(oy, m_cells + size_t(oy) * size_t(m_out.width()) * 4, RowsOf(oy), covered,
            reinterpret_cast<QRgb*>(base + size_t(oy) * rowBytes));
    m_cells = nullptr;
    m_image = LeadingPicture(std::move(m_held), m_out, m_format);
  }

  // True when the result has transparency.
  bool Alpha() const { return m_format != QImage::Format_RGB32 && (m_fileAlpha || m_cut); }
  QImage Take() { return std::move(m_image); }

private:
  // Rows a band adds before its sums could pass 16 bits.
  static constexpr int kMostBandRows = 65535 / 255;

  // The band's bytes into the sums of their cells, and the band cleared.
  void Gather() {
    if (m_bandRows == 0) return;
    if (m_stride == 3)
      GatherAs<3, 3>();
    else if (m_channels == 3)
      GatherAs<4, 3>();
    else
      GatherAs<4, 4>();
    std::fill_n(m_band.begin(), size_t(m_full.width()) * size_t(m_stride), uint16_t(0));
    m_bandRows = 0;
  }
  template <int Stride, int Channels>
  void GatherAs() {
    Sum* acc = m_sums.data();
    const uint16_t* band = m_band.data();
    const int ow = m_out.width();
    for (int ox = 0; ox < ow; ++ox, acc += 4) {
      Sum s0 = 0, s1 = 0, s2 = 0, s3 = 0;
      const uint16_t* p = band + m_bx[size_t(ox)] * Stride;
      const uint16_t* end = band + m_bx[size_t(ox) + 1] * Stride;
      for (; p < end; p += Stride) {
        s0 += p[0], s1 += p[1], s2 += p[2];
        if constexpr (Channels == 4) s3 += p[3];
      }
      acc[0] += s0, acc[1] += s1, acc[2] += s2, acc[3] += s3;
    }
  }

  int64_t RowsOf(int oy) const { return m_by[size_t(oy) + 1] - m_by[size_t(oy)]; }
  // The output row of rows in order whose rows have all come.
  void FlushNext() {
    Gather();
    Flush(m_row, m_sums.data(), RowsOf(m_row), false, OutRow(m_row));
    ++m_row;
  }
  QRgb* OutRow(int oy) { return reinterpret_cast<QRgb*>(m_image.scanLine(oy)); }

  // Writes output row oy into out from its sums: each cell the average over
  // its width times rows, or over the pixels that came. The one row of sums
  // of rows in order is cleared for the next; the sums of rows out of order
  // are written over (out lies at or before acc, each pixel written after
  // its own cell is read and before any later one of the row).
  void Flush(int oy, Sum* acc, int64_t rows, bool covered, QRgb* out) {
    const bool clear = !m_outOfOrder;
    const QRgb empty = m_format == QImage::Format_RGB32 ? 0xFF000000u : 0u;
    const double* inverses = covered ? nullptr : Inverses(rows);
    for (int ox = 0; ox < m_out.width(); ++ox, acc += 4) {
      double inverse = 0;
      if (inverses) {
        inverse = inverses[ox];
      } else if (acc[3] > 0) {
        inverse = 1.0 / (double(acc[3]) / 255.0);
      }
      QRgb pixel = empty;
      if (inverse > 0) {
        const auto avg = [inverse](Sum s) { return std::min(255u, uint32_t(double(s) * inverse + 0.5)); };
        if (!m_fileAlpha || m_format == QImage::Format_RGB32) {
          // A picture with alpha wanted without it is drawn over black.
          pixel = 0xFF000000u | avg(acc[0]) << 16 | avg(acc[1]) << 8 | avg(acc[2]);
        } else {
          const QRgb premultiplied = avg(acc[3]) << 24 | avg(acc[0]) << 16 | avg(acc[1]) << 8 | avg(acc[2]);
          pixel = m_format == QImage::Format_ARGB32 ? qUnpremultiply(premultiplied) : premultiplied;
        }
      }
      if (clear) acc[0] = acc[1] = acc[2] = acc[3] = 0;
      out[ox] = pixel;
    }
  }

  // 1 / (cell width * rows) for each column (0 for an empty cell), worked
  // out once for each number of rows a cell spans: an output row's cells
  // span one of two at most.
  const double* Inverses(int64_t rows) {
    for (InverseRow& r : m_inverses)
      if (r.rows == rows && !r.of.empty()) return r.of.data();
    InverseRow& r = m_inverses[m_nextInverse];
    m_nextInverse = (m_nextInverse + 1) % m_inverses.size();
    r.rows = rows;
    r.of.resize(size_t(m_out.width()));
    for (int ox = 0; ox < m_out.width(); ++ox) {
      const double count = double((m_bx[size_t(ox) + 1] - m_bx[size_t(ox)]) * rows);
      r.of[size_t(ox)] = count > 0 ? 1.0 / count : 0.0;
    }
    return r.of.data();
  }

  QSize m_full, m_out;
  QImage::Format m_format;
  bool m_auto, m_fileAlpha, m_cut = false, m_outOfOrder = false;
  std::vector<int64_t> m_bx, m_by;
  std::vector<Sum> m_sums;  // rows in order: one output row's cells
  QImage m_held;            // rows out of order: the memory of every cell's sums
  Sum* m_cells = nullptr;   // in it
  std::vector<uint32_t> m_columns;
  std::vector<uint16_t> m_band;  // rows in order: the bytes of an output row's rows added
  int m_bandRows = 0, m_stride = 3, m_channels = 3;
  int m_row = 0;
  QImage m_image;
  struct InverseRow {
    int64_t rows = 0;
    std::vector<double> of;
  };
  std::array<InverseRow, 2> m_inverses;
  size_t m_nextInverse = 0;
};

// ---- PNG, with libpng ----

// What a libpng read keeps across its jumps back on an error: nothing with
// a destructor is made between a jump's setting and the jump.
struct PngRead {
  QIODevice* device = nullptr;
  QDeadlineTimer deadline;
  png_structp png = nullptr;
  png_infop info = nullptr;
  char message[160] = {};
  png_uint_32 width = 0, height = 0;
  bool interlaced = false;
  bool palette = false;   // rows of indices, one byte each, turned into colours here
  bool alpha = false;     // the picture has transparency
  int channels = 0;       // of a row as read: 1 (palette), 3 (RGB) or 4 (RGBA)
  Colours colours{};      // the palette's
  int64_t rowsCame = 0;   // rows in order read
  bool anyRow = false;
  bool late = false;
};

void PngError(png_structp png, png_const_charp message) {
  auto* s = static_cast<PngRead*>(png_get_error_ptr(png));
  std::snprintf(s->message, sizeof s->message, "%s", message ? message : "broken PNG file");
  png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

void PngInput(png_structp png, png_bytep data, size_t length) {
  auto* s = static_cast<PngRead*>(png_get_io_ptr(png));
  size_t got = 0;
  while (got < length) {
    const qint64 n = s->device->read(reinterpret_cast<char*>(data) + got, qint64(length - got));
    if (n <= 0) break;
    got += size_t(n);
  }
  if (got != length) png_error(png, "the PNG file ends early");
}

// The header, and every row asked for as 8-bit RGB or RGBA.
bool PngHead(PngRead* s) {
  if (setjmp(png_jmpbuf(s->png))) return false;
  // Only the chunks that make the picture are read; the others are skipped.
  png_set_keep_unknown_chunks(s->png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_set_compression_buffer_size(s->png, kPngReadBytes);
  png_read_info(s->png, s->info);
  s->width = png_get_image_width(s->png, s->info);
  s->height = png_get_image_height(s->png, s->info);
  s->interlaced = png_get_interlace_type(s->png, s->info) != PNG_INTERLACE_NONE;
  s->palette = png_get_color_type(s->png, s->info) == PNG_COLOR_TYPE_PALETTE;
  if (s->palette) {
    // Indices of fewer bits to a byte each; their colours from a table here.
    png_set_packing(s->png);
    png_colorp entries = nullptr;
    int count = 0;
    if (!png_get_PLTE(s->png, s->info, &entries, &count)) png_error(s->png, "the PNG palette is missing");
    png_bytep trans = nullptr;
    int transCount = 0;
    if (!png_get_tRNS(s->png, s->info, &trans, &transCount, nullptr)) transCount = 0;
    for (int i = 0; i < 256; ++i) {
      uint8_t* e = s->colours.data() + size_t(i) * 4;
      const int a = i < transCount ? trans[i] : 255;
      if (i < count) {
        e[0] = Premultiply(entries[i].red, a), e[1] = Premultiply(entries[i].green, a),
        e[2] = Premultiply(entries[i].blue, a);
      }
      e[3] = uint8_t(a);
      s->alpha = s->alpha || a != 255;
    }
  } else {
    png_set_expand(s->png);    // grey of fewer bits to 8 bits, transparency to alpha
    png_set_strip_16(s->png);  // 16 bits a channel cut to 8 as each row is read
    png_set_gray_to_rgb(s->png);
  }
  png_read_update_info(s->png, s->info);
  s->channels = png_get_channels(s->png, s->info);
  if (!s->palette) s->alpha = s->channels == 4;
  if ((s->palette ? s->channels != 1 : s->channels != 3 && s->channels != 4) ||
      png_get_bit_depth(s->png, s->info) != 8 ||
      png_get_rowbytes(s->png, s->info) != size_t(s->width) * size_t(s->channels))
    png_error(s->png, "a PNG row layout this reader does not take");
  return true;
}

// Every row into the reducer: the rows in order, or each interlace pass's
// own rows (libpng is not asked to put them in place) where their pixels
// stand. False when the file fails or the deadline passes.
template <typename Sum>
bool PngRows(PngRead* s, Reducer<Sum>* reducer, uint8_t* row, uint8_t* colours) {
  if (setjmp(png_jmpbuf(s->png))) return false;
  const bool rgba = s->channels == 4;
  if (!s->interlaced) {
    for (png_uint_32 y = 0; y < s->height; ++y) {
      if (y % kRowsBetweenLooks == 0 && DecodeOverdue(s->deadline)) {
        s->late = true;
        return false;
      }
      png_read_row(s->png, row, nullptr);
      if (s->palette) {
        Lookup(row, int(s->width), s->colours, colours);
        reducer->Row(y, colours, 4, s->alpha ? 4 : 3);
      } else {
        if (rgba) PremultiplyRow(row, s->width);
        reducer->Row(y, row, s->channels, s->channels);
      }
      s->rowsCame = int64_t(y) + 1;
    }
    return true;
  }
  for (int pass = 0; pass < 7; ++pass) {
    const png_uint_32 cols = PNG_PASS_COLS(s->width, pass), rows = PNG_PASS_ROWS(s->height, pass);
    if (cols == 0 || rows == 0) continue;  // libpng leaves an empty pass out
    reducer->StartPass(int(cols), int(PNG_PASS_START_COL(pass)), 1 << PNG_PASS_COL_SHIFT(pass));
    for (png_uint_32 r = 0; r < rows; ++r) {
      if (r % kRowsBetweenLooks == 0 && DecodeOverdue(s->deadline)) {
        s->late = true;
        return false;
      }
      png_read_row(s->png, row, nullptr);
      const int64_t y = int64_t(PNG_PASS_START_ROW(pass)) + (int64_t(r) << PNG_PASS_ROW_SHIFT(pass));
      if (s->palette) {
        Lookup(row, int(cols), s->colours, colours);
        reducer->template PassRow<4>(y, colours);
      } else if (rgba) {
        PremultiplyRow(row, cols);
        reducer->template PassRow<4>(y, row);
      } else {
        reducer->template PassRow<3>(y, row);
      }
      s->anyRow = true;
    }
  }
  return true;
}

// What follows the last row, read as a reader of the whole picture reads
// it: the rest of the image data and every chunk up to IEND, each one's CRC
// checked. A file that ends or breaks there holds every row, yet that reader
// refuses it: it is cut, whatever size it is read at. False when the file
// fails there.
bool PngEnd(PngRead* s) {
  if (setjmp(png_jmpbuf(s->png))) return false;
  png_read_end(s->png, nullptr);
  return true;
}

template <typename Sum>
QImage ReducePng(PngRead& s, QSize reduced, QImage::Format want, bool* alpha, QString* error) {
  Reducer<Sum> reducer(QSize(int(s.width), int(s.height)), reduced, s.alpha, want);
  std::vector<uint8_t> row, colours;
  try {
    row.resize(size_t(s.width) * size_t(s.channels));
    if (s.palette) colours.resize(size_t(s.width) * 4);
  } catch (const std::bad_alloc&) {
    return Failed(error, QStringLiteral("not enough memory"));
  }
  if (!reducer.Start(s.interlaced)) return Failed(error, QStringLiteral("not enough memory"));
  if (!PngRows(&s, &reducer, row.data(), colours.data())) {
    if (s.late || DecodeOverdue(s.deadline)) return Failed(error, DecodeOverdueReason());
    if (s.interlaced ? !s.anyRow : s.rowsCame == 0) return Failed(error, QString::fromUtf8(s.message));
    Failed(error, QString::fromUtf8(s.message));
    reducer.Cut();
  } else if (!PngEnd(&s)) {
    Failed(error, QStringLiteral("after its last row: %1").arg(QString::fromUtf8(s.message)));
  }
  if (s.interlaced) {
    reducer.EndPasses();
  } else {
    reducer.EndRows(s.rowsCame);
  }
  if (alpha) *alpha = reducer.Alpha();
  return reducer.Take();
}

QImage ReadPng(QIODevice* device, QSize reduced, QImage::Format want, QDeadlineTimer deadline, bool* alpha,
               QString* error) {
  PngRead s;
  s.device = device;
  s.deadline = deadline;
  s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, PngError, PngWarning);
  if (!s.png) return Failed(error, QStringLiteral("not enough memory"));
  s.info = png_create_info_struct(s.png);
  struct Release {
    PngRead& s;
    ~Release() { png_destroy_read_struct(&s.png, s.info ? &s.info : nullptr, nullptr); }
  } release{s};
  if (!s.info) return Failed(error, QStringLiteral("not enough memory"));
  png_set_read_fn(s.png, &s, PngInput);
  if (!PngHead(&s)) {
    if (DecodeOverdue(deadline)) return Failed(error, DecodeOverdueReason());
    return Failed(error, QString::fromUtf8(s.message));
  }
  const QSize full(int(s.width), int(s.height));
  if (reduced.isEmpty() || reduced.width() > full.width() || reduced.height() > full.height())
    return Failed(error, QStringLiteral("a reduced size larger than the picture"));
  switch (SumBytes(full, reduced, s.interlaced)) {
    case 2: return ReducePng<uint16_t>(s, reduced, want, alpha, error);
    case 4: return ReducePng<uint32_t>(s, reduced, want, alpha, error);
    default: return ReducePng<uint64_t>(s, reduced, want, alpha, error);
  }
}

// ---- GIF, with giflib ----

// The device read a piece at a time for giflib, which asks for a byte or a
// block of at most 255 at once.
struct GifSource {
  QIODevice* device = nullptr;
  std::array<char, kGifReadBytes> buffer{};
  int at = 0, length = 0;
};

int GifInput(GifFileType* gif, GifByteType* to, int n) {
  auto* s = static_cast<GifSource*>(gif->UserData);
  int done = 0;
  while (done < n) {
    if (s->at == s->length) {
      const qint64 got = s->device->read(s->buffer.data(), qint64(s->buffer.size()));
      if (got <= 0) break;
      s->at = 0;
      s->length = int(got);
    }
    const int k = std::min(n - done, s->length - s->at);
    std::memcpy(to + done, s->buffer.data() + s->at, size_t(k));
    s->at += k;
    done += k;
  }
  return done;
}

QString GifReason(int code) {
  const char* text = GifErrorString(code);
  return text ? QString::fromUtf8(text) : QStringLiteral("broken GIF file");
}

template <typename Sum>
QImage ReduceGif(GifFileType* gif, QSize reduced, QImage::Format want, QDeadlineTimer deadline, int transparent,
                 bool* alpha, QString* error) {
  const GifImageDesc& d = gif->Image;
  const int screenW = gif->SWidth, screenH = gif->SHeight;
  const int w = d.Width, h = d.Height;
  // The colour of each index as premultiplied RGBA: opaque black for an
  // index beyond the table, grey levels for a file without any table.
  Colours table{};
  const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
  for (int i = 0; i < 256; ++i) {
    uint8_t* e = table.data() + size_t(i) * 4;
    if (!map) {
      e[0] = e[1] = e[2] = uint8_t(i);
    } else if (i < map->ColorCount) {
      e[0] = map->Colors[i].Red, e[1] = map->Colors[i].Green, e[2] = map->Colors[i].Blue;
    }
    e[3] = 255;
  }
  if (transparent >= 0 && transparent < 256) std::memset(table.data() + size_t(transparent) * 4, 0, 4);
  const bool covers = d.Left == 0 && d.Top == 0 && w >= screenW && h >= screenH;
  const bool hasAlpha = transparent >= 0 || !covers;
  // The part of each line on the screen.
  const int visible = std::clamp(screenW - d.Left, 0, w);
  Reducer<Sum> reducer(QSize(screenW, screenH), reduced, hasAlpha, want);
  std::vector<GifPixelType> line;
  std::vector<uint8_t> rgba;
  try {
    line.resize(size_t(w));
    // Rows in order are given whole (transparent beside the picture);
    // interlaced ones only where the picture stands.
    rgba.assign(size_t(d.Interlace ? std::max(visible, 1) : screenW) * 4, 0);
  } catch (const std::bad_alloc&) {
    return Failed(error, QStringLiteral("not enough memory"));
  }
  if (!reducer.Start(d.Interlace)) return Failed(error, QStringLiteral("not enough memory"));
  if (d.Interlace) reducer.StartPass(std::max(visible, 1), std::min(d.Left, screenW - 1), 1);
  // Interlaced lines come in four passes: every 8th from 0, every 8th from
  // 4, every 4th from 2, every 2nd from 1.
  static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
  int pass = 0, fy = 0;
  int64_t rowsCame = 0;
  bool anyRow = false, cut = false;
  for (int i = 0; i < h; ++i) {
    if (i % kRowsBetweenLooks == 0 && DecodeOverdue(deadline))
      return Failed(error, DecodeOverdueReason());
    if (DGifGetLine(gif, line.data(), w) == GIF_ERROR) {
      if (DecodeOverdue(deadline)) return Failed(error, DecodeOverdueReason());
      Failed(error, GifReason(gif->Error));
      cut = true;
      break;
    }
    const int64_t y = int64_t(d.Top) + fy;
    if (y >= screenH) {
      if (!d.Interlace) break;  // the rest of the picture is below the screen too
    } else if (visible > 0) {
      uint8_t* to = d.Interlace ? rgba.data() : rgba.data() + size_t(d.Left) * 4;
      Lookup(line.data(), visible, table, to);
      if (d.Interlace) {
        reducer.template PassRow<4>(y, rgba.data());
      } else {
        reducer.Row(y, rgba.data(), 4, 4);
        rowsCame = y + 1;
      }
      anyRow = true;
    }
    if (d.Interlace) {
      fy += kStep[pass];
      while (fy >= h && pass < 3) fy = kStart[++pass];
    } else {
      ++fy;
    }
  }
  if (cut) {
    if (!anyRow) return {};
    reducer.Cut();
  }
  if (d.Interlace) {
    reducer.EndPasses();
  } else {
    reducer.EndRows(cut ? rowsCame : screenH);
  }
  if (alpha) *alpha = reducer.Alpha();
  return reducer.Take();
}

QImage ReadGif(QIODevice* device, QSize reduced, QImage::Format want, QDeadlineTimer deadline, bool* alpha,
               QString* error) {
  auto source = std::make_unique<GifSource>();
  source->device = device;
  int code = 0;
  GifFileType* gif = DGifOpen(source.get(), GifInput, &code);
  if (!gif) return Failed(error, GifReason(code));
  struct Close {
    GifFileType* gif;
    ~Close() {
      int ignored = 0;
      DGifCloseFile(gif, &ignored);
    }
  } close{gif};
  const QSize screen(gif->SWidth, gif->SHeight);
  if (screen.isEmpty()) return Failed(error, QStringLiteral("the GIF header is broken"));
  if (reduced.isEmpty() || reduced.width() > screen.width() || reduced.height() > screen.height())
    return Failed(error, QStringLiteral("a reduced size larger than the picture"));
  // The blocks before the first picture: extensions are skipped but for the
  // transparent colour of the picture's control block.
  int transparent = -1;
  for (;;) {
    if (DecodeOverdue(deadline)) return Failed(error, DecodeOverdueReason());
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return Failed(error, GifReason(gif->Error));
    if (type == IMAGE_DESC_RECORD_TYPE) break;
    if (type != EXTENSION_RECORD_TYPE) return Failed(error, QStringLiteral("the GIF file holds no picture"));
    int label = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &label, &block) == GIF_ERROR) return Failed(error, GifReason(gif->Error));
    if (label == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) transparent = (block[1] & 1) ? block[4] : -1;
    while (block)
      if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return Failed(error, GifReason(gif->Error));
  }
  if (DGifGetImageDesc(gif) == GIF_ERROR) return Failed(error, GifReason(gif->Error));
  const GifImageDesc& d = gif->Image;
  if (d.Width <= 0 || d.Height <= 0) return Failed(error, QStringLiteral("the GIF picture is empty"));
  // A picture far beyond its screen would be decoded for nothing.
  if (qint64(d.Width) * d.Height > 4 * qint64(screen.width()) * screen.height())
    return Failed(error, QStringLiteral("the GIF picture is far larger than its screen"));
  switch (SumBytes(screen, reduced, d.Interlace)) {
    case 2: return ReduceGif<uint16_t>(gif, reduced, want, deadline, transparent, alpha, error);
    case 4: return ReduceGif<uint32_t>(gif, reduced, want, deadline, transparent, alpha, error);
    default: return ReduceGif<uint64_t>(gif, reduced, want, deadline, transparent, alpha, error);
  }
}

}  // namespace

ReducedFacts ReadReducedFacts(QIODevice* device) {
  ReducedFacts facts;
  if (!device) return facts;
  const qint64 at = device->pos();
  if (!device->seek(0)) return facts;
  QByteArray head = device->read(33);
  const auto* b = reinterpret_cast<const uint8_t*>(head.constData());
  if (head.size() == 33 && std::memcmp(b, kPngSignature, 8) == 0) {
    if (std::memcmp(b + 12, "IHDR", 4) != 0 || Be32(b + 8) != 13 || !ParsePngHeader(b + 16, &facts))
      facts = ReducedFacts();
  } else if (head.startsWith("GIF8")) {
    head += device->read(kGifFactsBytes - head.size());
    if (!ParseGifHead(head, &facts)) facts = ReducedFacts();
  }
  device->seek(at);
  return facts;
}

qint64 ReducedReadBytes(const ReducedFacts& facts, QSize reduced) {
  if (facts.size.isEmpty() || reduced.isEmpty()) return 0;
  const qint64 w = facts.size.width(), ow = reduced.width(), oh = reduced.height();
  const qint64 sum = SumBytes(facts.size, reduced, facts.interlaced);
  // Rows out of order: the sums of every cell, the reduced picture made in
  // them; rows in order: the picture and one row of sums.
  const qint64 cells = facts.interlaced ? ow * oh * 4 * sum : ow * oh * 4 + ow * 4 * sum;
  const qint64 sums = cells + (ow + oh + 2) * 8 + ow * 8 * 2;
  const qint64 columns = facts.interlaced ? w * 4 : w * 4 * 2;  // columns or band
  // PNG: libpng's row and the one above it (at most 8 bytes a pixel as it
  // works), and the row as read; GIF: a line of indices (a picture may be
  // wider than its screen) and its colours.
  const qint64 rows = facts.kind == ReducedFacts::Kind::Png
                          ? 2 * ((w * std::max(facts.rowBits, 32) + 7) / 8 + 64) + w * 4
                          : 65536 + w * 4;
  return sums + columns + rows + kDecoderBytes;
}

QImage ReadReduced(QIODevice* device, QSize reduced, QImage::Format want, QDeadlineTimer deadline, bool* alpha,
                   QString* error) {
  if (error) error->clear();
  if (alpha) *alpha = false;
  if (want != QImage::Format_Invalid && want != QImage::Format_RGB32 && want != QImage::Format_ARGB32 &&
      want != QImage::Format_ARGB32_Premultiplied)
    want = QImage::Format_Invalid;
  if (!device || !device->seek(0)) return Failed(error, QStringLiteral("the picture file cannot be read"));
  const QByteArray magic = device->peek(8);
  if (magic.size() == 8 && std::memcmp(magic.constData(), kPngSignature, 8) == 0)
    return ReadPng(device, reduced, want, deadline, alpha, error);
  if (magic.startsWith("GIF87a") || magic.startsWith("GIF89a"))
    return ReadGif(device, reduced, want, deadline, alpha, error);
  return Failed(error, QStringLiteral("neither a PNG nor a GIF file"));
}

}  // namespace ac

// The sum a zlib stream carries over its inflated bytes (Adler-32) is
// checked by every PNG read in the process, ours and Qt's: a file whose
// chunks are whole but whose data's own sum is wrong is refused alike at
// every size. zlib reckons it without vector instructions; on a picture
// whose data inflate quickly (flat colours, gradients) that costs more
// than the inflate itself. zlib's inflate calls it through the procedure
// linkage table, so this definition stands in for zlib's in the whole
// process and libdeflate's (vectorized) reckons the same sum. It lives here
// because every program that reads pictures links this reader.
extern "C" __attribute__((visibility("default"))) unsigned long adler32(unsigned long adler,
                                                                         const unsigned char* buf,
                                                                         unsigned int len) {
  return libdeflate_adler32(uint32_t(adler), buf, len);
}
