/*
 * Exercises the drawing helpers by painting into small in-memory images and reading single pixels
 * back once the painter has ended. Expected pixels sit just inside and just outside each edge, so
 * a line that is one pixel off shows up. The region test compares its result with the source
 * picture, pixel by pixel. The JPEG test writes files of several kinds into a temporary folder,
 * some through Qt and some straight through libjpeg, and asks IsRGB about each by path.
 */
#include "model/graphics/DrawUtil.h"
#include "tests/support/TestSupport.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

namespace {

QImage White(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::white);
  return img;
}

// Writes a small JPEG in the given colour space, with an ICC profile whose
// header names iccSpace when that is given.
bool WriteJpeg(const QString& path, J_COLOR_SPACE space, int components, const char* iccSpace) {
  // Gives false only when the file can't be opened. A later libjpeg error ends the whole test
  // process, because that is what the standard error handler does.
  std::FILE* f = std::fopen(path.toLocal8Bit().constData(), "wb");
  if (!f) return false;
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  // The error manager has to be in place before jpeg_create_compress, which already reports
  // through it.
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, f);
  cinfo.image_width = 8;
  cinfo.image_height = 8;
  cinfo.input_components = components;
  cinfo.in_color_space = space;
  // The defaults depend on in_color_space, so that must be set first: JCS_RGB input is stored as
  // YCbCr, JCS_CMYK stays CMYK with four components.
  jpeg_set_defaults(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  // libjpeg takes the profile only between jpeg_start_compress and the first scanline.
  if (iccSpace) {
    // The profile is a bare 128-byte ICC header: bytes 0 to 3 hold its size, big-endian, and bytes
    // 16 to 19 the four-letter colour space.
    std::vector<JOCTET> icc(128, 0);
    icc[3] = 128;
    for (int i = 0; i < 4; ++i) icc[16 + i] = JOCTET(iccSpace[i]);
    jpeg_write_icc_profile(&cinfo, icc.data(), unsigned(icc.size()));
  }
  std::vector<JSAMPLE> row(std::size_t(8 * components), 128);
  // jpeg_write_scanlines advances next_scanline, so the same row is written eight times.
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::fclose(f);
  return true;
}

}  // namespace

TEST(DrawUtil, DashRectOutlinesAndRestoresThePainter) {
  QImage img = White(20, 20);
  QPainter painter(&img);
  painter.scale(1, 1);
  const QTransform before = painter.worldTransform();
  EXPECT_EQ(DrawDashRect(Qt::SolidLine, RGBRef(0, 0, 255), &painter, RECT{2, 3, 12, 15}, 0), 1);
  // Turned by 45 degrees about its centre (10, 10), the square of half side 6 reaches 6 x 1.414 =
  // 8.5 pixels up, to about y 1.5. That is why pixel (10, 2) is probed below.
  EXPECT_EQ(DrawDashRect(Qt::SolidLine, RGBRef(0, 255, 0), &painter, RECT{4, 4, 16, 16}, 45), 1);
  EXPECT_EQ(painter.worldTransform(), before);
  painter.end();
  for (const QPoint p : {QPoint(2, 3), QPoint(12, 3), QPoint(12, 15), QPoint(2, 15), QPoint(7, 3)})
    EXPECT_EQ(img.pixel(p), qRgb(0, 0, 255)) << p.x() << "," << p.y();
  EXPECT_EQ(img.pixel(7, 9), qRgb(255, 255, 255));
  EXPECT_EQ(img.pixel(10, 10), qRgb(255, 255, 255));  // the turned square's centre stays empty
  const QRgb corner = img.pixel(10, 2);  // its top corner points up
  EXPECT_TRUE(qGreen(corner) > 200 && qRed(corner) < 60) << std::hex << corner;
  EXPECT_EQ(DrawDashRect(Qt::SolidLine, 0, nullptr, RECT{0, 0, 5, 5}, 0), 0);
}

TEST(DrawUtil, FrameLiesInsideTheRectangle) {
  // The image is larger than the 100 x 50 frame and starts transparent, so paint that spills past
  // the right or bottom edge shows as alpha.
  QImage img(120, 70, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter painter(&img);
  EXPECT_EQ(FrameRect(&painter, 0, 0, 100, 50, 10, 0, RGBRef(255, 0, 0), 50), 1);
  painter.end();
  struct Probe { QPoint p; int alpha; };
  const Probe probes[] = {
      {{0, 25}, 127}, {{9, 25}, 127}, {{10, 25}, 0},   // left line: 10 pixels from the edge
      {{90, 25}, 127}, {{99, 25}, 127}, {{89, 25}, 0}, {{100, 25}, 0},
      {{50, 0}, 127}, {{50, 9}, 127}, {{50, 10}, 0}, {{50, 49}, 127}, {{50, 50}, 0},
      {{0, 0}, 127}, {{99, 49}, 127},
  };
  // At 50 percent the alpha is 255 / 2, cut to 127. The corners must have it too: two overlapping
  // lines would give about 191 there.
  for (const Probe& p : probes) EXPECT_EQ(qAlpha(img.pixel(p.p)), p.alpha) << p.p.x() << "," << p.p.y();
  EXPECT_EQ(qRed(img.pixel(5, 25)), 127);  // premultiplied red at half opacity
  EXPECT_EQ(FrameRect(nullptr, 0, 0, 10, 10, 1, 0, 0, 100), 0);
}

TEST(DrawUtil, RegionOfTheNonBlackPixels) {
  QImage black(30, 20, QImage::Format_RGB32);
  black.fill(Qt::black);
  EXPECT_TRUE(BitmapToRegion(black).isEmpty());
  EXPECT_TRUE(BitmapToRegion(QImage()).isEmpty());

  // A checkerboard has 5000 runs: more than one batch of rectangles.
  QImage board(100, 100, QImage::Format_RGB32);
  // The lit pixels are (0, 0, 1), the darkest blue there is, so a test for black with any
  // tolerance would lose them.
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) board.setPixel(x, y, (x + y) % 2 ? qRgb(0, 0, 1) : qRgb(0, 0, 0));
  board.setPixel(0, 0, qRgb(40, 0, 0));
  const QRegion region = BitmapToRegion(board);
  // Mismatches are counted so that a broken region gives one failure, not thousands.
  int mismatches = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x)
      if (region.contains(QPoint(x, y)) != ((board.pixel(x, y) & 0xFFFFFF) != 0)) ++mismatches;
  EXPECT_EQ(mismatches, 0);
  // The pattern would be lit here if it went on (100 + 1 is odd), so this shows that the region
  // stops at the picture's width.
  EXPECT_FALSE(region.contains(QPoint(100, 1)));
}

TEST(DrawUtil, IsRGBAcceptsOnlyRgbJpegs) {
  ac::test::TempFolder tmp;
  QImage colour(16, 16, QImage::Format_RGB32);
  colour.fill(qRgb(200, 100, 50));
  ASSERT_TRUE(colour.save(tmp.File("ycbcr.jpg"), "JPG"));
  ASSERT_TRUE(colour.save(tmp.File("photo.png"), "PNG"));
  ASSERT_TRUE(colour.save(tmp.File("photo.bmp"), "BMP"));
  ASSERT_TRUE(colour.save(tmp.File("jpeg-named.jpg.png"), "PNG"));
  ASSERT_TRUE(colour.convertToFormat(QImage::Format_Grayscale8).save(tmp.File("grey.jpg"), "JPG"));
  ASSERT_TRUE(WriteJpeg(tmp.File("cmyk.jpg"), JCS_CMYK, 4, nullptr));
  // The pixels are plain RGB and only the profile says CMYK; that alone must turn the answer to
  // false.
  ASSERT_TRUE(WriteJpeg(tmp.File("icc-cmyk.jpg"), JCS_RGB, 3, "CMYK"));
  ASSERT_TRUE(WriteJpeg(tmp.File("icc-rgb.jpg"), JCS_RGB, 3, "RGB "));
  // Thirty bytes end before the frame header, so the file starts as a JPEG but never states its
  // components.
  QByteArray truncated = ac::test::ReadFile(tmp.File("ycbcr.jpg")).left(30);
  ASSERT_TRUE(ac::test::WriteFile(tmp.File("truncated.jpg"), truncated));
  ASSERT_TRUE(ac::test::WriteFile(tmp.File("garbage.jpg"), "not a picture at all"));

  struct Case { const char* file; bool rgb; };
  const Case cases[] = {
      {"ycbcr.jpg", true}, {"grey.jpg", true}, {"icc-rgb.jpg", true},
      {"photo.png", false}, {"photo.bmp", false}, {"jpeg-named.jpg.png", false},
      {"cmyk.jpg", false}, {"icc-cmyk.jpg", false},
      {"truncated.jpg", false}, {"garbage.jpg", false}, {"missing.jpg", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsRGB(tmp.File(c.file)), c.rgb) << c.file;
}

TEST(DrawUtil, SeparatorLines) {
  QImage img = White(10, 10);
  // Black replaces the white fill, since the second line of the horizontal separator is itself
  // white.
  img.fill(Qt::black);
  QPainter painter(&img);
  DrawHorzSeparator(&painter, 1, 2, 6, 3);
  DrawVertSeparator(RGBRef(255, 0, 0), &painter, 8, 4, 9, 7, RGBRef(0, 0, 255));
  painter.end();
  EXPECT_EQ(img.pixel(1, 2), qRgb(0xC6, 0xC6, 0xC6));
  EXPECT_EQ(img.pixel(5, 2), qRgb(0xC6, 0xC6, 0xC6));
  EXPECT_EQ(img.pixel(6, 2), qRgb(0, 0, 0));  // the end point is not drawn
  EXPECT_EQ(img.pixel(1, 3), qRgb(255, 255, 255));
  EXPECT_EQ(img.pixel(8, 4), qRgb(255, 0, 0));
  EXPECT_EQ(img.pixel(8, 6), qRgb(255, 0, 0));
  EXPECT_EQ(img.pixel(8, 7), qRgb(0, 0, 0));
  EXPECT_EQ(img.pixel(9, 5), qRgb(0, 0, 255));
}
