/*
 * Holds the colour adjustment of photos to results worked out independently, from single matrix
 * cells up to whole pictures. Adjusted sends one colour through an image object, Expected computes
 * the same settings step by step, and Near compares the two within a tolerance. The later tests
 * build their objects by hand and look at the size, sharing, straightening and mask cut of the
 * result. An object's settings have to be in place before SetAdjustImage runs, which leaves its
 * result in the slot passed to it, here m_pbmAdjust.
 */
#include "model/graphics/BitmapResource.h"
#include "model/graphics/ColorMatrix.h"
#include "model/page/EditorView.h"
#include "model/page/ImageObj.h"
#include "model/page/PhotoServices.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace {

using Rgba = std::array<double, 4>;  // components 0..1

QImage Filled(int w, int h, QRgb colour) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(colour);
  return image;
}

// The defaults are neutral: 100 per cent or no change. Tests name just the fields they alter, and
// designated initialisers must follow the declaration order, so reordering the fields breaks the
// case tables.
struct Settings {
  int effect = 0, contrast = 100, brightness = 100, saturation = 100, transparency = 100, temp = 0, straight = 0;
};

void Apply(CImageObj& obj, const Settings& s) {
  obj.m_nEffect = s.effect;
  obj.m_nContrast = s.contrast;
  obj.m_nBrightness = s.brightness;
  obj.m_nSaturation = s.saturation;
  obj.m_nTransparancy = s.transparency;
  obj.m_nColorTemp = s.temp;
  obj.m_nStraight = s.straight;
}

// One colour through the object's adjustment (file resolution, no mask).
QRgb Adjusted(QRgb in, const Settings& s) {
  CImageObj obj;
  obj.m_dwImageType = IMAGETYPE_PHOTO;
  Apply(obj, s);
  auto src = std::make_shared<QImage>(Filled(4, 4, in));
  EXPECT_EQ(obj.SetAdjustImage(nullptr, obj.m_pbmAdjust, src, 0, RECT{}, RECT{}, 0), 1);
  // Pixel (1, 1) lies clear of the top row and left column, where effect 7 lays its white outline.
  // The null check matters because a failed EXPECT above does not stop the function.
  return obj.m_pbmAdjust ? obj.m_pbmAdjust->pixel(1, 1) : 0;
}

// Clamps before rounding to nearest, so values outside 0..1 end at 0 or 255 instead of wrapping;
// 0.5 gives 127.5 + 0.5 = 128.
int Byte(double v) { return int(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); }

// The effects written out by hand, one formula each, to hold the drawing
// code to.
Rgba Effect(int effect, Rgba c) {
  // The inputs may lie outside 0..1 after contrast, and results are returned unclamped for the
  // later steps. Numbers without a case, such as 0 and 9, return the colour as it came.
  const double r = c[0], g = c[1], b = c[2], a = c[3];
  switch (effect) {
    case 1: { const double y = 0.299 * r + 0.587 * g + 0.114 * b; return {y, y, y, a}; }
    case 2:
      return {0.393 * r + 0.769 * g + 0.189 * b, 0.349 * r + 0.686 * g + 0.168 * b, 0.272 * r + 0.534 * g + 0.131 * b, a};
    case 3:
      // Adding 1 to alpha makes the pixel opaque once clamped: 100/255 + 1 ends at 255. Effect 6
      // does the same.
      return {1.438 * r - 0.122 * g - 0.016 * b - 0.03, -0.062 * r + 1.378 * g - 0.016 * b + 0.05,
              -0.062 * r - 0.122 * g + 1.483 * b - 0.02, a + 1};
    case 4: { const double y = 0.25 * r + 0.5 * g + 0.125 * b + 0.2; return {y, y, y, a}; }
    case 5: return {r + b, g, r + b, a};
    // A steep ramp on the colour sum: up to 2/3 it clamps to black, from 4/3 to white, with greys
    // between.
    case 6: { const double y = 1.5 * (r + g + b) - 1; return {y, y, y, a + 1}; }
    // Alpha falls by the colour sum, so black keeps its opacity, while (30, 40, 50) at alpha 255
    // keeps 255 - 120 = 135.
    case 7: return {r, g, b, a - r - g - b};
    case 8: return {1 - r, 1 - g, 1 - b, a};
    default: return c;
  }
}

// Contrast, effect, brightness, saturation in that order; clamped at the end.
QRgb Expected(QRgb in, const Settings& s) {
  Rgba c{qRed(in) / 255.0, qGreen(in) / 255.0, qBlue(in) / 255.0, qAlpha(in) / 255.0};
  const double k = s.contrast / 100.0;
  // The offset (1 - k) / 2 holds mid grey at 0.5 for whatever contrast is set, so the other values
  // spread out from it or close in on it.
  for (int i = 0; i < 3; ++i) c[i] = c[i] * k + (1 - k) / 2;
  c = Effect(s.effect, c);
  for (int i = 0; i < 3; ++i) c[i] += s.brightness / 100.0 - 1;
  // The weights add up to 1, so a grey keeps its value at any saturation. At saturation 0, (200,
  // 100, 50) becomes 61.7 + 60.9 + 4.1 = 126.8 in all three channels, which rounds to 127.
  const double w[3] = {0.3086, 0.6094, 0.082}, sat = s.saturation / 100.0;
  Rgba out = c;
  for (int j = 0; j < 3; ++j) {
    // Reads from c and writes to out, because each output mixes all three inputs; working in place
    // would feed an already changed red into green and blue.
    out[j] = sat * c[j];
    for (int i = 0; i < 3; ++i) out[j] += w[i] * (1 - sat) * c[i];
  }
  // Here the values become bytes. Temperature and transparency work on these rounded numbers and
  // cut off fractions, so moving them before this line would shift results.
  int r = Byte(out[0]), g = Byte(out[1]), b = Byte(out[2]), a = Byte(out[3]);
  const int t = s.temp, m = std::abs(t);
  // For t = -100, kt is 255/155 and o is 20, so kg is 255/235: a grey of 100 gets red 164 and
  // green 108. For t = 0 both factors are 1. Nothing limits t here, so callers must keep it inside
  // the panel's range.
  const double kt = 255.0 / (255 - m), o = t > 0 ? 0.6 * t : 0.2 * m, kg = 255.0 / (255 - o);
  if (t > 0)
    b = std::min(255, int(b * kt));
  else
    r = std::min(255, int(r * kt));
  g = std::min(255, int(g * kg));
  // Scales the existing alpha and cuts off the fraction: 255 at 50 per cent is 127.5, stored as
  // 127.
  a = std::min(255, int(a * (s.transparency / 100.0)));
  return qRgba(r, g, b, a);
}

::testing::AssertionResult Near(QRgb got, QRgb want, int tolerance = 1) {
  if (qAlpha(got) == 0 && qAlpha(want) == 0) return ::testing::AssertionSuccess();  // no colour to compare
  // The worst of the four channels decides. The default tolerance of 1 absorbs the differences
  // between float matrix work and the double arithmetic of Expected.
  const int d = std::max({std::abs(qRed(got) - qRed(want)), std::abs(qGreen(got) - qGreen(want)),
                          std::abs(qBlue(got) - qBlue(want)), std::abs(qAlpha(got) - qAlpha(want))});
  if (d <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << std::hex << got << " want " << want;
}

// Row i is the input channel and column j the output; row 4 holds the constants that are added.
float At(const ColorMatrix& cm, int i, int j) { return cm.m[i][j]; }

}  // namespace

TEST(ColourMatrix, BuildingBlocks) {
  ColorMatrix cm;
  ColorMatrixIdentity(&cm);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) EXPECT_EQ(At(cm, i, j), i == j ? 1.0f : 0.0f);

  ColorMatrix contrast;
  ColorMatrixIdentity(&contrast);
  ColorMatrixContrast(&contrast, 1.5f);
  ColorMatrix brightness;
  ColorMatrixIdentity(&brightness);
  ColorMatrixBrightness(&brightness, -0.5f);
  ColorMatrix saturation;
  ColorMatrixIdentity(&saturation);
  ColorMatrixSaturation(&saturation, 0.0f);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(At(contrast, i, i), 1.5f);
    // (1 - 1.5) / 2 = -0.25, the same offset that Expected uses to keep 0.5 in place.
    EXPECT_FLOAT_EQ(At(contrast, 4, i), -0.25f);
    EXPECT_FLOAT_EQ(At(brightness, 4, i), -0.5f);
    // With saturation at 0, each colour column holds the same three weights, so red, green and
    // blue come out equal.
    EXPECT_FLOAT_EQ(At(saturation, 0, i), 0.3086f);
    EXPECT_FLOAT_EQ(At(saturation, 1, i), 0.6094f);
    EXPECT_FLOAT_EQ(At(saturation, 2, i), 0.082f);
  }
  EXPECT_EQ(At(contrast, 3, 3), 1.0f);
  EXPECT_EQ(At(saturation, 4, 4), 1.0f);
  // A null matrix on either side is refused with status 2, while a successful multiply returns 0,
  // as the next test shows.
  EXPECT_EQ(ColorMatrixMultiply(&cm, nullptr, 0), 2);
  EXPECT_EQ(ColorMatrixMultiply(nullptr, &cm, 1), 2);
}

TEST(ColourMatrix, MultiplyOrderDecidesWhichComesFirst) {
  // Doubling then adding 0.1, against adding 0.1 then doubling.
  ColorMatrix twice, plus;
  ColorMatrixIdentity(&twice);
  ColorMatrixIdentity(&plus);
  for (int i = 0; i < 3; ++i) twice.m[i][i] = 2.0f, plus.m[4][i] = 0.1f;
  struct Case { int order; float constant; };
  for (const Case c : {Case{0, 0.1f}, Case{1, 0.2f}}) {
    // The product is written into the first argument, so each order starts from a fresh copy of
    // twice.
    ColorMatrix cm = twice;
    EXPECT_EQ(ColorMatrixMultiply(&cm, &plus, c.order), 0);
    // order 0: plus before twice -> (v + 0.1) * 2; order 1: v * 2 + 0.1
    const float expected = c.order == 0 ? 0.2f : 0.1f;
    EXPECT_FLOAT_EQ(At(cm, 4, 0), expected) << c.order;
    EXPECT_FLOAT_EQ(At(cm, 0, 0), 2.0f);
  }
  // The fifth column keeps its values.
  ColorMatrix cm = twice;
  cm.m[2][4] = 7.0f;
  ColorMatrixMultiply(&cm, &plus, 1);
  EXPECT_EQ(At(cm, 2, 4), 7.0f);
}

// Compares the single combined matrix with the steps done one by one without clamping between
// them. With contrast 130 and brightness 90, white goes to 1.15 and then 1.05 and stays white;
// clamping after the contrast would have left 0.9.
TEST(ColourMatrix, ProductMatchesAdjustmentsInTurn) {
  const std::vector<QRgb> colours = {qRgba(128, 64, 200, 255), qRgba(10, 250, 90, 200), qRgba(255, 255, 255, 128),
                                     qRgba(0, 0, 0, 255)};
  const std::vector<Settings> settings = {
      {},
      {.contrast = 150},
      {.brightness = 50},
      {.brightness = 120},
      {.saturation = 0},
      {.saturation = 180},
      {.effect = 2, .brightness = 120},
      {.effect = 1, .contrast = 80, .brightness = 110, .saturation = 40},
      {.contrast = 130, .brightness = 90, .saturation = 150, .temp = -60},
      {.contrast = 70, .brightness = 105, .saturation = 120, .transparency = 60, .temp = 80},
  };
  for (const Settings& s : settings)
    for (QRgb c : colours)
      EXPECT_TRUE(Near(Adjusted(c, s), Expected(c, s)))
          << "effect " << s.effect << " contrast " << s.contrast << " brightness " << s.brightness << " saturation "
          << s.saturation << " temp " << s.temp << " colour " << std::hex << c;
}

TEST(ColourMatrix, EachEffectOnSinglePixels) {
  const std::vector<QRgb> colours = {qRgba(128, 64, 200, 255), qRgba(200, 180, 20, 255), qRgba(30, 40, 50, 255),
                                     qRgba(90, 90, 90, 100)};
  // Effect 4 is left out because it also lays a texture over the picture, which Expected does not
  // model; it has a test of its own below. For effect 7, (30, 40, 50) is the one colour here that
  // keeps some alpha and so has its channels compared.
  for (int effect : {1, 2, 3, 5, 6, 7, 8, 9})
    for (QRgb c : colours) {
      const Settings s{.effect = effect};
      EXPECT_TRUE(Near(Adjusted(c, s), Expected(c, s))) << "effect " << effect << " colour " << std::hex << c;
    }
}

TEST(ColourMatrix, DesignedEdgeValues) {
  struct Case {
    const char* name;
    Settings settings;
    QRgb in, want;
  };
  // The wanted colours are written as numbers, so an error shared by Expected and the drawing code
  // would still show. Brightness 50 takes 127.5 from each channel: 255 gives 128, 200 gives 73 and
  // 100 clamps to 0.
  const Case cases[] = {
      // 0.5 stays, 0.8 becomes 0.95, 0.1 clamps to 0
      {"contrast 150", {.contrast = 150}, qRgb(128, 204, 26), qRgb(128, 242, 0)},
      {"brightness 50", {.brightness = 50}, qRgb(255, 200, 100), qRgb(128, 73, 0)},
      {"brightness 100", {.brightness = 100}, qRgb(1, 2, 3), qRgb(1, 2, 3)},
      {"saturation 0 greys", {.saturation = 0}, qRgb(200, 100, 50), qRgb(127, 127, 127)},
      {"warm -100", {.temp = -100}, qRgb(100, 100, 100), qRgb(164, 108, 100)},
      {"cool 100", {.temp = 100}, qRgb(100, 100, 100), qRgb(100, 130, 164)},
      {"transparency 50", {.transparency = 50}, qRgba(10, 20, 30, 255), qRgba(10, 20, 30, 127)},
  };
  for (const Case& c : cases) EXPECT_TRUE(Near(Adjusted(c.in, c.settings), c.want)) << c.name;
}

TEST(ColourMatrix, OutOfRangeValuesFromFilesAreHeldToThePanelRange) {
  // 255 would divide by zero; values beyond the panel's range act as its ends.
  for (int temp : {255, 300, 100000, -255, -100000}) {
    const int end = temp > 0 ? 100 : -100;
    // Compared without tolerance: a value held to the end of the range must produce the very same
    // factors as that end.
    EXPECT_EQ(Adjusted(qRgb(100, 100, 100), {.temp = temp}), Adjusted(qRgb(100, 100, 100), {.temp = end})) << temp;
  }
  EXPECT_EQ(ClampStraight(5000), kStraightLimit);
  EXPECT_EQ(ClampStraight(-5000), -kStraightLimit);
  EXPECT_EQ(ClampColorTemp(-7), -7);
}

TEST(ColourAdjust, SetColorTemperatureAndTransparency) {
  struct Case {
    int temp;
    unsigned transparency;
    QRgb in, want;
  };
  // Fractions are cut off here too: in the -50 row, green is 10 x 255/245 = 10.4 and stays 10.
  const Case cases[] = {
      {0, 100, qRgba(10, 20, 30, 40), qRgba(10, 20, 30, 40)},
      {-100, 100, qRgb(100, 100, 7), qRgb(164, 108, 7)},  // red x 255/155, green x 255/235
      {100, 100, qRgb(7, 100, 100), qRgb(7, 130, 164)},   // blue x 255/155, green x 255/195
      {0, 50, qRgba(1, 2, 3, 255), qRgba(1, 2, 3, 127)},
      {0, 0, qRgba(1, 2, 3, 255), qRgba(1, 2, 3, 0)},
      {-50, 100, qRgb(250, 10, 10), qRgb(255, 10, 10)},  // clamped, not wrapped
  };
  for (const Case& c : cases) {
    QImage image = Filled(3, 2, c.in);
    ASSERT_EQ(SetColor(&image, c.temp, c.transparency), 1);
    // (2, 1) is the last pixel of the last row, so a pass that stops short of the end is noticed.
    // Tolerance 0 asks for the exact bytes.
    EXPECT_TRUE(Near(image.pixel(2, 1), c.want, 0)) << c.temp << " " << c.transparency;
  }
  EXPECT_EQ(SetColor(nullptr, 0, 100), 0);
  QImage empty;
  EXPECT_EQ(SetColor(&empty, 0, 100), 0);
}

TEST(ColourAdjust, LargePicturesInBandsMatchOnePass) {
  // Enough pixels for the parallel path; each row a different colour.
  QImage big(1200, 1000, QImage::Format_ARGB32);
  // Sets just every 97th column. The pixels between stay uninitialised, so the comparison below
  // has to step through the same columns.
  for (int y = 0; y < big.height(); ++y)
    for (int x = 0; x < big.width(); x += 97) big.setPixel(x, y, qRgba(y % 256, (x + y) % 256, x % 256, 255));
  const ColorMatrix cm = BuildAdjustMatrix(2, 120, 90, 130);
  const ColorTempFactors f = MakeColorTempFactors(-40, 90);
  QImage parallel = big;
  // The pass must leave big unchanged: parallel shares its pixels until the first write, and the
  // single rows below are cut from big as unadjusted input.
  ApplyColorPass(&parallel, &cm, f);
  // The first, a middle and the last row, each run again as a picture of its own, would show a
  // band that was skipped or adjusted twice.
  for (int y : {0, 499, 999}) {
    QImage row = big.copy(0, y, big.width(), 1);
    ApplyColorPass(&row, &cm, f);
    for (int x = 0; x < big.width(); x += 97) EXPECT_EQ(parallel.pixel(x, y), row.pixel(x, 0)) << x << "," << y;
  }
}

// Two editors shown at different zooms in one program: each photo's screen
// copy is made at the zoom of the editor that asks for it.
TEST(ColourAdjust, ScreenCopyTakesTheZoomOfItsOwnEditor) {
  CEditorViewData small, large;
  small.m_fZoom = 0.25f;
  large.m_fZoom = 0.5f;
  auto src = std::make_shared<QImage>(Filled(80, 40, qRgb(200, 100, 50)));
  const RECT picture{0, 0, 400, 200};
  CImageObj a, b;
  a.m_dwImageType = b.m_dwImageType = IMAGETYPE_PHOTO;
  ASSERT_EQ(a.SetAdjustImage(&small, a.m_pbmAdjust, src, 1, picture, picture, 0), 1);
  ASSERT_EQ(b.SetAdjustImage(&large, b.m_pbmAdjust, src, 1, picture, picture, 0), 1);
  // The size follows the page rectangle and the zoom, not the 80 x 40 source: 400 x 0.25 = 100
  // here and 400 x 0.5 = 200 for the other editor.
  EXPECT_EQ(a.m_pbmAdjust->size(), QSize(100, 50));
  EXPECT_EQ(b.m_pbmAdjust->size(), QSize(200, 100));
}

TEST(ColourAdjust, TargetsByKindAndSize) {
  CEditorViewData view;
  view.m_fZoom = 0.25f;
  auto src = std::make_shared<QImage>(Filled(80, 40, qRgb(200, 100, 50)));
  struct Case {
    const char* name;
    std::uint32_t type;
    int screen;
    RECT picture;
    QSize size;
    bool sharesSource;
  };
  // A height of 3 at zoom 0.25 is 0.75, below one pixel, so that case takes the unzoomed 400 x 3.
  // The background case expects the slot to hold the very pointer of the source.
  const Case cases[] = {
      {"file resolution", IMAGETYPE_PHOTO, 0, RECT{0, 0, 400, 200}, QSize(80, 40), false},
      {"screen size", IMAGETYPE_PHOTO, 1, RECT{0, 0, 400, 200}, QSize(100, 50), false},
      {"below one pixel falls back to page pixels", IMAGETYPE_PHOTO, 1, RECT{0, 0, 400, 3}, QSize(400, 3), false},
      {"empty picture rectangle", IMAGETYPE_PHOTO, 1, RECT{}, QSize(80, 40), false},
      {"background shares", IMAGETYPE_BG_LEFT, 1, RECT{0, 0, 400, 200}, QSize(80, 40), true},
      {"clip art", IMAGETYPE_CLIPART, 1, RECT{0, 0, 400, 200}, QSize(100, 50), false},
  };
  for (const Case& c : cases) {
    CImageObj obj;
    obj.m_dwImageType = c.type;
    obj.m_nBrightness = 50;  // visible on photos, never on clip art
    // Stands in the object as a leftover mask; the call has to drop it, even for kinds that take
    // no adjustment.
    obj.m_pbmAlpha = std::make_shared<QImage>(Filled(2, 2, 0));
    ASSERT_EQ(obj.SetAdjustImage(&view, obj.m_pbmAdjust, src, c.screen, c.picture, c.picture, 0), 1) << c.name;
    EXPECT_EQ(obj.m_pbmAdjust->size(), c.size) << c.name;
    EXPECT_EQ(obj.m_pbmAdjust == src, c.sharesSource) << c.name;
    EXPECT_FALSE(obj.m_pbmAlpha) << c.name;
    const QRgb px = obj.m_pbmAdjust->pixel(0, 0);
    // Brightness 50 brings red from 200 down to about 73, so the limit of 150 tells an adjusted
    // picture from an untouched one.
    EXPECT_EQ(qRed(px) < 150, c.type == IMAGETYPE_PHOTO) << c.name;
  }

  CImageObj obj;
  EXPECT_EQ(obj.SetAdjustImage(nullptr, obj.m_pbmAdjust, nullptr, 0, RECT{}, RECT{}, 0), 0);
  // The slot may be the source itself: the source survives.
  obj.m_pbmAdjust = src;
  obj.m_nBrightness = 50;
  // Source and target are the same slot, so the result has to go into a new image. Writing in
  // place would alter the picture that src still holds.
  ASSERT_EQ(obj.SetAdjustImage(nullptr, obj.m_pbmAdjust, obj.m_pbmAdjust, 0, RECT{}, RECT{}, 0), 1);
  EXPECT_EQ(src->pixel(0, 0), qRgb(200, 100, 50));
}

TEST(ColourAdjust, PaperAndOutlineEffects) {
  // Old paper: the texture darkens and tints the grey picture.
  const QRgb paper = Adjusted(qRgb(200, 200, 200), {.effect = 4});
  // Expected covers just the matrix part of effect 4: 0.875 x 200/255 + 0.2 = 0.886, an even grey
  // of 226. The difference from it, and red above blue, must therefore come from the texture.
  const QRgb plain = Expected(qRgb(200, 200, 200), {.effect = 4});
  EXPECT_NE(paper, plain);
  EXPECT_GT(qRed(paper), qBlue(paper));
  // Dark parts transparent: the top row and left column lie over a white outline.
  CImageObj obj;
  obj.m_dwImageType = IMAGETYPE_PHOTO;
  obj.m_nEffect = 7;
  auto src = std::make_shared<QImage>(Filled(4, 4, qRgb(200, 200, 200)));
  ASSERT_EQ(obj.SetAdjustImage(nullptr, obj.m_pbmAdjust, src, 0, RECT{}, RECT{}, 0), 1);
  // Three channels of 200/255 add up to 2.35, more than the full alpha of 1, so the inside of the
  // picture clamps to fully transparent.
  EXPECT_EQ(qAlpha(obj.m_pbmAdjust->pixel(2, 2)), 0);
  EXPECT_EQ(obj.m_pbmAdjust->pixel(0, 2), qRgba(255, 255, 255, 255));
  EXPECT_EQ(obj.m_pbmAdjust->pixel(2, 0), qRgba(255, 255, 255, 255));
}

TEST(ColourAdjust, StraighteningTurnsAndHidesCorners) {
  // A picture with a dark left half: turning it hides blank corners and the
  // two directions zoom alike.
  QImage halves = Filled(200, 100, qRgb(240, 240, 240));
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) halves.setPixel(x, y, qRgb(20, 20, 20));
  auto src = std::make_shared<QImage>(halves);
  std::vector<QImage> results;
  // The order counts: results[0] and results[1] are read below as the two directions. The third
  // value lies far beyond the limit and is checked for covered corners.
  for (int straight : {60, -60, 100000}) {
    CImageObj obj;
    obj.m_dwImageType = IMAGETYPE_PHOTO;
    obj.m_nStraight = straight;
    ASSERT_EQ(obj.SetAdjustImage(nullptr, obj.m_pbmAdjust, src, 0, RECT{}, RECT{}, 0), 1);
    const QImage& out = *obj.m_pbmAdjust;
    for (QPoint corner : {QPoint(0, 0), QPoint(199, 0), QPoint(0, 99), QPoint(199, 99)})
      EXPECT_EQ(qAlpha(out.pixel(corner)), 255) << straight;
    results.push_back(out);
  }
  // Turned by 3 degrees one way and the other: mirror images about the
  // middle row, and the dark edge is no longer upright.
  const QImage& plus = results[0];
  const QImage& minus = results[1];
  // The source looks the same above and below its middle row, so opposite turns must mirror row y
  // onto row 99 - y. Both sums are averaged over the 200 x 100 pixels.
  long long mirrored = 0, upright = 0;
  for (int x = 0; x < 200; ++x)
    for (int y = 0; y < 100; ++y) {
      mirrored += std::abs(qRed(plus.pixel(x, y)) - qRed(minus.pixel(x, 99 - y)));
      upright += std::abs(qRed(plus.pixel(x, y)) - qRed(halves.pixel(x, y)));
    }
  EXPECT_LT(mirrored / 20000.0, 0.5);
  // Turned 3 degrees about the centre, the edge moves up to 50 x tan 3° = 2.6 pixels, about 1.3 on
  // average. With a step of 220 levels over 200 columns that gives a mean near 1.4, above the
  // limit of 1.
  EXPECT_GT(upright / 20000.0, 1.0);
}

TEST(ColourAdjust, MaskCutUsesZoomedRectangles) {
  ac::SetStencilpackPath(QStringLiteral(ALBUMCRAFT_BINARY_DIR "/keepsake/Stencilpack.rcc"));
  CEditorViewData view;
  view.m_fZoom = 0.5f;
  auto src = std::make_shared<QImage>(Filled(50, 50, qRgb(9, 9, 9)));
  // Picture 200 x 200 at (101, 51), frame (151, 0)-(251, 200): at zoom 0.5 the
  // screen picture is 100 x 100 and the frame's part of it x 25..75, y 0..75.
  // Mask 1 is a circle of 400 x 400; its whole window is mapped onto that part.
  struct Case {
    const char* name;
    std::uint32_t index;
    bool cut;
  } cases[] = {{"mask of the pack", 1, true}, {"mask the pack lacks: unmasked", 99, false}};
  for (const Case& c : cases) {
    CImageObj obj;
    obj.m_dwImageType = IMAGETYPE_PHOTO;
    obj.SetMask(c.index, QStringLiteral("PNG"), RECT{0, 0, 400, 400});
    // Frame positions count from the picture's corner: (151 - 101) x 0.5 = 25, (251 - 101) x 0.5 =
    // 75 and (200 - 51) x 0.5 = 74.5, taken as 75. The frame starts above the picture, so its part
    // begins at row 0.
    const RECT picture{101, 51, 301, 251}, frame{151, 0, 251, 200};
    ASSERT_EQ(obj.SetAdjustImage(&view, obj.m_pbmAdjust, src, 1, picture, frame, 1), 1) << c.name;
    const QImage& out = *obj.m_pbmAdjust;
    ASSERT_EQ(out.size(), QSize(100, 100)) << c.name;
    // The round mask is squeezed into 50 x 75 pixels and becomes an ellipse around (50, 37.5) with
    // half axes 25 and 37.5. Pixel (27, 2) gives 0.85 + 0.90, more than 1, so it lies inside the
    // frame's part but outside the ellipse.
    EXPECT_EQ(qAlpha(out.pixel(50, 37)), 255) << c.name;       // the circle's middle
    EXPECT_EQ(qAlpha(out.pixel(10, 37)), c.cut ? 0 : 255) << c.name;  // left of the frame's part
    EXPECT_EQ(qAlpha(out.pixel(50, 90)), c.cut ? 0 : 255) << c.name;  // below it
    EXPECT_EQ(qAlpha(out.pixel(27, 2)), c.cut ? 0 : 255) << c.name;   // its corner, outside the circle
    EXPECT_EQ(qRed(out.pixel(50, 37)), 9) << c.name;
    // The width is filled in when the mask is found in the pack; 0 marks an object that was left
    // unmasked.
    EXPECT_EQ(obj.m_nMaskWidth, c.cut ? 400 : 0) << c.name;
  }
  // No mask: nothing to cut.
  CImageObj plain;
  plain.m_dwImageType = IMAGETYPE_PHOTO;
  ASSERT_EQ(plain.SetAdjustImage(&view, plain.m_pbmAdjust, src, 1, RECT{0, 0, 10, 10}, RECT{0, 0, 10, 10}, 1), 1);
  EXPECT_EQ(plain.m_pbmAdjust->pixel(0, 0), qRgb(9, 9, 9));
  EXPECT_EQ(plain.m_nMaskWidth, 0);
  // A failed cut leaves the picture as it was; clip art is never cut.
  CImageObj masked;
  masked.m_dwImageType = IMAGETYPE_PHOTO;
  masked.SetMask(99, QStringLiteral("PNG"), RECT{1, 2, 3, 4});
  ASSERT_EQ(masked.SetAdjustImage(&view, masked.m_pbmAdjust, src, 1, RECT{0, 0, 10, 10}, RECT{0, 0, 10, 10}, 0), 1);
  // The rectangles are in screen pixels here: 10 x 10 at zoom 0.5 is 5 x 5. A mask missing from
  // the pack still returns 1, so this result does not tell whether anything was cut; clip art
  // returns 0.
  EXPECT_EQ(masked.ResetMaskImage(masked.m_pbmAdjust, RECT{0, 0, 5, 5}, RECT{0, 0, 5, 5}), 1);
  EXPECT_EQ(masked.m_pbmAdjust->pixel(0, 0), qRgb(9, 9, 9));
  masked.m_dwImageType = IMAGETYPE_CLIPART;
  EXPECT_EQ(masked.ResetMaskImage(masked.m_pbmAdjust, RECT{}, RECT{}), 0);
}

TEST(ColourAdjust, StraightenedDrawingThroughAMatrix) {
  // The translucent grey copy of the trim view: laid over white through a
  // matrix; without a turn nothing is drawn.
  CImageObj obj;
  obj.m_nStraight = 40;
  const QImage src = Filled(60, 40, qRgb(200, 0, 0));
  ColorMatrix grey;
  ColorMatrixIdentity(&grey);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) grey.m[i][j] = 0.5f;
  grey.m[3][3] = 0.8f;
  QImage dest = Filled(60, 40, qRgb(255, 255, 255));
  ASSERT_EQ(DrawStraightened(&grey, &obj, 60, 40, &dest, src), 1);
  // 0.5 x 200 = 100 at 80 % over white: 0.8 x 100 + 0.2 x 255 = 131.
  EXPECT_TRUE(Near(dest.pixel(30, 20), qRgb(131, 131, 131), 2));
  // Without an object, or with a width of 0, the call returns 0 instead of drawing.
  EXPECT_EQ(DrawStraightened(&grey, nullptr, 60, 40, &dest, src), 0);
  EXPECT_EQ(DrawStraightened(&grey, &obj, 0, 40, &dest, src), 0);
}
