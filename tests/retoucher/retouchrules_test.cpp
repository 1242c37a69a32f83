// The retoucher's numeric rules: zoom steps and fit, the trim frame, the
// red-eye and colour pixel rules, the straighten enlargement, stamp boxes,
// the EXIF date check and the names used when saving.
#include "retoucher/RetouchRules.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <set>

using namespace ac::retouch;

namespace {
bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
void PrintTo(const RECT& r, std::ostream* os) { *os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")"; }
}  // namespace

TEST(RetouchZoom, TableRisesWithinTheClampsAndStartsAtOne) {
  const auto& t = ZoomTable();
  EXPECT_GE(t.front(), kMinZoom);
  EXPECT_LE(t.back(), kMaxZoom);
  for (size_t i = 1; i < t.size(); ++i) EXPECT_LT(t[i - 1], t[i]);
  EXPECT_EQ(t[kZoomOneIndex], 1.0f);
  EXPECT_FLOAT_EQ(ClampZoom(0.01f), 0.05f);
  EXPECT_FLOAT_EQ(ClampZoom(50.0f), 20.0f);
  EXPECT_FLOAT_EQ(ClampZoom(1.5f), 1.5f);
}

TEST(RetouchZoom, FitAndSteps) {
  struct Case {
    int w, h, client;
    float scale;
    int viewW, viewH, smallest;
  };
  const Case cases[] = {
      {640, 480, 640, 1.0f, 640, 480, 7},          // fits: 100 %
      {4000, 3000, 640, 0.16f, 640, 480, 1},       // landscape
      {3000, 4000, 640, 0.16f, 480, 640, 1},       // portrait: by height
      {3000, 2000, 640, 640.0f / 3000, 640, 427, 2},
      {40000, 300, 560, 0.014f, 560, 4, 0},        // below the table
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    const Fit f = ComputeFit(c.w, c.h, c.client, c.client);
    EXPECT_NEAR(f.scale, c.scale, 1e-5);
    EXPECT_EQ(f.viewWidth, c.viewW);
    EXPECT_EQ(f.viewHeight, c.viewH);
    EXPECT_EQ(f.smallestZoomIndex, c.smallest);
  }
  // A picture at 100 %: the first step in is 1.5.
  EXPECT_EQ(ZoomTable()[size_t(*ZoomInStep(1.0f))], 1.5f);
  // 4000 x 3000 at 0.16: in to 1/6, ..., 4, then refused.
  const Fit f = ComputeFit(4000, 3000, 640, 640);
  EXPECT_EQ(*ZoomInStep(f.zoom), 1);
  EXPECT_FALSE(ZoomInStep(4.0f).has_value());
  // Out from 1/6 goes back to the fit, out at the fit is refused.
  EXPECT_EQ(ZoomOutStep(ZoomTable()[1], f.scale, f.smallestZoomIndex).kind, ZoomOut::ToFit);
  EXPECT_EQ(ZoomOutStep(f.scale, f.scale, f.smallestZoomIndex).kind, ZoomOut::Refused);
  const ZoomOut step = ZoomOutStep(2.0f, f.scale, f.smallestZoomIndex);
  EXPECT_EQ(step.kind, ZoomOut::Step);
  EXPECT_EQ(ZoomTable()[size_t(step.index)], 1.5f);
  EXPECT_EQ(CanvasSizeFor(768), 560);
  EXPECT_EQ(CanvasSizeFor(1080), 640);
}

TEST(RetouchTrim, RatiosAndPlacedFrames) {
  const double ratios[] = {2.0 / 3, 2.0 / 3, 1, 1, 1, 1240.0 / 1801, 189.0 / 253, 1, 1240.0 / 1801};
  for (int i = 0; i < kPrintSizeCount; ++i) EXPECT_DOUBLE_EQ(PrintSizeRatio(i), ratios[i]) << i;
  struct Case {
    int size, viewW, viewH;
    RECT frame;
  };
  const Case cases[] = {
      {0, 640, 427, {0, 0, 640, 427}},      // KG: 427 / (2/3) = 640.5, truncated to 640
      {2, 640, 427, {106, 0, 533, 427}},    // SQ15
      {kFreeSize, 640, 427, {0, 0, 640, 427}},
      {0, 640, 480, {0, 0, 640, 426}},      // KG on 4:3: full width, cut top and bottom
      {0, 480, 640, {0, 0, 480, 640}},      // portrait KG: 480 / (2/3) = 720 > 640 -> width 426
      {5, 640, 640, {100, 0, 540, 640}},    // A4 on a square view
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << " view " << c.viewW << "x" << c.viewH);
    RECT expected = c.frame;
    if (c.size == 0 && c.viewW == 480) expected = {27, 0, 453, 640};
    if (c.size == 0 && c.viewW == 640 && c.viewH == 480) expected = {0, 27, 640, 453};
    EXPECT_EQ(PlaceTrimFrame(c.size, c.viewW, c.viewH), expected);
  }
  const TrimMinimum min = TrimMinimumFor(640.0f / 3000);
  EXPECT_EQ(min.longSide, 137);
  EXPECT_EQ(min.shortSide, 102);
}

TEST(RetouchTrim, CornerDragKeepsTheRatioAndTheMinimum) {
  const float fit = 0.16f;  // 4000 x 3000 in 640: view 640 x 480, minimum 102 x 77
  const RECT frame{0, 27, 640, 453};
  // Bottom-right dragged up-left past the top-left: stops at the minimum, never inverted.
  for (POINT p : {POINT{-50, -50}, POINT{-50, 27}}) {
    const RECT small = DragTrimCorner(frame, 5, p, 0, 640, 480, fit);
    EXPECT_EQ(small.left, 0);
    EXPECT_EQ(small.top, 27);
    const int w = small.right - small.left, h = small.bottom - small.top;
    EXPECT_EQ(std::max(w, h), 102);
    EXPECT_EQ(std::min(w, h), 68);  // 102 x 2/3 rounded
  }
  // Dragged so the box is taller than wide: the frame turns portrait, width = height x 2/3.
  const RECT tall = DragTrimCorner(frame, 5, {200, 400}, 0, 640, 480, fit);
  EXPECT_EQ(tall.bottom - tall.top, 373);
  EXPECT_EQ(tall.right - tall.left, 249);
  // Free size: each side on its own, at least the minimum.
  const RECT free = DragTrimCorner({0, 0, 640, 480}, 1, {600, 100}, kFreeSize, 640, 480, fit);
  EXPECT_EQ(free, (RECT{563, 100, 640, 480}));
  // Moving stops at the view's edges.
  EXPECT_EQ(MoveTrimFrame({100, 100, 300, 200}, -500, 900, 640, 480), (RECT{0, 380, 200, 480}));
}

TEST(RetouchTrim, CropStaysInsideThePicture) {
  // Free size unchanged crops to the whole photo.
  EXPECT_EQ(TrimRectToImage({0, 0, 640, 427}, kFreeSize, 640, 427, 3000, 2000, 640.0f / 3000), (RECT{0, 0, 3000, 2000}));
  // SQ15 on 3000 x 2000: centred square over the full height.
  const RECT sq = TrimRectToImage({106, 0, 533, 427}, 2, 640, 427, 3000, 2000, 640.0f / 3000);
  EXPECT_EQ(sq.top, 0);
  EXPECT_EQ(sq.bottom, 2000);
  EXPECT_EQ(sq.left, 496);
  // A frame at the right and bottom edge, where rounding of the view size
  // would carry the crop past the picture, is held inside it.
  const int W = 3001, H = 2001;
  const Fit f = ComputeFit(W, H, 640, 640);
  const RECT edge{f.viewWidth - 200, f.viewHeight - 150, f.viewWidth, f.viewHeight};
  const RECT crop = TrimRectToImage(edge, kFreeSize, f.viewWidth, f.viewHeight, W, H, f.scale);
  EXPECT_LE(crop.right, W);
  EXPECT_LE(crop.bottom, H);
  EXPECT_LT(crop.left, crop.right);
  EXPECT_LT(crop.top, crop.bottom);
  const RECT beyond = TrimRectToImage({900, 900, 1200, 1200}, kFreeSize, 640, 427, 3000, 2000, 640.0f / 3000);
  EXPECT_LE(beyond.right, 3000);
  EXPECT_LE(beyond.bottom, 2000);
  EXPECT_GT(beyond.right, beyond.left);
}

TEST(RetouchPixels, RedEyeRule) {
  struct Case {
    int r, g, b;
    int r2, g2, b2;
  };
  const Case cases[] = {
      {120, 40, 100, 40, 40, 40},   // m = 50, 120 - 50 = 70 > 25
      {75, 40, 100, 75, 40, 100},   // 75 - 50 = 25: kept
      {255, 0, 0, 0, 0, 0},         // pure red becomes black
      {200, 200, 200, 200, 200, 200},
  };
  for (const Case& c : cases) {
    int r = c.r, g = c.g, b = c.b;
    RedEyePixel(r, g, b);
    EXPECT_EQ(r, c.r2);
    EXPECT_EQ(g, c.g2);
    EXPECT_EQ(b, c.b2);
  }
  // Only the ellipse inscribed in the band changes; corners keep their red.
  QImage img(40, 40, QImage::Format_RGB32);
  img.fill(qRgb(255, 0, 0));
  RedEyeFix(img, {10, 10, 30, 30});
  EXPECT_EQ(img.pixel(20, 20), qRgb(0, 0, 0));
  EXPECT_EQ(img.pixel(10, 10), qRgb(255, 0, 0));
  EXPECT_EQ(img.pixel(5, 20), qRgb(255, 0, 0));
  // A band past the picture's edge and an empty band are safe.
  RedEyeFix(img, {30, 30, 90, 90});
  RedEyeFix(img, {10, 10, 10, 30});
  EXPECT_EQ(img.pixel(0, 0), qRgb(255, 0, 0));
  const POINT limited = LimitRedEyeBand({100, 100}, {700, -500});
  EXPECT_EQ(limited.x, 400);
  EXPECT_EQ(limited.y, -200);
}

TEST(RetouchPixels, ColourGains) {
  struct Case {
    int amount;
    float main, green;
    QRgb out;  // from (100, 100, 100)
  };
  const Case cases[] = {
      {-100, 1.6451613f, 1.0851064f, qRgb(164, 108, 100)},
      {0, 1.0f, 1.0f, qRgb(100, 100, 100)},
      {100, 1.6451613f, 1.3076923f, qRgb(100, 130, 164)},
  };
  for (const Case& c : cases) {
    const ColourGains g = ColourGainsFor(c.amount);
    EXPECT_NEAR(g.main, c.main, 1e-5);
    EXPECT_NEAR(g.green, c.green, 1e-5);
    QImage src(2, 1, QImage::Format_RGB32), dst(2, 1, QImage::Format_RGB32);
    src.setPixel(0, 0, qRgb(100, 100, 100));
    src.setPixel(1, 0, qRgb(250, 250, 250));
    ApplyColour(src, dst, c.amount);
    EXPECT_EQ(dst.pixel(0, 0), c.out) << c.amount;
    EXPECT_LE(qRed(dst.pixel(1, 0)), 255);
  }
  // Moving from -50 to +50 shows +50 without a trace of the red boost.
  QImage src(1, 1, QImage::Format_RGB32), a(1, 1, QImage::Format_RGB32), b(1, 1, QImage::Format_RGB32);
  src.setPixel(0, 0, qRgb(100, 100, 100));
  ApplyColour(src, a, -50);
  ApplyColour(src, a, 50);
  ApplyColour(src, b, 50);
  EXPECT_EQ(a.pixel(0, 0), b.pixel(0, 0));
  EXPECT_EQ(qRed(b.pixel(0, 0)), 100);
}

TEST(RetouchStraighten, InnerSizeAndCrop) {
  for (float angle : {5.0f, -5.0f}) {
    const Straighten s = StraightenFor(640, 480, angle);
    EXPECT_EQ(s.innerWidth, 594);
    EXPECT_EQ(s.innerHeight, 422);
    EXPECT_NEAR(s.scale, 480.0f / 422.0f, 1e-5);
    EXPECT_EQ(StraightenCrop(4000, 3000, s.scale), (RECT{242, 181, 242 + 3516, 181 + 2637}));
  }
  const Straighten zero = StraightenFor(640, 480, 0.0f);
  EXPECT_EQ(zero.innerWidth, 640);
  EXPECT_EQ(zero.innerHeight, 480);
  EXPECT_FLOAT_EQ(zero.scale, 1.0f);
  EXPECT_FLOAT_EQ(StraightenAngle(100), 5.0f);
  EXPECT_FLOAT_EQ(StraightenAngle(-1), -0.05f);
  // The turned photo has no white corners.
  QImage img(400, 300, QImage::Format_RGB32);
  img.fill(qRgb(10, 20, 30));
  const QImage turned = StraightenImage(img, 5.0f, StraightenFor(400, 300, 5.0f).scale);
  for (QPoint p : {QPoint(0, 0), QPoint(turned.width() - 1, 0), QPoint(0, turned.height() - 1),
                   QPoint(turned.width() - 1, turned.height() - 1)})
    EXPECT_LT(qRed(turned.pixel(p)), 60) << p.x() << "," << p.y();
}

TEST(RetouchStamps, BoxesAndSizes) {
  const int sizes[] = {0, 12, 18, 24, 30, 36, 0};
  for (int step = 0; step <= 6; ++step) EXPECT_EQ(SizeOfStep(step), sizes[step]);
  EXPECT_EQ(DateStampRect(640, 480, 1), (RECT{498, 436, 618, 458}));
  EXPECT_EQ(DateStampRect(640, 480, 5), (RECT{640 - 396 - 10, 480 - 72 - 20, 640 - 36 - 10, 480 - 36 - 10}));
  // Clicks near the right edge or the top and bottom start no caption.
  EXPECT_TRUE(CaptionMayStart({100, 100}, 640, 480, 12));
  EXPECT_FALSE(CaptionMayStart({611, 100}, 640, 480, 12));
  EXPECT_FALSE(CaptionMayStart({100, 10}, 640, 480, 12));
  EXPECT_FALSE(CaptionMayStart({100, 470}, 640, 480, 12));
  EXPECT_EQ(NewCaptionRect({100, 100}, 640, 12), (RECT{100, 89, 300, 111}));
  EXPECT_EQ(NewCaptionRect({500, 100}, 640, 12).right, 640);
  EXPECT_EQ(RenderPoints(12, 0.16f), 75);
  EXPECT_EQ(PointsToPixels(12), 16);
  EXPECT_EQ(TrimCaption(QStringLiteral("  abc  ")), QStringLiteral("abc"));
  EXPECT_EQ(TrimCaption(QStringLiteral("\tabc ")), QStringLiteral("\tabc"));
}

TEST(RetouchExifDate, Validity) {
  struct Case {
    const char* text;
    bool valid;
  };
  const Case cases[] = {
      {"2012:05:31 10:00:00", true},  {"1970:01:01 09:00:00", false}, {"1970:01:01 12:00:00", true},
      {"1970:01:01 11:59:59", false}, {"2012:13:01 10:00:00", false}, {"1969:12:31 23:00:00", false},
      {"3000:12:31 23:59:59", true},  {"3001:01:01 00:00:00", false}, {"2012:05:00 10:00:00", false},
      {"2012:05:31 24:00:00", false}, {"2012:05:31 10:60:00", false}, {"    :  :     :  :  ", false},
      {"", false},                    {"2012:05:31", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidExifDate(c.text), c.valid) << c.text;
  EXPECT_EQ(FormatExifDate("2012:05:31 07:08:09"), QStringLiteral("2012.05.31 07:08:09"));
  EXPECT_EQ(FormatExifDate("1970:01:01 09:00:00"), QString());
}

TEST(RetouchNames, SaveAsProposalAndSameName) {
  std::set<QString> taken = {QStringLiteral("IMG_0001_1.JPG")};
  auto isTaken = [&](const QString& n) { return taken.count(n) > 0; };
  EXPECT_EQ(ProposeSaveAsName(QStringLiteral("IMG_0001.JPG"), isTaken), QStringLiteral("IMG_0001_2.JPG"));
  taken.clear();
  EXPECT_EQ(ProposeSaveAsName(QStringLiteral("IMG_0001.JPG"), isTaken), QStringLiteral("IMG_0001_1.JPG"));
  EXPECT_EQ(ProposeSaveAsName(QStringLiteral("photo"), isTaken), QStringLiteral("_1.photo"));

  EXPECT_EQ(FolderOfPath(QStringLiteral("/home/a/b.jpg")), QStringLiteral("/home/a"));
  EXPECT_EQ(FolderOfPath(QStringLiteral("b.jpg")), QString());
  // A name without a folder never becomes a file at the root.
  EXPECT_EQ(JoinFolderName(QString(), QStringLiteral("b.jpg")), QStringLiteral("b.jpg"));
  EXPECT_EQ(JoinFolderName(QStringLiteral("/x"), QStringLiteral("b.jpg")), QStringLiteral("/x/b.jpg"));

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Names differing in case are different files here.
  EXPECT_TRUE(IsSamePhoto(dir.path(), QStringLiteral("A.jpg"), dir.path() + QStringLiteral("/."), QStringLiteral("A.jpg")));
  EXPECT_FALSE(IsSamePhoto(dir.path(), QStringLiteral("a.jpg"), dir.path(), QStringLiteral("A.jpg")));
  EXPECT_FALSE(IsSamePhoto(dir.path() + QStringLiteral("/sub"), QStringLiteral("A.jpg"), dir.path(), QStringLiteral("A.jpg")));
  // The extension check does not mind the case.
  EXPECT_EQ(WithJpegExtension(QStringLiteral("a.JPG")), QStringLiteral("a.JPG"));
  EXPECT_EQ(WithJpegExtension(QStringLiteral("a.Jpeg")), QStringLiteral("a.Jpeg"));
  EXPECT_EQ(WithJpegExtension(QStringLiteral("a.png")), QStringLiteral("a.png.jpg"));
}
