#include "model/graphics/ColorMatrix.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// Every pixel different, alpha included, so that each lane of the pass sees its own colour.
QImage Varied(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.setPixel(x, y, qRgba((x * 37 + y * 11) & 255, (x * 5 + y * 71) & 255, (x * 13 ^ y * 3) & 255, (x * 29 + y) & 255));
  return image;
}

// Into a buffer of its own the pass gives what it gives in place, at any width
// (the last pixels of a row take the same arithmetic), and the source stays.
TEST(ColourPass, IntoItsOwnBufferAsInPlace) {
  ColorMatrix mixing;  // alpha enters the colours and leaves through the matrix
  ColorMatrixIdentity(&mixing);
  mixing.m[0][3] = -0.5f;
  mixing.m[3][0] = 0.25f;
  const ColorMatrix adjust = BuildAdjustMatrix(2, 130, 90, 120);
  struct Case { const ColorMatrix* cm; ColorTempFactors f; };
  const Case cases[] = {{&adjust, ColorTempFactors{}}, {&adjust, MakeColorTempFactors(60, 70)},
                        {nullptr, MakeColorTempFactors(-30, 100)}, {&mixing, MakeColorTempFactors(20, 50)}};
  for (int width : {1, 7, 8, 9, 31}) {
    const QImage source = Varied(width, 5);
    for (const Case& c : cases) {
      QImage inPlace = source;
      ApplyColorPass(&inPlace, c.cm, c.f);
      QImage target;
      ApplyColorPass(source, &target, c.cm, c.f);
      EXPECT_EQ(target, inPlace) << width;
      EXPECT_EQ(source, Varied(width, 5)) << width;
    }
  }
}

TEST(ColourPass, TargetBufferReusedOnlyWhenItsOwn) {
  const QImage source = Varied(40, 30);
  const ColorMatrix cm = BuildAdjustMatrix(0, 120, 110, 100);
  QImage target(40, 30, QImage::Format_ARGB32);
  const uchar* buffer = target.constBits();
  ApplyColorPass(source, &target, &cm, ColorTempFactors{});
  EXPECT_EQ(target.constBits(), buffer);  // fits and is not shared: written where it is

  const QImage other = target;  // shared now: the other holder keeps its pixels
  ApplyColorPass(source, &target, &cm, MakeColorTempFactors(50, 100));
  EXPECT_NE(target.constBits(), other.constBits());
  EXPECT_NE(target, other);

  QImage small(4, 4, QImage::Format_ARGB32);
  ApplyColorPass(source, &small, &cm, ColorTempFactors{});
  EXPECT_EQ(small.size(), source.size());

  // Nothing to do: the target shares the source's pixels.
  QImage same;
  ApplyColorPass(source, &same, nullptr, ColorTempFactors{});
  EXPECT_EQ(same.constBits(), source.constBits());
  // Another format is converted first.
  QImage rgb(6, 2, QImage::Format_RGB888);
  rgb.fill(qRgb(10, 20, 30));
  QImage out;
  ApplyColorPass(rgb, &out, &cm, ColorTempFactors{});
  EXPECT_EQ(out.format(), QImage::Format_ARGB32);
  EXPECT_EQ(out.size(), rgb.size());
}

}  // namespace
