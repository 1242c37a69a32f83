/*
 * Checks the integer geometry that page drawing and editing rest on: turning points and
 * rectangles, fitting pictures into areas, composing turns with mirrors, and book measures in
 * pixels. Most tests are tables of inputs and exact results, chosen so that cutting and rounding
 * give different answers. The turn and mirror types are also checked against real pixels, so
 * RotateFlipImage, GetRotateFlipType and RotateFlipRect have to agree with each other. The book
 * tests run on a small hand-made set of guide tables, passed in directly or set for the
 * application.
 */
#include "model/graphics/Geometry.h"
#include "services/catalog/BookGeometry.h"
#include "tests/support/PrintRect.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::string Str(const RECT& r) {
  return "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + "}";
}

// A small picture whose every pixel differs, so that any turn or mirror shows.
QImage Numbered(int w, int h) {
  // Red carries x and green y, ten steps a pixel, so colours stay distinct up to 26 pixels each
  // way.
  QImage img(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x * 10, y * 10, 7));
  return img;
}

}  // namespace

TEST(Rotation, RotatePointQuarterAndOddAngles) {
  struct Case { float angle; POINT in; POINT out; };
  // The turned offset is cut towards zero before the centre is added. At -45 degrees the y offset
  // is -70.7, cut to -70, giving 30; cutting the sum 29.3 would give 29.
  const Case cases[] = {
      {0, {200, 100}, {200, 100}},
      {90, {200, 100}, {100, 200}},   // right of the centre turns to below it (clockwise on screen)
      {90, {100, 50}, {150, 100}},
      {180, {200, 100}, {0, 100}},
      {270, {200, 100}, {100, 0}},
      {-90, {200, 100}, {100, 0}},
      {45, {200, 100}, {170, 170}},
      {-45, {200, 100}, {170, 30}},
      {10, {200, 100}, {198, 117}},
  };
  for (const Case& c : cases) {
    POINT p = c.in;
    RotatePoint(c.angle, 100, 100, &p);
    EXPECT_EQ(p, c.out) << "angle " << c.angle << " -> " << p.x << "," << p.y;
  }
}

TEST(Rotation, RotateRectQuarterTurnsOnly) {
  struct Case { float angle; RECT in; RECT out; };
  // A quarter turn swaps width and height about the centre (30, 30): 40 x 20 becomes 20 x 40.
  // Other angles and empty rectangles leave the input as it is.
  const Case cases[] = {
      {90, {10, 20, 50, 40}, {20, 10, 40, 50}},
      {-90, {10, 20, 50, 40}, {20, 10, 40, 50}},
      {270, {10, 20, 50, 40}, {20, 10, 40, 50}},
      {-270, {10, 20, 50, 40}, {20, 10, 40, 50}},
      {180, {10, 20, 50, 40}, {10, 20, 50, 40}},
      {45, {10, 20, 50, 40}, {10, 20, 50, 40}},
      {90, {10, 20, 10, 40}, {10, 20, 10, 40}},  // empty
  };
  for (const Case& c : cases) {
    RECT r = c.in;
    RotateRect(&r, c.angle, 30, 30);
    EXPECT_EQ(r, c.out) << c.angle << " " << Str(r);
  }
}

TEST(Rotation, PointsToBoundingRect) {
  const POINT pts[4] = {{5, 9}, {-3, 4}, {2, -7}, {8, 1}};
  RECT r;
  POINTToRect(&r, pts);
  // The right and bottom are the largest coordinates themselves, 8 and 9, with no one added.
  EXPECT_EQ(r, (RECT{-3, -7, 8, 9}));
}

TEST(Rotation, VectorAngleSignAndDegenerateVectors) {
  const double pi = std::acos(-1.0);
  // The first point is the corner, and the angle runs from the ray to the second point round to
  // the ray to the third. Opposite rays give +pi, not -pi.
  struct Case { int x0, y0, x1, y1, x2, y2; double expect; };
  const Case cases[] = {
      {0, 0, 1, 0, 0, 1, pi / 2},    // +x to +y: clockwise on screen
      {0, 0, 0, 1, 1, 0, -pi / 2},
      {5, 5, 9, 5, 15, 5, 0.0},
      {5, 5, 9, 5, 1, 5, pi},
      {5, 5, 5, 5, 9, 9, 0.0},       // no length
      {0, 0, 3, 3, 3, 3, 0.0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(GetVectorAngle(c.x0, c.y0, c.x1, c.y1, c.x2, c.y2), c.expect, 1e-9);
}

TEST(Rotation, TransformTurnsAboutCentreAndIsRestored) {
  const QPointF p = RotateTransform(90, 10, 10).map(QPointF(20, 10));
  EXPECT_NEAR(p.x(), 10.0, 1e-4);
  EXPECT_NEAR(p.y(), 20.0, 1e-4);

  QImage img(20, 20, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&img);
  painter.scale(2, 2);
  const QTransform before = painter.worldTransform();
  SavedTransform saved;
  // Angle 0 returns 0 and leaves the painter's transform alone.
  EXPECT_EQ(SetRotateTransform(&painter, &saved, 0.0f, 5, 5), 0);
  EXPECT_EQ(painter.worldTransform(), before);
  // The turn must act before the scale the painter already has; otherwise the centre (5, 5) would
  // be taken in scaled pixels.
  EXPECT_EQ(SetRotateTransform(&painter, &saved, 90.0f, 5, 5), 1);
  const QPointF q = painter.worldTransform().map(QPointF(10, 5));  // turned to (5, 10), then scaled
  EXPECT_NEAR(q.x(), 10.0, 1e-4);
  EXPECT_NEAR(q.y(), 20.0, 1e-4);
  ResetRotateTransform(saved, &painter);
  EXPECT_EQ(painter.worldTransform(), before);
}

TEST(Rotation, ClipToRotatedRectangle) {
  QImage img(40, 40, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::white);
  QPainter painter(&img);
  EXPECT_EQ(SetClip(&painter, RECT{10, 10, 10, 30}, 0, Qt::ReplaceClip), 0);  // empty
  // Half the diagonal is 10 x 1.414 = 14.1, so the turned square reaches up to about y 5.9 and
  // includes (20, 7). Pixel (11, 11) is 9 + 9 = 18 away from the centre along the axes, more than
  // 14.1, so it lies outside.
  ASSERT_EQ(SetClip(&painter, RECT{10, 10, 30, 30}, 45, Qt::ReplaceClip), 1);
  // Painting the whole image makes the clip visible: what stays white was cut away.
  painter.fillRect(img.rect(), Qt::black);
  painter.end();
  EXPECT_EQ(img.pixel(20, 20), qRgb(0, 0, 0));
  EXPECT_EQ(img.pixel(20, 7), qRgb(0, 0, 0));        // the turned corner reaches above the rectangle
  EXPECT_EQ(img.pixel(11, 11), qRgb(255, 255, 255)); // the unturned corner is cut away
  EXPECT_EQ(SetClip(nullptr, RECT{0, 0, 5, 5}, 0, Qt::ReplaceClip), 0);
}

TEST(Fitting, FitAndFillRounding) {
  struct Case { RECT area; int pw, ph; RECT fit, fill; };
  // The side that doesn't match the area is cut to whole pixels and then centred. For 3 x 2 in 100
  // x 100 the fitted height is 66.7, cut to 66, so top is (100 - 66) / 2 = 17 and bottom 83.
  // Filling 7 x 7 from 4000 x 3000 gives a width of 9.3, cut to 9, and left (7 - 9) / 2 = -1. A
  // picture without width gives back the area itself.
  const Case cases[] = {
      {{0, 0, 200, 200}, 400, 100, {0, 75, 200, 125}, {-300, 0, 500, 200}},
      {{0, 0, 100, 100}, 3, 2, {0, 17, 100, 83}, {-25, 0, 125, 100}},
      {{0, 0, 7, 7}, 4000, 3000, {0, 1, 7, 6}, {-1, 0, 8, 7}},
      {{10, 20, 110, 70}, 100, 50, {10, 20, 110, 70}, {10, 20, 110, 70}},
      {{10, 20, 110, 70}, 0, 50, {10, 20, 110, 70}, {10, 20, 110, 70}},
      {{0, 0, 100, 300}, 100, 100, {0, 100, 100, 200}, {-100, 0, 200, 300}},
  };
  for (const Case& c : cases) {
    const RECT& a = c.area;
    EXPECT_EQ(GetFitRect(a.left, a.top, a.right, a.bottom, c.pw, c.ph), c.fit) << Str(c.area);
    EXPECT_EQ(GetFillRect(a.left, a.top, a.right, a.bottom, c.pw, c.ph), c.fill) << Str(c.area);
  }
}

TEST(Fitting, FitScaleContainAndCover) {
  struct Case { float sw, sh, tw, th; bool contain; float expect; };
  // Contain takes the smaller of the two side ratios and cover the larger: 200 / 400 = 0.5 and 200
  // / 100 = 2. A zero side in the source or the target gives 0, not a division by zero.
  const Case cases[] = {
      {400, 100, 200, 200, true, 0.5f}, {400, 100, 200, 200, false, 2.0f},
      {100, 400, 200, 200, true, 0.5f}, {100, 400, 200, 200, false, 2.0f},
      {100, 50, 300, 150, true, 3.0f},  {100, 50, 300, 150, false, 3.0f},
      {0, 50, 300, 150, true, 0.0f},    {100, 50, 300, 0, false, 0.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(GetFitScale(c.sw, c.sh, c.tw, c.th, c.contain), c.expect);
}

TEST(RotateFlip, KnownCompositions) {
  struct Case { int step, current, expect, swap; };
  // Types 0 to 3 are clockwise quarter turns, and 4 more adds a left-right mirror after the turn.
  // A turn that follows a mirror counts backwards: 2 after 5 is turn 1 - 2 = -1, that is 3, still
  // mirrored, so 7. Swap is 1 when the step itself is an odd turn, whatever the current type. A
  // step outside 0 to 7 leaves the current type.
  const Case cases[] = {
      {1, 0, 1, 1}, {1, 3, 0, 1}, {4, 1, 5, 0}, {7, 2, 5, 1}, {7, 3, 6, 1}, {4, 4, 0, 0}, {2, 5, 7, 0}, {9, 2, 2, 0},
  };
  for (const Case& c : cases) {
    // Starts at neither 0 nor 1, so a call that doesn't write it fails.
    int swap = -1;
    EXPECT_EQ(GetRotateFlipType(c.step, c.current, &swap), c.expect) << c.step << " after " << c.current;
    EXPECT_EQ(swap, c.swap) << c.step << " after " << c.current;
  }
}

// Every pair: turning a picture by current and then by step gives the same
// pixels as turning it once by the composed type.
TEST(RotateFlip, EveryPairMatchesThePixels) {
  // The sides differ, so a turn that forgets to swap them gives an image of the wrong size.
  const QImage src = Numbered(3, 2);
  for (int current = 0; current < 8; ++current) {
    for (int step = 0; step < 8; ++step) {
      const QImage twice = RotateFlipImage(RotateFlipImage(src, current), step);
      // The swap result is optional; null is passed here.
      const QImage once = RotateFlipImage(src, GetRotateFlipType(step, current, nullptr));
      EXPECT_EQ(twice, once) << "step " << step << " after " << current;
    }
  }
}

// Type 1 is a clockwise quarter turn, 4 a left-right mirror.
TEST(RotateFlip, TypesAreTurnsThenMirrors) {
  const QImage src = Numbered(3, 2);
  const QImage turned = RotateFlipImage(src, 1);
  ASSERT_EQ(turned.size(), QSize(2, 3));
  EXPECT_EQ(turned.pixel(1, 0), src.pixel(0, 0));  // top-left goes to top-right
  const QImage mirrored = RotateFlipImage(src, 4);
  EXPECT_EQ(mirrored.pixel(2, 0), src.pixel(0, 0));
  EXPECT_EQ(RotateFlipImage(src, 0), src);
}

// A marked rectangle of a picture lands where RotateFlipRect says, for every type.
TEST(RotateFlip, RectFollowsThePixels) {
  const int W = 10, H = 6;
  // The block is off centre both ways, so each mirror moves it.
  const RECT marked{2, 1, 5, 4};
  QImage img(W, H, QImage::Format_ARGB32);
  img.fill(Qt::black);
  for (int y = marked.top; y < marked.bottom; ++y)
    for (int x = marked.left; x < marked.right; ++x) img.setPixel(x, y, qRgb(255, 255, 255));
  for (int type = 0; type < 8; ++type) {
    const QImage out = RotateFlipImage(img, type);
    // Starts inside out, so the first white pixel sets all four sides. Right and bottom are one
    // past the last pixel, as in RotateFlipRect.
    RECT found{out.width(), out.height(), 0, 0};
    for (int y = 0; y < out.height(); ++y)
      for (int x = 0; x < out.width(); ++x)
        if (out.pixel(x, y) == qRgb(255, 255, 255)) {
          found.left = std::min(found.left, x);
          found.top = std::min(found.top, y);
          found.right = std::max(found.right, x + 1);
          found.bottom = std::max(found.bottom, y + 1);
        }
    EXPECT_EQ(RotateFlipRect(W, H, type, marked), found) << "type " << type;
  }
  // A clockwise quarter turn of a 100 x 200 picture: the new left is 200 - 60 = 140, the new right
  // 200 - 20 = 180, and the old left and right become top and bottom.
  EXPECT_EQ(RotateFlipRect(100, 200, 1, RECT{10, 20, 30, 60}), (RECT{140, 10, 180, 30}));
  EXPECT_EQ(RotateFlipRect(100, 200, 3, RECT{10, 20, 10, 60}), (RECT{10, 20, 10, 60}));  // empty
}

TEST(Rotation, CloseMarkRect) {
  // The mark is 17 pixels square and 5 in from the top and right edges, all divided by the zoom:
  // left is 100 - 5 - 17 = 78, and at zoom 0.5 it is 100 - 10 - 34 = 56.
  EXPECT_EQ(GetCloseMarkRect(0, 100, 1.0f), (RECT{78, 5, 95, 22}));
  EXPECT_EQ(GetCloseMarkRect(0, 100, 0.5f), (RECT{56, 10, 90, 44}));
}

namespace {

// Fills only cover row 3 and hard-cover row 6, so other book types show what happens without data.
// The spine entries are in rising page order.
CGuideTables SampleTables() {
  CGuideTables t;
  t.m_Cover[3].m_fAvr = 0.1f;
  t.m_Cover[3].m_fSpace = 2.0f;
  t.m_Cover[3].m_fAdjustMax = 1.0f;
  auto& hard = t.m_HardCover[6];
  for (auto [pages, mm] : {std::pair{40u, 10.0f}, {60u, 12.0f}, {80u, 14.0f}})
    hard.m_lstSpine.push_back(ST_GUIDE_SPINE{pages, mm, 0.0f, {}});
  hard.m_fGuideLine = {3.0f, 5.0f, 3.0f, 5.0f};
  return t;
}

}  // namespace

TEST(BookGeometry, SpineWidths) {
  const CGuideTables t = SampleTables();
  struct Case { int bookType; unsigned pages; int cover; int expect; };
  // Cover 2 looks the width up in the hard-cover rows and takes the first entry with at least the
  // asked pages: 61 pages pass over the 60 entry and get 14 mm. The other covers here use the
  // formula.
  const Case cases[] = {
      {3, 100, 1, 153},  // (1 + 2 + 0.1 x 100) x 1200 / 102 = 152.94
      {3, 0, 0, 35},     // (1 + 2) x 1200 / 102 = 35.29
      {6, 0, 2, 118},    // 10 mm: 117.6
      {6, 40, 2, 118},
      {6, 60, 2, 141},   // 12 mm: 141.2
      {6, 61, 2, 165},   // 14 mm: 164.7
      {6, 80, 2, 165},
      {6, 81, 2, 0},     // no entry long enough
      {3, 50, 2, 0},     // no hard-cover rows
      {12, 50, 1, 0},    // outside the tables
      {-1, 50, 2, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetMaxSpineWidth(t, c.bookType, c.pages, c.cover), c.expect) << c.bookType << "/" << c.pages;
}

TEST(BookGeometry, BleedMargins) {
  const CGuideTables t = SampleTables();
  struct Case { int bookType, pageType, cover; float zoom; RECT expect; };
  // The table's margins count only for a front cover page (1) of a hard cover (2); otherwise the
  // default applies. The zoom comes before the rounding: 59.06 x 0.5 = 29.53 gives 30. Millimetres
  // convert at 300 / 25.4 a pixel row here, not at the spine's 1200 / 102.
  const Case cases[] = {
      {0, 0, 0, 1.0f, {47, 47, 47, 47}},
      {0, 0, 0, 0.5f, {24, 24, 24, 24}},   // 23.62
      {6, 1, 2, 1.0f, {35, 59, 35, 59}},   // 3 mm = 35.43, 5 mm = 59.06
      {6, 1, 2, 0.5f, {18, 30, 18, 30}},
      {6, 0, 2, 1.0f, {47, 47, 47, 47}},   // not the front cover
      {6, 1, 1, 1.0f, {47, 47, 47, 47}},   // not a hard cover
      {40, 1, 2, 1.0f, {47, 47, 47, 47}},  // outside the tables
  };
  for (const Case& c : cases) {
    RECT r;
    GetBleedRect(t, c.bookType, c.pageType, c.cover, c.zoom, &r);
    EXPECT_EQ(r, c.expect) << c.bookType << "/" << c.pageType << "/" << c.cover << "@" << c.zoom << " " << Str(r);
  }
}

TEST(BookGeometry, ApplicationTables) {
  const CGuideTables t = SampleTables();
  SetAppGuideTables(nullptr);
  // Without application tables the width is 0, not a failure.
  EXPECT_EQ(GetMaxSpineWidth(3, 100, 1), 0);
  SetAppGuideTables(&t);
  EXPECT_EQ(GetMaxSpineWidth(3, 100, 1), 153);
  RECT r;
  GetBleedRect(6, 1, 2, 1.0f, &r);
  EXPECT_EQ(r, (RECT{35, 59, 35, 59}));
  // Takes the tables away again, so that later tests in this process don't depend on them.
  SetAppGuideTables(nullptr);
}

TEST(BookGeometry, ScaleAndUnscaleCutTowardsZero) {
  RECT r;
  // Each edge is cut by itself: 30 x 0.75 = 22.5 gives 22, and below, -7.5 gives -7, not -8.
  ScaleRect(RECT{10, 20, 30, 41}, &r, 0.75f);
  EXPECT_EQ(r, (RECT{7, 15, 22, 30}));
  ScaleRect(RECT{-10, -3, 5, 0}, &r, 0.75f);
  EXPECT_EQ(r, (RECT{-7, -2, 3, 0}));
  // Going back does not restore the input: 10 became 7, and 7 / 0.75 = 9.33 gives 9.
  UnscaleRect(RECT{7, 15, 22, 30}, &r, 0.75f);
  EXPECT_EQ(r, (RECT{9, 20, 29, 40}));
  // A zoom of 0 copies the rectangle unchanged instead of dividing by it.
  UnscaleRect(RECT{7, 15, 22, 30}, &r, 0.0f);
  EXPECT_EQ(r, (RECT{7, 15, 22, 30}));
  // The point is unscaled about the given origin: (110 - 10) / 2 + 10 = 60.
  EXPECT_EQ(UnscalePoint({110, 60}, 2.0f, {10, 20}), (POINT{60, 40}));
  EXPECT_EQ(UnscalePoint({5, 60}, 2.0f, {10, 20}), (POINT{8, 40}));  // -2.5 cut to -2
}
