// A PNG reduced as it decodes is, pixel for pixel, the average of the
// pixels each cell covers, whatever the proportions of the reduction.
#include "services/image/ReducedRead.h"
#include "tests/support/LargePictures.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <dlfcn.h>
#include <random>
#include <vector>

namespace {

// A picture whose every pixel differs from its neighbours, so that a pixel
// added to the wrong cell or twice shows; bright: every channel 192 or more,
// so that sums of many rows run high.
QImage Noise(QSize size, QImage::Format format, bool bright = false) {
  QImage image(size, QImage::Format_ARGB32);
  uint32_t seed = 12345;
  for (int y = 0; y < size.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      seed = seed * 1664525u + 1013904223u;
      const uint32_t v = bright ? (seed | 0xC0C0C0C0u) : seed;
      row[x] = format == QImage::Format_ARGB32 ? v : (v | 0xFF000000u);
    }
  }
  if (format == QImage::Format_Indexed8) return image.convertToFormat(format, Qt::ThresholdDither);
  return format == QImage::Format_ARGB32 ? image : image.convertToFormat(format);
}

QByteArray Png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Cell o of a reduction of whole to part covers [ceil(o * whole / part), ceil((o + 1) * whole / part)).
int64_t Bound(int o, int whole, int part) { return (int64_t(o) * whole + part - 1) / part; }

// The average of each cell's premultiplied pixels, rounded.
QImage Averaged(const QImage& whole, QSize part) {
  const QImage src = whole.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage out(part, QImage::Format_ARGB32_Premultiplied);
  for (int oy = 0; oy < part.height(); ++oy) {
    for (int ox = 0; ox < part.width(); ++ox) {
      double sum[4] = {};
      int64_t count = 0;
      for (int64_t y = Bound(oy, src.height(), part.height()); y < Bound(oy + 1, src.height(), part.height()); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(src.constScanLine(int(y)));
        for (int64_t x = Bound(ox, src.width(), part.width()); x < Bound(ox + 1, src.width(), part.width()); ++x) {
          const QRgb p = row[x];
          sum[0] += qRed(p), sum[1] += qGreen(p), sum[2] += qBlue(p), sum[3] += qAlpha(p);
          ++count;
        }
      }
      const auto avg = [count](double s) { return int(std::floor(s / double(count) + 0.5)); };
      out.setPixel(ox, oy, qRgba(avg(sum[0]), avg(sum[1]), avg(sum[2]), avg(sum[3])));
    }
  }
  return out;
}

TEST(ReducedRead, EachCellIsTheAverageOfThePixelsItCovers) {
  struct Case {
    const char* name;
    QSize whole, part;
    QImage::Format format;
    bool bright = false;
  };
  // Cells one to seventeen pixels wide, of one width or of two; an output
  // row of many hundred rows; a reduction to one pixel; RGB, RGBA and
  // palette files.
  const Case cases[] = {
      {"RGB to a third", {300, 90}, {100, 30}, QImage::Format_RGB32},
      {"RGB, cells of 7 and 8", {1000, 37}, {128, 5}, QImage::Format_RGB32},
      {"RGB, cells of 16 and 17", {409, 60}, {24, 7}, QImage::Format_RGB32},
      {"RGB, one pixel wide and two", {31, 40}, {19, 23}, QImage::Format_RGB32},
      {"RGB, 600 rows a cell", {61, 1200}, {3, 2}, QImage::Format_RGB32, true},
      {"RGB to one pixel", {97, 301}, {1, 1}, QImage::Format_RGB32},
      {"RGBA, cells of 5 and 6", {289, 50}, {53, 9}, QImage::Format_ARGB32},
      {"RGBA, 300 rows a cell", {40, 600}, {7, 2}, QImage::Format_ARGB32, true},
      {"palette", {250, 77}, {31, 10}, QImage::Format_Indexed8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage whole = Noise(c.whole, c.format, c.bright);
    QByteArray bytes = Png(whole);
    QBuffer device(&bytes);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    QString error;
    const QImage got =
        ac::ReadReduced(&device, c.part, QImage::Format_ARGB32_Premultiplied, QDeadlineTimer::Forever, nullptr, &error);
    ASSERT_EQ(got.size(), c.part) << error.toStdString();
    const QImage want = Averaged(QImage::fromData(bytes, "PNG"), c.part);
    int worst = 0;
    QPoint at;
    for (int y = 0; y < c.part.height(); ++y) {
      for (int x = 0; x < c.part.width(); ++x) {
        const QRgb g = got.pixel(x, y), w = want.pixel(x, y);
        const int d = std::max({std::abs(qRed(g) - qRed(w)), std::abs(qGreen(g) - qGreen(w)),
                                std::abs(qBlue(g) - qBlue(w)), std::abs(qAlpha(g) - qAlpha(w))});
        if (d > worst) worst = d, at = QPoint(x, y);
      }
    }
    // RGBA pixels are premultiplied one by one before they are added: a
    // rounding apart at most.
    EXPECT_LE(worst, c.format == QImage::Format_ARGB32 ? 1 : 0) << "at " << at.x() << "," << at.y();
  }
}

// Rows out of order (a PNG's interlace passes, a GIF's) give, cell for
// cell, the picture the same rows in order give: at print size (cells of a
// pixel or two, their sums held narrow and the picture written over them),
// at the widest cells 16-bit sums take, beyond them, and cut short.
TEST(ReducedRead, RowsOutOfOrderGiveThePictureOfRowsInOrder) {
  struct Case {
    const char* name;
    QSize whole, part;
    bool gif = false;
    QImage::Format format = QImage::Format_RGB32;
    bool bright = false;
  };
  const Case cases[] = {
      {"PNG at print size", {800, 560}, {500, 350}},
      {"PNG with alpha at print size", {801, 563}, {500, 352}, false, QImage::Format_ARGB32},
      {"PNG, cells of 16 x 16", {320, 320}, {20, 20}, false, QImage::Format_RGB32, true},
      {"PNG, cells of 17 x 17", {340, 340}, {20, 20}, false, QImage::Format_RGB32, true},
      {"PNG to one pixel", {97, 301}, {1, 1}},
      {"GIF at print size", {800, 560}, {500, 350}, true},
      {"GIF to a tenth", {700, 300}, {70, 30}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray plain, interlaced;
    if (c.gif) {
      const auto colourAt = [](int x, int y) { return int((uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u) >> 7) & 3; };
      plain = ac::test::FourColourGif(c.whole.width(), c.whole.height(), false, colourAt);
      interlaced = ac::test::FourColourGif(c.whole.width(), c.whole.height(), true, colourAt);
    } else {
      const QImage whole = Noise(c.whole, c.format, c.bright);
      plain = ac::test::PngOf(whole, false);
      interlaced = ac::test::PngOf(whole, true);
    }
    const auto read = [&c](QByteArray bytes) {
      QBuffer device(&bytes);
      device.open(QIODevice::ReadOnly);
      QString error;
      const QImage got = ac::ReadReduced(&device, c.part, QImage::Format_ARGB32_Premultiplied,
                                         QDeadlineTimer::Forever, nullptr, &error);
      EXPECT_TRUE(error.isEmpty()) << error.toStdString();
      return got;
    };
    const QImage want = read(plain), got = read(interlaced);
    ASSERT_EQ(want.size(), c.part);
    ASSERT_EQ(got.size(), c.part);
    int differing = 0;
    for (int y = 0; y < c.part.height(); ++y)
      for (int x = 0; x < c.part.width(); ++x) differing += got.pixel(x, y) != want.pixel(x, y);
    EXPECT_EQ(differing, 0);
  }
  // Cut short in its last pass: every cell still has pixels, the same rows
  // of an opaque picture give the average of the pixels that came.
  QByteArray cut = ac::test::PngOf(Noise({800, 560}, QImage::Format_RGB32), true);
  cut.truncate(cut.size() * 9 / 10);
  QBuffer device(&cut);
  device.open(QIODevice::ReadOnly);
  QString error;
  const QImage got =
      ac::ReadReduced(&device, QSize(500, 350), QImage::Format_Invalid, QDeadlineTimer::Forever, nullptr, &error);
  ASSERT_EQ(got.size(), QSize(500, 350));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(qAlpha(got.pixel(250, 175)), 255);
}

// A picture whose rows come out of order, read at print size (an 8000 x
// 8000 PNG or GIF drawn into an A4 spread at 300 dpi), holds about twice its
// reduced picture, not four or five times: what the decode reserves.
TEST(ReducedRead, RowsOutOfOrderAtPrintSizeHoldAboutTwiceThePicture) {
  const QSize reduced(5000, 5000);
  const qint64 picture = qint64(reduced.width()) * reduced.height() * 4;
  for (const ac::ReducedFacts::Kind kind : {ac::ReducedFacts::Kind::Png, ac::ReducedFacts::Kind::Gif}) {
    ac::ReducedFacts facts;
    facts.kind = kind;
    facts.size = QSize(8000, 8000);
    facts.interlaced = true;
    facts.rowBits = kind == ac::ReducedFacts::Kind::Png ? 24 : 0;
    const qint64 bytes = ac::ReducedReadBytes(facts, reduced);
    EXPECT_GE(bytes, 2 * picture);
    EXPECT_LE(bytes, 2 * picture + (qint64(2) << 20)) << (bytes >> 20) << " MB";
  }
}

}  // namespace

// The data's own sum of every zlib stream the process inflates (ours and
// Qt's PNG reads) is libdeflate's, and it is zlib's Adler-32 to the bit:
// from its start value, over pieces of every length around its blocks,
// from any alignment.
TEST(ReducedRead, TheProcesssDataSumIsZlibsAdler32) {
  using Sum = unsigned long (*)(unsigned long, const unsigned char*, unsigned int);
  const auto inForce = reinterpret_cast<Sum>(dlsym(RTLD_DEFAULT, "adler32"));
  void* zlib = dlopen("libz.so.1", RTLD_LAZY | RTLD_NOLOAD);
  ASSERT_NE(inForce, nullptr);
  ASSERT_NE(zlib, nullptr);
  EXPECT_NE(reinterpret_cast<void*>(inForce), dlsym(zlib, "adler32")) << "zlib reckons the sum itself";
  dlclose(zlib);

  const auto plain = [](unsigned long adler, const unsigned char* p, size_t n) {
    unsigned long a = adler & 0xFFFF, b = adler >> 16;
    for (size_t i = 0; i < n; ++i) a = (a + p[i]) % 65521, b = (b + a) % 65521;
    return b << 16 | a;
  };
  std::vector<unsigned char> bytes((1 << 20) + 64);
  std::mt19937 random(7);
  for (auto& c : bytes) c = static_cast<unsigned char>(random() % 2 ? 255 : random());
  EXPECT_EQ(inForce(12345, nullptr, 10), 1u);
  for (const size_t length : {0, 1, 15, 16, 17, 31, 32, 33, 5551, 5552, 5553, 65536, 1 << 20}) {
    for (const size_t offset : {0, 1, 3}) {
      SCOPED_TRACE(std::to_string(length) + " bytes from " + std::to_string(offset));
      const unsigned char* p = bytes.data() + offset;
      EXPECT_EQ(inForce(1, p, unsigned(length)), plain(1, p, length));
      // In two pieces, the second from where the first ended.
      const size_t half = length / 3;
      EXPECT_EQ(inForce(inForce(1, p, unsigned(half)), p + half, unsigned(length - half)), plain(1, p, length));
    }
  }
}
