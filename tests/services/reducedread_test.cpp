// A PNG reduced as it decodes is, pixel for pixel, the average of the
// pixels each cell covers, whatever the proportions of the reduction.
#include "services/image/ReducedRead.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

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

}  // namespace
