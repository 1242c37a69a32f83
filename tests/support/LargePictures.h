#pragma once
// Large PNG and GIF pictures in small files, made in the tests: four flat
// quarters (top left, top right, bottom left, bottom right), compressed as
// they are made, so that a picture of 8000 x 8000 takes a few dozen
// kilobytes (a GIF) to a few hundred (a 16-bit PNG) and no more than a row
// of it is held at once. Needs zlib.
#include "tests/support/HostilePictures.h"

#include <QByteArray>
#include <QColor>
#include <QImage>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>
#include <zlib.h>

namespace ac::test {

// The colours of the quarters.
inline const std::array<QColor, 4>& QuarterColours() {
  static const std::array<QColor, 4> colours = {QColor(220, 40, 30), QColor(30, 180, 60), QColor(40, 60, 210),
                                                QColor(230, 210, 40)};
  return colours;
}

inline int QuarterOf(int x, int y, int w, int h) { return (x >= w / 2 ? 1 : 0) + (y >= h / 2 ? 2 : 0); }

struct QuarterPngShape {
  int width = 0, height = 0;
  int depth = 8;        // 8 or 16 bits a channel (8 for a palette)
  int colourType = 2;   // 0 grey, 2 RGB, 3 palette, 6 RGBA
  bool interlaced = false;
};

// A PNG of four flat quarters, Adam7 interlaced when asked. Grey pictures
// take each quarter's green as their level; RGBA ones are half transparent.
inline QByteArray QuarterPng(const QuarterPngShape& s) {
  const int channels = s.colourType == 0 || s.colourType == 3 ? 1 : s.colourType == 2 ? 3 : 4;
  const int bytes = s.colourType == 3 ? 1 : channels * s.depth / 8;
  z_stream z{};
  deflateInit(&z, 6);
  QByteArray idat;
  std::vector<uint8_t> out(1 << 16);
  auto compress = [&](const std::vector<uint8_t>& row, int flush) {
    z.next_in = const_cast<uint8_t*>(row.data());
    z.avail_in = uInt(row.size());
    do {
      z.next_out = out.data();
      z.avail_out = uInt(out.size());
      deflate(&z, flush);
      idat.append(reinterpret_cast<const char*>(out.data()), qsizetype(out.size() - z.avail_out));
    } while (z.avail_out == 0);
  };
  auto pixel = [&](uint8_t* at, int q) {
    if (s.colourType == 3) {
      at[0] = uint8_t(q);
      return;
    }
    const QColor& c = QuarterColours()[size_t(q)];
    const int values[4] = {c.red(), c.green(), c.blue(), 128};
    const int* v = s.colourType == 0 ? &values[1] : values;
    for (int k = 0; k < channels; ++k) {
      for (int b = 0; b < s.depth / 8; ++b) at[k * s.depth / 8 + b] = uint8_t(v[k]);
    }
  };
  // The passes' first column and row and their steps; one pass of every
  // pixel without interlace.
  static constexpr int kAdam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  static constexpr int kPlain[1][4] = {{0, 0, 1, 1}};
  const int (*passes)[4] = s.interlaced ? kAdam7 : kPlain;
  const int passCount = s.interlaced ? 7 : 1;
  std::vector<uint8_t> halves[2];  // a pass's row in the top half and in the bottom half
  for (int p = 0; p < passCount; ++p) {
    const int x0 = passes[p][0], y0 = passes[p][1], dx = passes[p][2], dy = passes[p][3];
    const int cols = (s.width - x0 + dx - 1) / dx, rows = (s.height - y0 + dy - 1) / dy;
    if (cols <= 0 || rows <= 0) continue;
    for (int half = 0; half < 2; ++half) {
      halves[half].assign(size_t(1 + cols * bytes), 0);
      for (int c = 0; c < cols; ++c)
        pixel(&halves[half][size_t(1 + c * bytes)], QuarterOf(x0 + c * dx, half ? s.height - 1 : 0, s.width, s.height));
    }
    for (int r = 0; r < rows; ++r) compress(halves[y0 + r * dy >= s.height / 2 ? 1 : 0], Z_NO_FLUSH);
  }
  compress({}, Z_FINISH);
  deflateEnd(&z);
  QByteArray ihdr = Be32(uint32_t(s.width)) + Be32(uint32_t(s.height));
  ihdr += char(s.depth);
  ihdr += char(s.colourType);
  ihdr += QByteArray("\x00\x00", 2);
  ihdr += char(s.interlaced ? 1 : 0);
  QByteArray plte;
  for (const QColor& c : QuarterColours()) plte += char(c.red()), plte += char(c.green()), plte += char(c.blue());
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr) +
         (s.colourType == 3 ? PngChunk("PLTE", plte) : QByteArray()) + PngChunk("IDAT", idat) + PngChunk("IEND", {});
}

// A GIF of w x h pixels of the four colours of QuarterColours (colourAt(x,
// y) gives a pixel's), its lines interlaced when asked; LZW compressed with
// the whole 12-bit table, as an encoder does.
inline QByteArray FourColourGif(int w, int h, bool interlaced, const std::function<int(int, int)>& colourAt) {
  QByteArray g("GIF89a", 6);
  auto le16 = [&g](int v) {
    g += char(v & 0xFF);
    g += char((v >> 8) & 0xFF);
  };
  le16(w), le16(h);
  g += char(0x81), g += char(0), g += char(0);  // a table of four colours
  for (const QColor& c : QuarterColours()) g += char(c.red()), g += char(c.green()), g += char(c.blue());
  g += char(0x2C);
  le16(0), le16(0), le16(w), le16(h);
  g += char(interlaced ? 0x40 : 0);
  constexpr int kMin = 2, kClear = 1 << kMin, kEnd = kClear + 1;
  g += char(kMin);
  QByteArray data;
  uint32_t bits = 0;
  int count = 0;
  auto put = [&](int code, int next) {
    int width = kMin + 1;
    while ((1 << width) <= next - 1 && width < 12) ++width;
    bits |= uint32_t(code) << count;
    count += width;
    while (count >= 8) {
      data += char(bits & 0xFF);
      bits >>= 8;
      count -= 8;
    }
  };
  std::vector<uint16_t> table(size_t(4096) * 4, 0);
  int next = kClear + 2;
  put(kClear, next);
  int prefix = -1;
  static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
  const int passCount = interlaced ? 4 : 1;
  for (int p = 0; p < passCount; ++p) {
    for (int y = interlaced ? kStart[p] : 0; y < h; y += interlaced ? kStep[p] : 1) {
      for (int x = 0; x < w; ++x) {
        const int c = colourAt(x, y);
        if (prefix < 0) {
          prefix = c;
          continue;
        }
        const uint16_t known = table[size_t(prefix) * 4 + size_t(c)];
        if (known) {
          prefix = known;
          continue;
        }
        put(prefix, next);
        if (next < 4096) {
          table[size_t(prefix) * 4 + size_t(c)] = uint16_t(next++);
        } else {
          put(kClear, next);
          std::fill(table.begin(), table.end(), 0);
          next = kClear + 2;
        }
        prefix = c;
      }
    }
  }
  put(prefix, next);
  put(kEnd, next + 1);
  if (count > 0) data += char(bits & 0xFF);
  for (qsizetype at = 0; at < data.size(); at += 255) {
    const QByteArray block = data.mid(at, 255);
    g += char(block.size());
    g += block;
  }
  g += char(0);
  g += char(0x3B);
  return g;
}

// A GIF of four flat quarters of w x h pixels, its lines interlaced when asked.
inline QByteArray QuarterGif(int w, int h, bool interlaced = false) {
  return FourColourGif(w, h, interlaced, [w, h](int x, int y) { return QuarterOf(x, y, w, h); });
}

// An 8-bit PNG of a picture of any size (RGBA when it has an alpha channel,
// else RGB), its rows Adam7 interlaced when asked.
inline QByteArray PngOf(const QImage& picture, bool interlaced) {
  const bool alpha = picture.hasAlphaChannel();
  const QImage image = picture.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
  const int channels = alpha ? 4 : 3;
  static constexpr int kAdam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  static constexpr int kPlain[1][4] = {{0, 0, 1, 1}};
  const int (*passes)[4] = interlaced ? kAdam7 : kPlain;
  QByteArray raw;
  for (int p = 0; p < (interlaced ? 7 : 1); ++p) {
    const int x0 = passes[p][0], y0 = passes[p][1], dx = passes[p][2], dy = passes[p][3];
    if (x0 >= image.width() || y0 >= image.height()) continue;  // an empty pass is left out
    for (int y = y0; y < image.height(); y += dy) {
      raw += char(0);
      const uchar* row = image.constScanLine(y);
      for (int x = x0; x < image.width(); x += dx) raw.append(reinterpret_cast<const char*>(row + x * channels), channels);
    }
  }
  QByteArray ihdr = Be32(uint32_t(image.width())) + Be32(uint32_t(image.height()));
  ihdr += char(8);
  ihdr += char(alpha ? 6 : 2);
  ihdr += QByteArray("\x00\x00", 2);
  ihdr += char(interlaced ? 1 : 0);
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr) + PngChunk("IDAT", qCompress(raw, 6).mid(4)) +
         PngChunk("IEND", {});
}

}  // namespace ac::test
