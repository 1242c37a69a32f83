#pragma once
// Small picture files made in the tests: files declaring pictures far larger
// than they hold, and large one-bit PNG pictures that take a few kilobytes.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QColor>
#include <QtEndian>

#include <algorithm>
#include <cstdint>

namespace ac::test {

inline uint32_t Crc32(const QByteArray& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    crc ^= uint8_t(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

inline QByteArray Be32(uint32_t v) {
  QByteArray out(4, Qt::Uninitialized);
  qToBigEndian(v, out.data());
  return out;
}

inline QByteArray PngChunk(const char* type, const QByteArray& body) {
  const QByteArray typed = QByteArray(type, 4) + body;
  return Be32(uint32_t(body.size())) + typed + Be32(Crc32(typed));
}

// A PNG of w x h pixels all of colour: one bit a pixel from a palette, or
// 8-bit RGB (rgb), optionally Adam7 interlaced; rows is the number of rows
// actually stored (all when -1), so that a file may declare more than it holds.
inline QByteArray FlatPng(int w, int h, QColor colour, bool rgb = false, bool interlaced = false, int rows = -1) {
  QByteArray ihdr = Be32(uint32_t(w)) + Be32(uint32_t(h));
  ihdr += rgb ? QByteArray("\x08\x02\x00\x00", 4) : QByteArray("\x01\x03\x00\x00", 4);
  ihdr += char(interlaced ? 1 : 0);
  const QByteArray plte = QByteArray("\0\0\0", 3) + char(colour.red()) + char(colour.green()) + char(colour.blue());
  QByteArray raw;
  auto addRows = [&](int pw, int ph) {
    if (pw <= 0 || ph <= 0) return;
    QByteArray row;
    if (rgb) {
      row.reserve(1 + 3 * pw);
      row += char(0);
      for (int x = 0; x < pw; ++x) row += char(colour.red()), row += char(colour.green()), row += char(colour.blue());
    } else {
      row = QByteArray(1 + (pw + 7) / 8, char(0xFF));
      row[0] = 0;
    }
    for (int y = 0; y < ph; ++y) raw += row;
  };
  if (interlaced) {
    const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                              {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    for (const auto& p : passes) addRows((w - p[0] + p[2] - 1) / p[2], (h - p[1] + p[3] - 1) / p[3]);
  } else {
    addRows(w, rows < 0 ? h : rows);
  }
  const QByteArray idat = qCompress(raw, 9).mid(4);  // the zlib stream without Qt's length
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr) + (rgb ? QByteArray() : PngChunk("PLTE", plte)) +
         PngChunk("IDAT", idat) + PngChunk("IEND", {});
}

// A whole 400 x 300 RGB PNG (about 360 KB, rows of noise) with a tEXt chunk
// before its picture data whose length field says `declared` bytes (the
// chunk holds 13), and nothing else wrong; or, with empties, that many empty
// gAMA chunks in its place, each of which its decoder warns about.
inline QByteArray PngWithChunks(uint32_t declared, int empties = 0) {
  QByteArray raw;
  raw.reserve(300 * (1 + 400 * 3));
  uint32_t seed = 1;
  for (int y = 0; y < 300; ++y) {
    raw += char(0);
    for (int x = 0; x < 400 * 3; ++x) {
      seed = seed * 1664525u + 1013904223u;
      raw += char(seed >> 24);
    }
  }
  const QByteArray idat = qCompress(raw, 9).mid(4);
  const QByteArray ihdr = Be32(400) + Be32(300) + QByteArray("\x08\x02\x00\x00\x00", 5);
  QByteArray extra;
  if (empties > 0) {
    const QByteArray empty = PngChunk("gAMA", {});
    extra.reserve(qsizetype(empties) * empty.size());
    for (int i = 0; i < empties; ++i) extra += empty;
  } else {
    const QByteArray text("Comment\0made in a test", 22);
    extra = Be32(declared) + QByteArray("tEXt") + text + Be32(Crc32(QByteArray("tEXt") + text));
  }
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr) + extra + PngChunk("IDAT", idat) +
         PngChunk("IEND", {});
}
// The PNG above whose tEXt chunk claims 2 GB.
inline QByteArray LyingChunkPng() { return PngWithChunks(0x7FFFFFFFu); }

// A 35-byte GIF declaring a picture of w x h pixels that holds one pixel.
inline QByteArray TinyGif(int w, int h) {
  QByteArray g("GIF89a", 6);
  auto le16 = [&g](int v) { g += char(v & 0xFF); g += char((v >> 8) & 0xFF); };
  le16(w), le16(h);
  g += QByteArray("\x80\x00\x00", 3);              // two-colour table
  g += QByteArray("\x00\x00\x00\xFF\xFF\xFF", 6);
  g += char(0x2C);
  le16(0), le16(0), le16(w), le16(h);
  g += char(0);
  g += QByteArray("\x02\x02\x44\x01\x00", 5);      // LZW: clear, one pixel, end
  g += char(0x3B);
  return g;
}

// A 24-bit BMP header declaring w x h pixels, and no pixels.
inline QByteArray BmpHeaderOnly(int w, int h) {
  QByteArray b("BM", 2);
  auto le32 = [&b](uint32_t v) { for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF); };
  auto le16 = [&b](uint16_t v) { b += char(v & 0xFF); b += char(v >> 8); };
  le32(54 + uint32_t(w) * 3 * uint32_t(h)), le32(0), le32(54);
  le32(40), le32(uint32_t(w)), le32(uint32_t(h)), le16(1), le16(24), le32(0), le32(0), le32(2835), le32(2835), le32(0),
      le32(0);
  return b;
}

// A picture as its file in format ("PNG", "BMP", ...) holds it.
inline QByteArray Encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// A GIF of two colours whose logical screen is w x h pixels, holding one
// frame of a single pixel: a few dozen bytes that a reader decodes into a
// picture of the whole screen; with padding, a comment of that many bytes
// before the frame.
inline QByteArray ScreenGif(int w, int h, int padding = 0) {
  QByteArray gif("GIF89a");
  for (const int v : {w, h}) gif += char(v & 0xFF), gif += char(v >> 8);
  gif += QByteArray("\x80\x00\x00", 3);                    // a colour table of two, no background
  gif += QByteArray("\xFF\xFF\xFF\x00\x00\x00", 6);
  if (padding > 0) {
    gif += QByteArray("\x21\xFE", 2);
    for (int left = padding; left > 0; left -= 255) {
      const int n = std::min(left, 255);
      gif += char(n);
      gif += QByteArray(n, 'c');
    }
    gif += char(0);
  }
  gif += QByteArray("\x2C\0\0\0\0\x01\0\x01\0\0", 10);  // a frame of 1 x 1 at the top left
  gif += QByteArray("\x02\x02\x44\x01\x00", 5);            // its codes: clear, colour 0, end
  gif += ';';
  return gif;
}

}  // namespace ac::test
