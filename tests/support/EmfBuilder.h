#pragma once
// A small writer of metafile records byte by byte, for tests, benchmarks and
// fuzz inputs: well-formed pictures and deliberately broken ones alike.
// Header only, so that bench/ and fuzz/ programs can use it too.
#include <QByteArray>
#include <QColor>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace ac::test {

// Little-endian field appender.
class Fields {
public:
  Fields& i(int32_t v) { return raw(&v, 4); }
  Fields& u(uint32_t v) { return raw(&v, 4); }
  Fields& h(uint16_t v) { return raw(&v, 2); }
  Fields& b(uint8_t v) { return raw(&v, 1); }
  Fields& f(float v) { return raw(&v, 4); }
  Fields& ints(std::initializer_list<int32_t> vs) {
    for (int32_t v : vs) i(v);
    return *this;
  }
  Fields& rgb(uint8_t r, uint8_t g, uint8_t bl) { return b(r).b(g).b(bl).b(0); }
  Fields& identity() { return f(1).f(0).f(0).f(1).f(0).f(0); }
  Fields& bytes(const QByteArray& a) {
    m_data += a;
    return *this;
  }
  Fields& pad4() {
    while (m_data.size() % 4) m_data.append('\0');
    return *this;
  }
  const QByteArray& data() const { return m_data; }
  int size() const { return int(m_data.size()); }

private:
  Fields& raw(const void* p, int n) {
    m_data.append(static_cast<const char*>(p), n);
    return *this;
  }
  QByteArray m_data;
};

// A 24-bit bottom-up DIB: BITMAPINFOHEADER and bits; colours row by row from the top.
inline QByteArray DibInfo24(int w, int h) {
  Fields f;
  f.u(40).i(w).i(h).h(1).h(24).u(0).u(0).i(0).i(0).u(0).u(0);
  return f.data();
}
inline QByteArray DibBits24(int w, int h, const QColor* topDown) {
  QByteArray bits;
  const int stride = ((w * 24 + 31) / 32) * 4;
  for (int y = h - 1; y >= 0; --y) {
    QByteArray row(stride, '\0');
    for (int x = 0; x < w; ++x) {
      const QColor& c = topDown[y * w + x];
      row[3 * x] = char(c.blue()), row[3 * x + 1] = char(c.green()), row[3 * x + 2] = char(c.red());
    }
    bits += row;
  }
  return bits;
}

// A metafile whose reference device has 10 pixels per millimetre, with a
// frame of w x h pixels: logical units are frame pixels in MM_TEXT.
class EmfBuilder {
public:
  explicit EmfBuilder(int w = 100, int h = 100) {
    Fields f;
    f.u(1).u(108);                           // EMR_HEADER, size
    f.ints({0, 0, w - 1, h - 1});            // bounds (pixels)
    f.ints({0, 0, w * 10, h * 10});          // frame (0.01 mm)
    f.u(0x464D4520).u(0x10000).u(0).u(0);    // signature, version, bytes, records (patched)
    f.h(64).h(0).u(0).u(0).u(0);             // handles, reserved, description, palette entries
    f.ints({1000, 1000, 100, 100});          // device pixels, millimetres
    f.u(0).u(0).u(0).ints({100000, 100000}); // pixel format, OpenGL, micrometres
    m_data = f.data();
    m_records = 1;
  }
  // A record: type, then the fields (size computed).
  EmfBuilder& rec(uint32_t type, const Fields& body = Fields()) {
    Fields f;
    f.u(type).u(uint32_t(8 + body.size())).bytes(body.data());
    m_data += f.data();
    ++m_records;
    return *this;
  }
  EmfBuilder& rec(uint32_t type, std::initializer_list<int32_t> words) {
    Fields f;
    f.ints(words);
    return rec(type, f);
  }
  // A record with a size field of one's own choosing (for broken files).
  EmfBuilder& rawRecord(uint32_t type, uint32_t size, const QByteArray& body) {
    Fields f;
    f.u(type).u(size).bytes(body);
    m_data += f.data();
    ++m_records;
    return *this;
  }
  // Common records.
  EmfBuilder& solidBrush(uint32_t index, uint8_t r, uint8_t g, uint8_t b) {
    return rec(39, Fields().u(index).u(0).rgb(r, g, b).u(0)).rec(37, {int32_t(index)});
  }
  EmfBuilder& pen(uint32_t index, uint32_t style, int width, uint8_t r, uint8_t g, uint8_t b) {
    return rec(38, Fields().u(index).u(style).i(width).i(0).rgb(r, g, b)).rec(37, {int32_t(index)});
  }
  EmfBuilder& nullPen() { return rec(37, {int32_t(0x80000008)}); }
  EmfBuilder& rect(int l, int t, int r, int b) { return rec(43, {l, t, r, b}); }
  // A 24-bit bitmap record (EMR_STRETCHDIBITS) drawing w x h pixels into dst.
  EmfBuilder& stretchDib(int x, int y, int dw, int dh, int w, int h, const QColor* topDown,
                         uint32_t rop = 0x00CC0020) {
    return stretchBits(x, y, dw, dh, w, h, DibInfo24(w, h), DibBits24(w, h, topDown), rop);
  }
  // A bitmap record (EMR_STRETCHDIBITS) whose bits are a whole picture file
  // (compression 4, BI_JPEG, or 5, BI_PNG) of w x h pixels drawn into dst.
  EmfBuilder& stretchPictureFile(int x, int y, int dw, int dh, int w, int h, uint32_t compression,
                                 const QByteArray& file) {
    Fields info;
    info.u(40).i(w).i(h).h(1).h(0).u(compression).u(uint32_t(file.size())).i(0).i(0).u(0).u(0);
    return stretchBits(x, y, dw, dh, w, h, info.data(), file);
  }
  // A bitmap record (EMR_STRETCHDIBITS) of any header and bits, w x h pixels drawn into dst.
  EmfBuilder& stretchBits(int x, int y, int dw, int dh, int w, int h, const QByteArray& info, const QByteArray& bits,
                          uint32_t rop = 0x00CC0020) {
    Fields f;
    f.ints({x, y, int32_t(int64_t(x) + dw), int32_t(int64_t(y) + dh)}).ints({x, y}).ints({0, 0}).ints({w, h});
    f.u(80).u(uint32_t(info.size())).u(uint32_t(80 + info.size())).u(uint32_t(bits.size()));
    f.u(0).u(rop).ints({dw, dh}).bytes(info).bytes(bits).pad4();
    return rec(81, f);
  }
  // Ends with EMR_EOF and fills in the header's byte and record counts.
  QByteArray done() {
    rec(14, {0, 16, 20});
    QByteArray out = m_data;
    const uint32_t bytes = uint32_t(out.size()), records = m_records;
    std::memcpy(out.data() + 48, &bytes, 4);
    std::memcpy(out.data() + 52, &records, 4);
    return out;
  }
  // Without EMR_EOF (and with counts as they stand).
  QByteArray unfinished() const {
    QByteArray out = m_data;
    const uint32_t bytes = uint32_t(out.size());
    std::memcpy(out.data() + 48, &bytes, 4);
    return out;
  }

private:
  QByteArray m_data;
  uint32_t m_records = 0;
};

}  // namespace ac::test
