// Metafile playback: pictures written with libEMF (an independent writer with
// a GDI-like interface) and record by record with EmfBuilder, drawn at small
// sizes and checked at probe pixels, in both drawing modes.
#include "model/emf/CSCEMFdcRenderer.h"
#include "model/emf/DrawEMF.h"
#include "model/emf/SCEMFRasterizer.h"
#include "platform/Fonts.h"
#include "services/image/DecodeLimits.h"
#include "tests/support/EmfBuilder.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <functional>
#include <thread>

#include <libEMF/emf.h>

using ac::test::EmfBuilder;
using ac::test::Fields;

namespace {

// Each channel here is 0 or 255, so two different colours of this set differ by 255 in at least
// one channel. Near's tolerance therefore cannot take one of them for another.
const QColor kWhite(255, 255, 255), kBlack(0, 0, 0), kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255);

// Plays a metafile over a white page, so a white probe means that nothing was drawn there or that
// white was. The output rectangle is the whole image, which makes size also the scale. At 100 x
// 100, the coordinates in the hand-built records equal pixel positions. Both pointers are
// optional: result receives DrawEMFData's return value, and refusedBitmaps is handed on as it is,
// null included.
QImage Render(const QByteArray& emf, int mode = 1, QSize size = {100, 100}, int* result = nullptr,
             int* refusedBitmaps = nullptr) {
  QImage img(size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::white);
  QPainter p(&img);
  const int r = DrawEMFData(&p, emf, mode, QRectF(QPointF(0, 0), size), refusedBitmaps);
  // The painter has to finish with the image before its pixels are read or the image is handed
  // out.
  p.end();
  if (result) *result = r;
  return img;
}

// Compares channel by channel, limits included: with the default tolerance a red of 215 still
// passes for 255, and 214 does not. The slack absorbs antialiasing and rounding in blends. Alpha
// is ignored, so a transparent pixel can pass as black; tests that care about coverage check
// qAlpha themselves.
bool Near(QRgb px, const QColor& c, int tol = 40) {
  return std::abs(qRed(px) - c.red()) <= tol && std::abs(qGreen(px) - c.green()) <= tol &&
         std::abs(qBlue(px) - c.blue()) <= tol;
}

std::string Describe(QRgb px) {
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(qRed(px)).arg(qGreen(px)).arg(qBlue(px)).arg(qAlpha(px)).toStdString();
}

struct Probe {
  int x, y;
  QColor colour;
};

// For images that were not made by Render, such as a picture placed inside a larger page. The
// check is non-fatal, so one run reports each probe that misses.
void ExpectProbes(const QImage& img, std::initializer_list<Probe> probes, const char* what) {
  for (const Probe& p : probes)
    EXPECT_TRUE(Near(img.pixel(p.x, p.y), p.colour))
        << what << " at (" << p.x << "," << p.y << "): " << Describe(img.pixel(p.x, p.y));
}

// A picture built record by record, and what it must show in both modes.
struct DrawCase {
  const char* name;
  // Called once per case with an empty builder. The bytes it yields are then played in both modes,
  // so a case cannot build different records for different modes.
  std::function<void(EmfBuilder&)> build;
  std::vector<Probe> probes;
};

// Plays the picture in both modes at 100 x 100 and checks the probes.
void CheckPicture(const char* name, const QByteArray& emf, const std::vector<Probe>& probes) {
  for (int mode : {0, 1}) {
    // Starts at 0, the failure value, so a result that is never written fails the check below.
    // That check is non-fatal, and the probes are still compared after it.
    int ok = 0;
    const QImage img = Render(emf, mode, {100, 100}, &ok);
    EXPECT_EQ(ok, 1) << name;
    for (const Probe& p : probes)
      EXPECT_TRUE(Near(img.pixel(p.x, p.y), p.colour))
          << name << " mode " << mode << " at (" << p.x << "," << p.y << "): " << Describe(img.pixel(p.x, p.y));
  }
}

void RunDrawCases(const std::vector<DrawCase>& cases) {
  for (const DrawCase& c : cases) {
    // A new builder for each case keeps object numbers, map modes and clips of one picture from
    // leaking into the next. Cases can therefore reuse object numbers 1 and 2 freely.
    EmfBuilder b;
    c.build(b);
    CheckPicture(c.name, b.done(), c.probes);
  }
}

// A picture written by libEMF: 100 x 100 reference pixels (libEMF's reference
// device has 1024 x 768 pixels on 320 x 240 mm, so 3125 hundredths of a mm).
QByteArray LibEmf(const std::function<void(HDC)>& draw) {
  // The metafile is written to disk, so the folder must stay alive until ReadFile has returned the
  // bytes.
  ac::test::TempFolder dir;
  const QByteArray path = dir.File("pic.emf").toLocal8Bit();
  // The frame is in hundredths of a millimetre: 100 pixels x 320 mm / 1024 pixels = 31.25 mm,
  // which is 3125. The vertical ratio 240 / 768 is the same, so one number serves both sides.
  RECT frame{0, 0, 3125, 3125};
  // The description has to end in two null characters. The literal supplies one and the compiler
  // adds the other.
  HDC dc = CreateEnhMetaFileA(0, path.constData(), &frame, "test\0");
  draw(dc);
  // Closing completes the file, so it must come before the read. Deleting the handle only releases
  // it; the file on disk stays.
  DeleteEnhMetaFile(CloseEnhMetaFile(dc));
  return ac::test::ReadFile(QString::fromLocal8Bit(path));
}

}  // namespace

// ------------------------------------------------------------ libEMF pictures

TEST(EmfPlayback, LibEmfFamiliesInBothModes) {
  struct Case {
    const char* name;
    std::function<void(HDC)> draw;
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      {"rectangle with pen and brush",
       [](HDC dc) {
         // A pen of width 6 is centred on the outline, so the left edge covers about x = 17 to 23.
         // The probe at x = 20 is in the pen and the one at 50 in the fill.
         SelectObject(dc, CreatePen(PS_SOLID, 6, RGB(255, 0, 0)));
         SelectObject(dc, CreateSolidBrush(RGB(0, 0, 255)));
         Rectangle(dc, 20, 20, 80, 80);
       },
       {{50, 50, kBlue}, {20, 50, kRed}, {10, 10, kWhite}}},
      {"default pen and brush of a device context",
       [](HDC dc) { Rectangle(dc, 20, 20, 80, 80); },
       {{50, 50, kWhite}, {20, 50, kBlack}}},
      {"ellipse",
       [](HDC dc) {
         // Without the null pen the default black outline would be drawn, and the probe at
         // (50,12), only two pixels inside the top of the ellipse, could meet it instead of the
         // green fill.
         SelectObject(dc, GetStockObject(NULL_PEN));
         SelectObject(dc, CreateSolidBrush(RGB(0, 255, 0)));
         Ellipse(dc, 10, 10, 90, 90);
       },
       {{50, 50, kGreen}, {12, 12, kWhite}, {50, 12, kGreen}}},
      {"polygon and polyline",
       [](HDC dc) {
         SelectObject(dc, CreateSolidBrush(RGB(255, 0, 0)));
         POINT tri[3] = {{10, 90}, {50, 10}, {90, 90}};
         Polygon(dc, tri, 3);
         // Selected after the polygon is drawn, so the triangle keeps the default pen and only the
         // line is blue. Width 4 around y = 95 covers about 93 to 97.
         SelectObject(dc, CreatePen(PS_SOLID, 4, RGB(0, 0, 255)));
         POINT line[2] = {{0, 95}, {100, 95}};
         Polyline(dc, line, 2);
       },
       {{50, 60, kRed}, {10, 20, kWhite}, {50, 95, kBlue}}},
      {"move, line and bezier",
       [](HDC dc) {
         SelectObject(dc, CreatePen(PS_SOLID, 6, RGB(0, 0, 0)));
         // Every step goes on from the current position: LineTo leaves it at (90,20), where the
         // curve begins, so the three points are two controls and an end. Halfway along, the curve
         // is at (50, 57.5). That is about 7 pixels from the probe at (50,50), while the pen
         // reaches only 3, so the probe must stay white.
         MoveToEx(dc, 10, 20, nullptr);
         LineTo(dc, 90, 20);
         POINT bez[3] = {{90, 60}, {10, 60}, {10, 80}};
         PolyBezierTo(dc, bez, 3);
       },
       {{50, 20, kBlack}, {50, 50, kWhite}, {10, 80, kBlack}}},
      {"path filled",
       [](HDC dc) {
         SelectObject(dc, CreateSolidBrush(RGB(0, 0, 255)));
         // From here to EndPath the calls are collected and not drawn. CloseFigure supplies the
         // last side, and FillPath needs the path to be ended first.
         BeginPath(dc);
         MoveToEx(dc, 10, 10, nullptr);
         LineTo(dc, 90, 10);
         LineTo(dc, 90, 90);
         LineTo(dc, 10, 90);
         CloseFigure(dc);
         EndPath(dc);
         FillPath(dc);
       },
       {{50, 50, kBlue}, {5, 5, kWhite}}},
      {"anisotropic mapping",
       [](HDC dc) {
         // The extents count only in a scalable map mode, so the mode is set first. Ten window
         // units on 100 viewport units make 10 pixels per unit, and the rectangle from 5 to 10
         // lands on pixels 50 to 100.
         SetMapMode(dc, MM_ANISOTROPIC);
         SetWindowExtEx(dc, 10, 10, nullptr);
         SetViewportExtEx(dc, 100, 100, nullptr);
         SelectObject(dc, GetStockObject(NULL_PEN));
         SelectObject(dc, CreateSolidBrush(RGB(255, 0, 0)));
         Rectangle(dc, 5, 5, 10, 10);
       },
       {{75, 75, kRed}, {25, 25, kWhite}}},
      {"text in the text colour",
       [](HDC dc) {
         SetTextColor(dc, RGB(255, 0, 0));
         SetBkMode(dc, OPAQUE);
         SetBkColor(dc, RGB(0, 255, 0));
         LOGFONTW lf{};
         // A negative height asks for the size of the characters themselves, a positive one for
         // the height of the whole line cell.
         lf.lfHeight = -40;
         lf.lfWeight = 900;
         const char16_t face[] = u"Noto Sans CJK JP";
         // Copied as bytes because the element type of the face name need not be char16_t. The
         // size includes the terminating zero: 17 units in all, which fit in the 32 of lfFaceName.
         std::memcpy(lf.lfFaceName, face, sizeof face);
         SelectObject(dc, CreateFontIndirectW(&lf));
         SetTextAlign(dc, TA_TOP | TA_LEFT);
         // U+25A0 is a solid square, so a probe in its middle hits ink without depending on the
         // strokes of a letter. The probe at (5,31) lies just inside the top left corner of the
         // text's box, above the ink, and so sees the opaque background.
         TextOutW(dc, 5, 30, reinterpret_cast<LPCWSTR>(u"\u25A0\u25A0"), 2);
       },
       {{20, 50, kRed}, {5, 31, kGreen}, {50, 90, kWhite}}},
  };
  for (const Case& c : cases) {
    const QByteArray emf = LibEmf(c.draw);
    // An empty file means the writer failed, and there would be nothing to play. The fatal check
    // stops the test there, before playback can report a misleading failure.
    ASSERT_FALSE(emf.isEmpty()) << c.name;
    CheckPicture(c.name, emf, c.probes);
  }
}

// ------------------------------------------------------------ records by hand

TEST(EmfPlayback, ShapesAndPathRecords) {
  // The first argument of rec is the record type and the list is its payload. In the arc, chord
  // and pie records the payload is the box followed by a start and an end point. Those points only
  // give directions from the centre of the box; for the pie they are (50,90) and (50,10), straight
  // down and straight up.
  RunDrawCases({
      {"round rectangle with zero corner is a rectangle",
       [](EmfBuilder& b) { b.nullPen().solidBrush(1, 255, 0, 0).rec(44, {10, 10, 90, 90, 0, 0}); },
       {{11, 11, kRed}, {50, 50, kRed}}},
      {"round rectangle corners are cut",
       [](EmfBuilder& b) { b.nullPen().solidBrush(1, 255, 0, 0).rec(44, {10, 10, 90, 90, 60, 60}); },
       {{12, 12, kWhite}, {50, 50, kRed}}},
      {"box given right to left",
       [](EmfBuilder& b) { b.nullPen().solidBrush(1, 0, 0, 255).rect(90, 90, 10, 10); },
       {{50, 50, kBlue}, {5, 5, kWhite}}},
      {"pie of the right half",
       [](EmfBuilder& b) {
         // From the bottom point counter-clockwise (on screen) to the top point: the right half.
         b.nullPen().solidBrush(1, 0, 255, 0).rec(47, {10, 10, 90, 90, 50, 90, 50, 10});
       },
       {{70, 50, kGreen}, {30, 50, kWhite}}},
      {"pie clockwise takes the other half",
       [](EmfBuilder& b) {
         // The same box and points as in the case before, with only the arc direction changed
         // first. The filled half must therefore change sides.
         b.nullPen().solidBrush(1, 0, 255, 0).rec(57, {2}).rec(47, {10, 10, 90, 90, 50, 90, 50, 10});
       },
       {{30, 50, kGreen}, {70, 50, kWhite}}},
      {"chord",
       [](EmfBuilder& b) { b.nullPen().solidBrush(1, 0, 0, 255).rec(46, {10, 10, 90, 90, 50, 90, 50, 10}); },
       {{80, 50, kBlue}, {45, 50, kWhite}}},
      {"arc with equal ends is a full ellipse",
       [](EmfBuilder& b) { b.pen(1, 0, 4, 0, 0, 0).rec(45, {10, 10, 90, 90, 90, 50, 90, 50}); },
       {{10, 50, kBlack}, {90, 50, kBlack}, {50, 10, kBlack}, {50, 50, kWhite}}},
      {"angle arc draws the line from the current position",
       [](EmfBuilder& b) {
         // With centre (50,50), radius 30 and start angle 0, the arc begins at (80,50). The line
         // from (0,50) to that point crosses the probe at (10,50). The sweep of 180 degrees then
         // goes counter-clockwise over the top, through (50,20), so the bottom point (50,80) stays
         // white.
         b.pen(1, 0, 4, 0, 0, 0).rec(27, {0, 50}).rec(41, Fields().ints({50, 50}).u(30).f(0).f(180));
       },
       {{10, 50, kBlack}, {50, 20, kBlack}, {50, 80, kWhite}}},
      {"polygon without pen gets a brush-coloured edge",
       [](EmfBuilder& b) { b.nullPen().solidBrush(1, 255, 0, 0).rec(3, {0, 0, 0, 0, 3, 10, 10, 90, 10, 50, 90}); },
       {{50, 30, kRed}, {5, 50, kWhite}}},
      {"poly-polygon alternate makes a hole",
       [](EmfBuilder& b) {
         // After the four bounds come the number of polygons (2), the total of points (8) and the
         // count of each polygon (4 and 4), then the points. The centre lies inside both squares,
         // an even number, so the alternate rule leaves it empty.
         b.nullPen().solidBrush(1, 0, 0, 255).rec(
             8, {0, 0, 0, 0, 2, 8, 4, 4, 10, 10, 90, 10, 90, 90, 10, 90, 30, 30, 70, 30, 70, 70, 30, 70});
       },
       {{20, 20, kBlue}, {50, 50, kWhite}}},
      {"poly-polygon winding fills both",
       [](EmfBuilder& b) {
         b.nullPen().solidBrush(1, 0, 0, 255).rec(19, {2}).rec(
             8, {0, 0, 0, 0, 2, 8, 4, 4, 10, 10, 90, 10, 90, 90, 10, 90, 30, 30, 30, 70, 70, 70, 70, 30});
       },
       {{20, 20, kBlue}, {50, 50, kBlue}}},
      {"poly-draw with a bezier and a closed figure",
       [](EmfBuilder& b) {
         // Four bounds, a count of 4, four points and then one type byte per point. The close flag
         // on the last byte draws the left side back to (10,10). Without it the probe at (10,50)
         // would be white.
         Fields f;
         f.ints({0, 0, 0, 0, 4, 10, 10, 90, 10, 90, 90, 10, 90});
         f.b(6).b(2).b(2).b(3);  // move, line, line, line + close
         b.pen(1, 0, 4, 0, 0, 0).rec(56, f.pad4());
       },
       {{50, 10, kBlack}, {10, 50, kBlack}, {50, 50, kWhite}}},
      {"ended path then move-to discards it",
       [](EmfBuilder& b) {
         // The rectangle between the begin and end records goes only into the path. The move-to
         // after the end drops that path, so the fill has nothing to work on. A red centre would
         // mean that the rectangle was drawn at once or that the path survived.
         b.solidBrush(1, 255, 0, 0).rec(59).rect(10, 10, 90, 90).rec(60).rec(27, {0, 0}).rec(62, {0, 0, 0, 0});
       },
       {{50, 50, kWhite}}},
      {"fill path then stroke path finds no path",
       [](EmfBuilder& b) {
         // Filling uses the path up, so the stroke record after it must draw nothing. Had the path
         // survived, the 8-pixel pen would make (20,50) black, as it does in the next case, where
         // one record fills and strokes.
         b.pen(1, 0, 8, 0, 0, 0).solidBrush(2, 0, 255, 0).rec(59).rect(20, 20, 80, 80).rec(60).rec(62, {0, 0, 0, 0}).rec(64, {0, 0, 0, 0});
       },
       {{50, 50, kGreen}, {20, 50, kGreen}}},
      {"stroke-and-fill path",
       [](EmfBuilder& b) {
         b.pen(1, 0, 8, 0, 0, 0).solidBrush(2, 0, 255, 0).rec(59).rect(20, 20, 80, 80).rec(60).rec(63, {0, 0, 0, 0});
       },
       {{50, 50, kGreen}, {20, 50, kBlack}}},
      {"filled path of three figures keeps them apart",
       [](EmfBuilder& b) {
         // Three closed squares, each begun by a move-to and drawn with poly-line-to. Joined
         // by lines, they would enclose the triangle (10,10) (70,70) (70,10) as well.
         const auto square = [&b](int x, int y) {
           // The poly-line-to carries three points, because the start comes from the move-to and
           // the close record supplies the fourth side.
           b.rec(27, {x, y}).rec(6, {0, 0, 0, 0, 3, x + 20, y, x + 20, y + 20, x, y + 20}).rec(61);
         };
         b.nullPen().solidBrush(1, 255, 0, 0).rec(59);
         // The order of the corners is what forms the triangle (10,10), (70,70), (70,10) if the
         // figures are run together. The probe at (55,35) lies inside that triangle and outside
         // all three squares, so it turns red as soon as a move-to fails to start a new figure.
         square(10, 10);
         square(70, 70);
         square(70, 10);
         b.rec(60).rec(62, {0, 0, 0, 0});
       },
       {{20, 20, kRed}, {80, 80, kRed}, {80, 20, kRed}, {55, 35, kWhite}, {62, 20, kWhite}, {40, 20, kWhite}}},
      {"clip path limits later drawing",
       [](EmfBuilder& b) {
         b.nullPen().solidBrush(1, 255, 0, 0).rec(59).rec(42, {0, 0, 50, 50}).rec(60).rec(67, {5}).rect(0, 0, 100, 100);
       },
       {{25, 25, kRed}, {75, 75, kWhite}}},
  });
}

namespace {

// A 2 x 1 bitmap record (red, white) of the layout of EMR_BITBLT and its
// relatives: fixed part, then BITMAPINFOHEADER and bits.
Fields BltFields(int x, int y, int w, int h, uint32_t rop, int srcW, int srcH, int fixedSize, const QColor* px,
                 int pw = 2, int ph = 1) {
  // Builds only the fixed part; the caller must append the same info and bits straight after it.
  // fixedSize has to be the true length up to that point, with the 8 bytes of record type and size
  // included: 8 + 16 bounds + 16 place and size + 4 operation + 8 source origin + 24 transform + 8
  // colour and usage + 16 offsets and lengths = 100.
  const QByteArray info = ac::test::DibInfo24(pw, ph), bits = ac::test::DibBits24(pw, ph, px);
  Fields f;
  f.ints({x, y, x + w, y + h}).ints({x, y}).ints({w, h}).u(rop).ints({0, 0}).identity().u(0xFFFFFF).u(0);
  // Offsets count from the start of the record: the header lies at fixedSize and the bits right
  // behind it. A wrong fixedSize makes playback read the bitmap from the wrong place.
  f.u(uint32_t(fixedSize)).u(uint32_t(info.size())).u(uint32_t(fixedSize + info.size())).u(uint32_t(bits.size()));
  if (fixedSize == 108) f.ints({srcW, srcH});  // the source size of the stretching records
  return f;
}

}  // namespace

TEST(EmfPlayback, BitmapRecordsAndRasterOperations) {
  // The left source pixel is red and the right one white, and the destination spans 10 to 90, so
  // the halves meet at x = 50. The copies are expected to fill that box even in the 100-byte form,
  // which carries no source size.
  const QColor redWhite[2] = {kRed, kWhite};
  auto blt = [&](uint32_t rop, int fixed) {
    const QByteArray info = ac::test::DibInfo24(2, 1), bits = ac::test::DibBits24(2, 1, redWhite);
    return BltFields(10, 10, 80, 80, rop, 2, 1, fixed, redWhite).bytes(info).bytes(bits).pad4();
  };
  // The expected colours follow from the operation on each channel. For the and-case, red and blue
  // share no channel and give black, while white and blue give blue. A blue ground is painted
  // first where the result depends on the destination or must be told apart from the white page.
  RunDrawCases({
      {"bitblt copy", [&](EmfBuilder& b) { b.rec(76, blt(0x00CC0020, 100)); }, {{20, 50, kRed}, {80, 50, kWhite}}},
      {"stretchblt copy", [&](EmfBuilder& b) { b.rec(77, blt(0x00CC0020, 108)); }, {{20, 50, kRed}, {80, 50, kWhite}}},
      {"bitblt and-ing the source onto blue",
       [&](EmfBuilder& b) { b.nullPen().solidBrush(1, 0, 0, 255).rect(0, 0, 100, 100).rec(76, blt(0x008800C6, 100)); },
       {{20, 50, kBlack}, {80, 50, kBlue}}},
      {"pattern-only bitblt whiteness is white",
       [&](EmfBuilder& b) {
         b.nullPen().solidBrush(1, 0, 0, 255).rect(0, 0, 100, 100);
         // With all four offsets and lengths 0 the record has no bitmap, so the operation must
         // work from the destination alone. The box is 10 to 90, and (5,5) shows that nothing
         // beyond it is touched.
         b.rec(76, Fields().ints({0, 0, 0, 0, 10, 10, 80, 80}).u(0x00FF0062).ints({0, 0}).identity().u(0).u(0).ints({0, 0, 0, 0}));
       },
       {{50, 50, kWhite}, {5, 5, kBlue}}},
      {"pattern-only bitblt destination invert",
       [&](EmfBuilder& b) {
         b.nullPen().solidBrush(1, 0, 0, 255).rect(0, 0, 100, 100);
         // Inverting the blue ground (0,0,255) gives (255,255,0), which is the yellow expected in
         // the middle.
         b.rec(76, Fields().ints({0, 0, 0, 0, 10, 10, 80, 80}).u(0x00550009).ints({0, 0}).identity().u(0).u(0).ints({0, 0, 0, 0}));
       },
       {{50, 50, QColor(255, 255, 0)}, {5, 5, kBlue}}},
      {"stretchdibits blackness ignores the bits",
       [&](EmfBuilder& b) { b.stretchDib(10, 10, 80, 80, 2, 1, redWhite, 0x00000042); },
       {{20, 50, kBlack}, {80, 50, kBlack}}},
      {"maskblt without mask uses its foreground operation",
       [&](EmfBuilder& b) {
         const QByteArray info = ac::test::DibInfo24(2, 1), bits = ac::test::DibBits24(2, 1, redWhite);
         // The top two bytes hold two operations: 0x55 for the background and 0xCC, source copy,
         // for the foreground. Without a mask the foreground one applies everywhere. If the
         // background one were used, the white page would be inverted to black.
         Fields f = BltFields(10, 10, 80, 80, 0x55CC1234, 2, 1, 128, redWhite);
         // These seven values are the mask's origin, transform-free fields and lengths. They add
         // 28 bytes to the common 100, which gives the 128 passed above as the fixed size.
         f.ints({0, 0}).u(0).u(0).u(0).u(0).u(0).bytes(info).bytes(bits).pad4();
         b.rec(78, f);
       },
       {{20, 50, kRed}, {80, 50, kWhite}}},
      {"transparentblt leaves white out",
       [&](EmfBuilder& b) {
         b.nullPen().solidBrush(1, 0, 0, 255).rect(0, 0, 100, 100);
         // In this record the field that otherwise holds the raster operation is the colour to
         // leave out, here white. The right half of the bitmap therefore shows the blue ground.
         b.rec(116, blt(0x00FFFFFF, 108));
       },
       {{20, 50, kRed}, {80, 50, kBlue}}},
      {"alphablend at half strength",
       [&](EmfBuilder& b) {
         b.nullPen().solidBrush(1, 0, 0, 255).rect(0, 0, 100, 100);
         // The operation field carries the blend settings here, and its 0x80 is a constant
         // strength of 128 out of 255. Red over blue gives about (128,0,127), and white over blue
         // gives (128,128,255).
         b.rec(114, blt(0x00800000, 108));
       },
       {{20, 50, QColor(128, 0, 127)}, {80, 50, QColor(128, 128, 255)}}},
      {"set pixel", [&](EmfBuilder& b) { b.rec(15, Fields().ints({5, 5}).rgb(255, 0, 0)); }, {{5, 5, kRed}, {7, 7, kWhite}}},
      {"rectangle gradient",
       [&](EmfBuilder& b) {
         Fields f;
         // After the bounds come two vertices, one mesh entry and the mode. Each vertex has a
         // position and four 16-bit channels whose high byte is the 8-bit value, so 0xFF00 stands
         // for 255. The closing pair names the two vertices by index.
         f.ints({0, 0, 0, 0}).u(2).u(1).u(0);
         f.ints({10, 10}).h(0xFF00).h(0).h(0).h(0);
         f.ints({90, 90}).h(0).h(0).h(0xFF00).h(0);
         f.u(0).u(1);
         b.rec(118, f);
       },
       {{12, 50, kRed}, {88, 50, kBlue}, {50, 50, QColor(128, 0, 128)}, {9, 50, kRed}, {95, 50, kWhite}}},
      {"triangle gradient",
       [&](EmfBuilder& b) {
         Fields f;
         // Three vertices and one triangle. The long side runs from (100,0) to (0,100), so the
         // probe at (90,90), where x + y is 180, is outside and must stay white.
         f.ints({0, 0, 0, 0}).u(3).u(1).u(2);
         f.ints({0, 0}).h(0xFF00).h(0).h(0).h(0);
         f.ints({100, 0}).h(0).h(0xFF00).h(0).h(0);
         f.ints({0, 100}).h(0).h(0).h(0xFF00).h(0);
         f.u(0).u(1).u(2);
         b.rec(118, f);
       },
       {{2, 2, kRed}, {95, 2, kGreen}, {2, 95, kBlue}, {90, 90, kWhite}}},
  });
}

TEST(EmfPlayback, ClippingRegionsAndStates) {
  // RGNDATA of one rectangle, in reference-device pixels.
  auto region = [](int l, int t, int r, int b) {
    // A 32-byte header followed by one rectangle of 16 bytes, first as the bounds and then as the
    // data. The total is the 48 that each record below states as its region size; a region with
    // more rectangles would need both numbers changed.
    return Fields().u(32).u(1).u(1).u(16).ints({l, t, r, b}).ints({l, t, r, b});
  };
  RunDrawCases({
      {"intersect clip rectangle",
       [](EmfBuilder& b) { b.nullPen().solidBrush(1, 255, 0, 0).rec(30, {0, 0, 50, 50}).rect(0, 0, 100, 100); },
       {{25, 25, kRed}, {75, 75, kWhite}}},
      {"exclude clip rectangle",
       [](EmfBuilder& b) { b.nullPen().solidBrush(1, 255, 0, 0).rec(29, {0, 0, 50, 50}).rect(0, 0, 100, 100); },
       {{25, 25, kWhite}, {75, 75, kRed}}},
      {"select clip region then reset to the whole picture",
       [&](EmfBuilder& b) {
         b.nullPen().solidBrush(1, 255, 0, 0);
         Fields sel;
         sel.u(48).u(5).bytes(region(0, 0, 50, 50).data());
         b.rec(75, sel).rect(0, 0, 100, 100);
         // A region size of 0 with the same mode removes the clip. The blue rectangle lies wholly
         // outside the old clip of 0 to 50, so it can show only if the reset worked.
         b.rec(75, Fields().u(0).u(5)).solidBrush(2, 0, 0, 255).rect(60, 60, 100, 100);
       },
       {{25, 25, kRed}, {55, 55, kWhite}, {80, 80, kBlue}}},
      {"offset clip region",
       [](EmfBuilder& b) {
         b.nullPen().solidBrush(1, 255, 0, 0).rec(30, {0, 0, 50, 50}).rec(26, {50, 50}).rect(0, 0, 100, 100);
       },
       {{25, 25, kWhite}, {75, 75, kRed}}},
      {"invert region",
       [&](EmfBuilder& b) {
         Fields f;
         f.ints({0, 0, 50, 50}).u(48).bytes(region(0, 0, 50, 50).data());
         b.rec(73, f);
       },
       {{25, 25, kBlack}, {75, 75, kWhite}}},
      {"fill region with a brush object",
       [&](EmfBuilder& b) {
         b.rec(39, Fields().u(1).u(0).rgb(0, 255, 0).u(0));
         Fields f;
         // The record names its brush by object number, so the brush made above is never selected.
         // The region, 10 to 50, is what gets filled; the bounds in front are not.
         f.ints({0, 0, 50, 50}).u(48).u(1).bytes(region(10, 10, 50, 50).data());
         b.rec(71, f);
       },
       {{30, 30, kGreen}, {75, 75, kWhite}}},
      {"save, change, restore brings the clip and brush back",
       [](EmfBuilder& b) {
         // Both the brush and the clip are changed after the save. The centre is red only if both
         // come back: a lost brush would make it blue, and a clip left at 0 to 10 would keep it
         // white.
         b.nullPen().solidBrush(1, 255, 0, 0).rec(33).solidBrush(2, 0, 0, 255).rec(30, {0, 0, 10, 10}).rec(34, {-1});
         b.rect(0, 0, 100, 100);
       },
       {{50, 50, kRed}}},
      {"restore beyond the saved states changes nothing",
       [](EmfBuilder& b) {
         // Only two states are saved, so -5 points below the first of them. The restore is ignored
         // as a whole, and the blue brush selected last stays in use.
         b.nullPen().solidBrush(1, 255, 0, 0).rec(33).rec(33).solidBrush(2, 0, 0, 255).rec(34, {-5}).rect(0, 0, 100, 100);
       },
       {{50, 50, kBlue}}},
      {"world transform composes with the viewport scale",
       [](EmfBuilder& b) {
         // Window 50 on viewport 100 doubles everything. The world transform comes first: x from 0
         // to 10 moves to 25 to 35 and is then doubled to 50 to 70. In the other order the
         // rectangle would end at 45 and miss the probe at x = 55.
         b.nullPen().solidBrush(1, 255, 0, 0).rec(17, {8}).rec(9, {50, 50}).rec(11, {100, 100});
         b.rec(35, Fields().f(1).f(0).f(0).f(1).f(25).f(0)).rect(0, 0, 10, 10);
       },
       {{55, 5, kRed}, {5, 5, kWhite}}},
      {"left-multiplied world transform",
       [](EmfBuilder& b) {
         b.nullPen().solidBrush(1, 255, 0, 0).rec(36, Fields().f(2).f(0).f(0).f(2).f(0).f(0).u(2)).rect(0, 0, 25, 25);
       },
       {{45, 45, kRed}, {55, 55, kWhite}}},
      {"text inside a path becomes its outline",
       [](EmfBuilder& b) {
         const char16_t face[32] = u"Noto Sans CJK JP";
         b.rec(82, Fields().u(1).ints({-90, 0, 0, 0, 400}).u(0).u(0).bytes(QByteArray(reinterpret_cast<const char*>(face), 64)));
         // The text colour is blue and the brush red. Glyphs in a path are filled with the brush,
         // so a blue probe would mean that the text was drawn directly instead of joining the
         // path.
         b.rec(37, {1}).rec(22, {0}).rec(24, Fields().rgb(0, 0, 255)).nullPen().solidBrush(2, 255, 0, 0).rec(59);
         b.rec(84, Fields().ints({0, 0, 0, 0}).u(1).f(1).f(1).ints({0, 0}).u(1).u(60).u(0x100).u(0).h(0x25A0).pad4());
         b.rec(60).rec(62, {0, 0, 0, 0});
       },
       {{30, 50, kRed}, {98, 98, kWhite}}},
      {"text colour record is honoured",
       [](EmfBuilder& b) {
         b.rec(24, Fields().rgb(0, 0, 255)).rec(18, {1}).rec(22, {0});
         const char16_t face[32] = u"Noto Sans CJK JP";
         b.rec(82, Fields().u(1).ints({-90, 0, 0, 0, 400}).u(0).u(0).bytes(QByteArray(reinterpret_cast<const char*>(face), 64)));
         b.rec(37, {1});
         Fields t;  // EMR_EXTTEXTOUTW: bounds, mode, scales, EMRTEXT (no rectangle), string
         // The string offset 60 counts from the start of the record: 8 type and size + 16 bounds +
         // 4 mode + 8 scales + 8 position + 4 length + 4 offset + 4 options + 4 spacing offset.
         // With a rectangle in the record the string would begin 16 bytes later.
         t.ints({0, 0, 0, 0}).u(1).f(1).f(1).ints({0, 0}).u(1).u(60).u(0x100).u(0).h(0x25A0).pad4();
         b.rec(84, t);
       },
       {{30, 50, kBlue}}},
  });
}

TEST(EmfPlayback, HatchBackgroundFollowsTheBackgroundMode) {
  // A horizontal hatch in black over the whole picture: its background is
  // the background colour when opaque, and lets the white page show when transparent.
  for (int transparent : {0, 1}) {
    EmfBuilder b;
    b.nullPen().rec(25, Fields().rgb(0, 255, 0)).rec(18, {transparent ? 1 : 2});
    b.rec(39, Fields().u(1).u(2).rgb(0, 0, 0).u(0)).rec(37, {1}).rect(0, 0, 100, 100);
    const QImage img = Render(b.done());
    int black = 0, green = 0, white = 0;
    // Horizontal hatch lines repeat down the page, so a column of 16 pixels meets both lines and
    // gaps, while a single probe could hit either. The counts only need to be above 0, which
    // leaves the spacing of the lines free.
    for (int y = 40; y < 56; ++y) {
      const QRgb px = img.pixel(50, y);
      black += Near(px, kBlack, 60), green += Near(px, kGreen, 60), white += Near(px, kWhite, 60);
    }
    EXPECT_GT(black, 0) << transparent;
    EXPECT_EQ(green > 0, !transparent) << transparent;
    EXPECT_EQ(white > 0, bool(transparent)) << transparent;
  }
}

// The picture reaches far beyond its frame and is placed at 50 to 150 on a page of 200. Painting
// the margin would mean that the output rectangle was not applied as a clip.
TEST(EmfPlayback, NothingOutsideTheOutputRectangle) {
  EmfBuilder b;
  b.nullPen().solidBrush(1, 255, 0, 0).rect(-1000, -1000, 1000, 1000);
  QImage img(200, 200, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::white);
  QPainter p(&img);
  EXPECT_EQ(DrawEMFData(&p, b.done(), 1, QRectF(50, 50, 100, 100)), 1);
  p.end();
  ExpectProbes(img, {{100, 100, kRed}, {40, 40, kWhite}, {160, 160, kWhite}}, "default clip");
}

// ------------------------------------------------------------ broken files

TEST(EmfPlayback, MalformedFilesFailCleanly) {
  const QColor redWhite[2] = {kRed, kWhite};
  // Every damaged file starts from the same sound records, so a result of 0 comes from the one
  // thing changed or added. The builder is returned by value, and no case sees another's records.
  auto base = [] {
    EmfBuilder b;
    b.nullPen().solidBrush(1, 255, 0, 0).rect(0, 0, 50, 50);
    return b;
  };
  struct Case {
    const char* name;
    QByteArray data;
    int expect;
  };
  QByteArray badSignature = base().done();
  // The signature follows 8 bytes of type and size, 16 of bounds and 16 of frame, which puts it at
  // byte 40.
  badSignature[40] = 'X';
  QByteArray shortHeader = base().done().left(60);
  QByteArray truncated = base().done();
  truncated.chop(12);
  // 8 bytes of type and size and 14 of payload do make the 22 stated, so only the rule that sizes
  // are multiples of 4 is broken.
  QByteArray oddSize = base().rawRecord(43, 22, QByteArray(14, '\0')).done();
  QByteArray noDevice = base().rec(17, {2}).rect(0, 0, 500, -500).done();
  // The device's pixel and millimetre sizes take 16 bytes from byte 72 of the header. They are
  // divisors in the metric map mode selected above, so zeros must be caught while the picture
  // still counts as playable.
  std::memset(noDevice.data() + 72, 0, 16);  // reference device without pixels or millimetres
  // Sizes and counts must be checked without wrapping. For example, 0x40000000 points of 8 bytes
  // are 2^33 bytes, which is 0 in 32 bits and would pass a naive length test. Likewise 0x7FFFFFF0
  // + 0x7FFFFFFF does not fit an int. Extreme coordinates and unknown records are still a valid
  // picture and give 1; a record that points past its own end gives 0.
  const Case cases[] = {
      {"well formed", base().done(), 1},
      {"reference device without sizes", noDevice, 1},
      {"unknown record types are skipped", base().rec(200, {1, 2, 3}).rec(69, {0}).done(), 1},
      {"empty", QByteArray(), 0},
      {"bad signature", badSignature, 0},
      {"header cut short", shortHeader, 0},
      {"truncated", truncated, 0},
      {"no end record", base().unfinished(), 0},
      {"record size past the end", base().rawRecord(43, 4000, QByteArray(16, '\0')).done(), 0},
      {"record size below 8", base().rawRecord(43, 4, QByteArray()).done(), 0},
      {"record size not a multiple of 4", oddSize, 0},
      {"rectangle too short", base().rawRecord(43, 12, QByteArray(4, '\0')).done(), 0},
      {"huge polyline count", base().rec(4, {0, 0, 0, 0, 0x40000000, 1, 1}).done(), 0},
      {"poly-polygon counts over the total", base().rec(8, {0, 0, 0, 0, 1, 2, 5, 1, 1, 2, 2}).done(), 0},
      {"bitmap offset past the record",
       base().rec(81, Fields().ints({0, 0, 10, 10, 0, 0, 0, 0, 2, 1}).u(80).u(40).u(5000).u(16).u(0).u(0x00CC0020).ints({10, 10})).done(),
       0},
      {"text string past the record",
       base().rec(84, Fields().ints({0, 0, 0, 0}).u(1).f(1).f(1).ints({0, 0}).u(500).u(60).u(0x100).u(0)).done(), 0},
      {"gradient mesh past the record", base().rec(118, Fields().ints({0, 0, 0, 0}).u(1).u(1000).u(0)).done(), 0},
      {"coordinates at the ends of the integer range",
       base()
           .stretchDib(0x7FFFFFF0, -0x7FFFFFF0, 0x7FFFFFFF, 0x7FFFFFFF, 2, 1, redWhite, 0x008800C6)
           .rec(75, Fields().u(48).u(2).u(32).u(1).u(1).u(16).ints({INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}).ints(
                        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}))
           .rec(53, Fields().ints({INT32_MAX, INT32_MIN}).rgb(0, 0, 0).u(1))
           .rec(44, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX})
           .done(),
       1},
      {"object index out of range is ignored", base().rec(39, Fields().u(9999).u(0).rgb(1, 2, 3).u(0)).done(), 1},
  };
  for (const Case& c : cases)
    for (int mode : {0, 1}) {
      // Starts at -1, which is neither of the two expected results, so a result that is never set
      // fails for good and bad files alike.
      int ok = -1;
      Render(c.data, mode, {64, 64}, &ok);
      EXPECT_EQ(ok, c.expect) << c.name << " mode " << mode;
    }
}

TEST(EmfPlayback, FilesOnDisk) {
  ac::test::TempFolder dir;
  EmfBuilder b;
  b.nullPen().solidBrush(1, 0, 0, 255).rect(0, 0, 100, 100);
  ASSERT_TRUE(ac::test::WriteFile(dir.File("ok.emf"), b.done()));
  ASSERT_TRUE(ac::test::WriteFile(dir.File("empty.emf"), QByteArray()));
  ASSERT_TRUE(ac::test::WriteFile(dir.File("junk.emf"), QByteArray("not a metafile at all, not even close")));
  QImage img(40, 40, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::white);
  QPainter p(&img);
  struct Case {
    QString path;
    int expect;
  };
  // Besides bad contents, the paths themselves are bad in the last three: a missing file, an empty
  // path and a folder. All use the same painter, so the blue probe afterwards also shows that the
  // failed calls did not paint over the good picture.
  const Case cases[] = {{dir.File("ok.emf"), 1},     {dir.File("empty.emf"), 0}, {dir.File("junk.emf"), 0},
                        {dir.File("missing.emf"), 0}, {QString(), 0},             {dir.Path(), 0}};
  for (const Case& c : cases) EXPECT_EQ(DrawEMF(&p, c.path, 1, QRect(0, 0, 40, 40)), c.expect) << c.path.toStdString();
  p.end();
  EXPECT_TRUE(Near(img.pixel(20, 20), kBlue));

  const QImage natural = RasterizeEMF(dir.File("ok.emf"));
  ASSERT_EQ(natural.size(), QSize(100, 100));
  EXPECT_TRUE(Near(natural.pixel(50, 50), kBlue));
  EXPECT_TRUE(RasterizeEMF(dir.File("junk.emf")).isNull());
  // A file put in the place of one drawn before is drawn as it is now.
  EmfBuilder red;
  // The second, small rectangle makes this file longer than the blue one, so the two differ in
  // length as well as in contents. A blue pixel below would mean that the earlier file was still
  // being used.
  red.nullPen().solidBrush(1, 255, 0, 0).rect(0, 0, 100, 100).rect(0, 0, 10, 10);
  ASSERT_TRUE(ac::test::WriteFile(dir.File("ok.emf"), red.done()));
  EXPECT_TRUE(Near(RasterizeEMF(dir.File("ok.emf")).pixel(50, 50), kRed));

  EmfBuilder half;
  // Only the left half is painted, and RasterizeEMFData must leave the rest transparent instead of
  // white. Near does not look at alpha, hence the direct checks.
  half.nullPen().solidBrush(1, 0, 0, 255).rect(0, 0, 50, 100);
  const QImage alpha = RasterizeEMFData(half.done());
  ASSERT_FALSE(alpha.isNull());
  EXPECT_EQ(qAlpha(alpha.pixel(25, 50)), 255);
  EXPECT_EQ(qAlpha(alpha.pixel(75, 50)), 0);
}

TEST(EmfPlayback, SameResultOnSeveralThreads) {
  EmfBuilder b;
  b.pen(1, 0, 3, 0, 0, 0).solidBrush(2, 0, 128, 255).rec(42, {5, 5, 95, 95});
  b.rec(82, Fields().u(3).ints({-30, 0, 0, 0, 400}).u(0).u(0).bytes(QByteArray(64, '\0'))).rec(37, {3});
  b.rec(84, Fields().ints({0, 0, 0, 0}).u(1).f(1).f(1).ints({10, 60}).u(2).u(60).u(0x100).u(0).h('A').h('b'));
  const QByteArray emf = b.done();
  const QImage reference = Render(emf);
  std::vector<QImage> results(4);
  std::vector<std::thread> threads;
  // The vector already has its full size, so no element moves while the threads run. Each thread
  // writes only its own element, and the metafile is only read.
  for (size_t i = 0; i < results.size(); ++i)
    threads.emplace_back([&, i] {
      for (int k = 0; k < 5; ++k) results[i] = Render(emf);
    });
  for (auto& t : threads) t.join();
  // The limit is 0: the text and outlines must match the single-threaded picture exactly. A small
  // tolerance would hide state shared between playbacks. The images are read only after all
  // threads have been joined.
  for (const QImage& r : results) EXPECT_LE(ac::test::MaxChannelDiff(r, reference), 0);
}

// ------------------------------------------------------------ pieces

TEST(EmfRenderer, TernaryRasterOperations) {
  // The operation byte is a truth table: for each bit, pattern, source and destination form the
  // index 4p + 2s + d, and the bit at that index is the result. 0x88 has bits 3 and 7 set, where
  // source and destination are both 1, so it means "and". The table applies to all 32 bits, which
  // is why whiteness is 0xFFFFFFFF and not 0xFFFFFF.
  struct Case {
    uint8_t rop;
    uint32_t p, s, d, expect;
  };
  const Case cases[] = {
      {0xCC, 0x00, 0x123456, 0xABCDEF, 0x123456},              // SRCCOPY
      {0x88, 0x00, 0xFF00FF, 0x0F0F0F, 0x0F000F},              // SRCAND
      {0xEE, 0x00, 0xF00000, 0x00000F, 0xF0000F},              // SRCPAINT
      {0x66, 0x00, 0xFFFF00, 0x0F0F0F, 0xF0F00F},              // SRCINVERT
      {0x55, 0x00, 0x000000, 0x00FF00, 0xFFFFFFFF & ~0x00FF00u}, // DSTINVERT
      {0xF0, 0xABCDEF, 0, 0, 0xABCDEF},                        // PATCOPY
      {0x00, 0x1, 0x2, 0x3, 0},                                // BLACKNESS
      {0xFF, 0, 0, 0, 0xFFFFFFFF},                             // WHITENESS
  };
  for (const Case& c : cases) EXPECT_EQ(EvalRop3(c.rop, c.p, c.s, c.d), c.expect) << int(c.rop);
}

TEST(EmfRenderer, DibDecoding) {
  // An uncompressed bitmap header of 40 bytes. A positive height means that the bottom row comes
  // first in the bits, a negative one the top row. The palette follows the header in the same
  // block. It is stored blue first, so an entry written with rgb(0, 0, 255) is expected to come
  // out red.
  auto header = [](int w, int h, int bits, uint32_t used = 0) {
    return Fields().u(40).i(w).i(h).h(1).h(uint16_t(bits)).u(0).u(0).i(0).i(0).u(used).u(0);
  };
  struct Case {
    const char* name;
    Fields info;
    QByteArray bits;
    QSize size;
    QRgb topLeft, bottomRight;
  };
  // Rows are padded to 4 bytes, so the 4 x 4 picture of 24 bits needs 4 x 12 = 48 bytes and is
  // refused with 8. Refused bitmaps come back as a null image, which has size 0 x 0. Run-length
  // data that jumps past the edges is not refused: those pixels are dropped and the picture stays
  // in colour 0.
  const Case cases[] = {
      {"1 bit, bottom-up", Fields(header(2, 2, 1)).rgb(0, 0, 0).rgb(255, 255, 255),
       QByteArray::fromHex("40000000" "80000000"), {2, 2}, qRgb(255, 255, 255), qRgb(255, 255, 255)},
      {"4 bit, top-down", Fields(header(2, -1, 4, 2)).rgb(0, 0, 255).rgb(0, 255, 0), QByteArray::fromHex("01000000"),
       {2, 1}, qRgb(255, 0, 0), qRgb(0, 255, 0)},
      {"8 bit", Fields(header(1, 1, 8, 1)).rgb(255, 0, 0), QByteArray::fromHex("00000000"), {1, 1}, qRgb(0, 0, 255),
       qRgb(0, 0, 255)},
      {"24 bit", header(1, 1, 24), QByteArray::fromHex("0000FF00"), {1, 1}, qRgb(255, 0, 0), qRgb(255, 0, 0)},
      {"32 bit without alpha is opaque", header(1, 1, 32), QByteArray::fromHex("00FF0000"), {1, 1},
       qRgb(0, 255, 0), qRgb(0, 255, 0)},
      {"bits too short", header(4, 4, 24), QByteArray(8, '\0'), {0, 0}, 0, 0},
      {"negative width", header(-4, 4, 24), QByteArray(64, '\0'), {0, 0}, 0, 0},
      {"8 bit run-length", Fields().u(40).i(4).i(2).h(1).h(8).u(1).u(0).i(0).i(0).u(2).u(0).rgb(0, 0, 0).rgb(0, 255, 0),
       QByteArray::fromHex("03010000" "02010001"), {4, 2}, qRgb(0, 255, 0), qRgb(0, 0, 0)},
      {"run-length delta past the edges", Fields().u(40).i(4).i(2).h(1).h(8).u(1).u(0).i(0).i(0).u(2).u(0).rgb(0, 0, 0).rgb(0, 255, 0),
       QByteArray::fromHex("0002FFFF" "0301" "0002FF00" "0301"), {4, 2}, qRgb(0, 0, 0), qRgb(0, 0, 0)},
      {"huge size", header(60000, 60000, 1), QByteArray(64, '\0'), {0, 0}, 0, 0},
      {"unknown bit count", header(1, 1, 7), QByteArray(64, '\0'), {0, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    SCDib dib;
    dib.info.assign(c.info.data().begin(), c.info.data().end());
    dib.bits.assign(c.bits.begin(), c.bits.end());
    const QImage img = DecodeDib(dib);
    // Fatal on purpose: reading pixels of an image with the wrong size would go out of bounds. A
    // null image of the expected 0 x 0 size is finished at this point.
    ASSERT_EQ(img.size(), c.size) << c.name;
    if (img.isNull()) continue;
    // The alpha bits are forced on both corners, so only colours are compared, whatever image
    // format the decoder chose.
    EXPECT_EQ(img.pixel(0, 0) | 0xFF000000u, c.topLeft) << c.name;
    EXPECT_EQ(img.pixel(img.width() - 1, img.height() - 1) | 0xFF000000u, c.bottomRight) << c.name;
  }
}

TEST(EmfRenderer, StateOperations) {
  QImage img(100, 100, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  // Held by pointer so that it can be destroyed before the painter ends. It works on the painter's
  // state until then, and the reset at the end of the test must stay ahead of p.end().
  auto owned = std::make_unique<CSCEMFdcRenderer>();
  CSCEMFdcRenderer& r = *owned;
  // The device is 100 mm and 1000 pixels on each side, so 10 pixels per millimetre. Ten units of a
  // tenth of a millimetre are then 10 pixels, with y pointing up, hence the negative result below.
  r.Setup(QTransform(), SCDeviceCaps{100, 100, 1000, 1000}, QRectF(0, 0, 100, 100), true);
  ASSERT_TRUE(r.Begin(&p, &p));

  // Extents only count in the scalable map modes.
  r.SetWindowExt(100, 100);
  EXPECT_EQ(r.WindowExt(), QSizeF(1, 1));
  r.SetMapMode(U_MM_LOMETRIC);
  EXPECT_NEAR(r.Transform().map(QPointF(10, 10)).x(), 10.0, 1e-9);  // 1 mm = 10 pixels
  EXPECT_NEAR(r.Transform().map(QPointF(10, 10)).y(), -10.0, 1e-9);
  r.SetMapMode(U_MM_ANISOTROPIC);
  r.SetWindowExt(0, 5);  // a zero extent is refused
  r.ScaleWindowExt(1, 0, 1, 1);  // so is a zero divisor
  EXPECT_TRUE(std::isfinite(r.Transform().m11()));
  r.SetMapMode(U_MM_ISOTROPIC);
  // Taken as they are, the extents would give scales of 1 across and 2 down. The isotropic mode
  // must bring them to one value. Only the magnitudes are compared, as the axes may point in
  // opposite directions.
  r.SetWindowExt(100, 50);
  r.SetViewportExt(100, 100);
  EXPECT_DOUBLE_EQ(std::fabs(r.Transform().m11()), std::fabs(r.Transform().m22()));

  // Saved states share the pen; restoring -1 brings it back and pops the state.
  r.SetMapMode(U_MM_TEXT);
  auto pen = std::make_shared<SCGdiObject>();
  pen->kind = SCGdiObject::Pen;
  pen->logPen.lopnWidth.x = 7;
  r.SelectPen(pen);
  r.SaveDC();
  // A copy of the object, not a second pointer to it. Changing the width through a shared pointer
  // would also change the pen that the saved state refers to, and the check for 7 would fail.
  auto pen2 = std::make_shared<SCGdiObject>(*pen);
  pen2->logPen.lopnWidth.x = 3;
  r.SelectPen(pen2);
  r.RestoreDC(-1);
  ASSERT_NE(r.CurrentPen(), nullptr);
  EXPECT_EQ(r.CurrentPen()->widthF(), 7.0);
  EXPECT_EQ(r.SavedStates(), 0u);

  // Extended pens: user dashes in pen widths, cosmetic pens one pixel, null pens none.
  auto ext = std::make_shared<SCGdiObject>();
  ext->kind = SCGdiObject::ExtPen;
  ext->penStyle = U_PS_GEOMETRIC | U_PS_USERSTYLE | U_PS_ENDCAP_FLAT | U_PS_JOIN_MITER;
  ext->penWidth = 4;
  // The entries are in logical units, while Qt measures dashes in pen widths: 8 / 4 = 2 and 4 / 4
  // = 1.
  ext->styleEntries = {8, 4};
  r.SelectExtPen(ext);
  ASSERT_NE(r.CurrentPen(), nullptr);
  EXPECT_EQ(r.CurrentPen()->dashPattern(), (QList<qreal>{2, 1}));
  EXPECT_EQ(r.CurrentPen()->capStyle(), Qt::FlatCap);
  EXPECT_EQ(r.CurrentPen()->joinStyle(), Qt::MiterJoin);
  ext->penStyle = U_PS_COSMETIC;
  r.SelectExtPen(ext);
  EXPECT_TRUE(r.CurrentPen()->isCosmetic());
  ext->penStyle = U_PS_GEOMETRIC | U_PS_NULL;
  r.SelectExtPen(ext);
  // A null pen is reported as a null pointer, so code that uses CurrentPen has to test it first.
  EXPECT_EQ(r.CurrentPen(), nullptr);

  // Paths: an ended path is discarded by a move; a move in an open path starts a figure.
  r.BeginPath();
  r.EndPath();
  r.MoveTo(U_POINTL{1, 1});
  EXPECT_FALSE(r.HasPath());
  r.BeginPath();
  const U_POINTL pts[2] = {{0, 0}, {10, 10}};
  r.Polyline(pts, 2);
  r.MoveTo(U_POINTL{20, 20});
  r.Polyline(pts, 2);
  EXPECT_TRUE(r.HasPath());
  // Applying a path uses it up whatever it did with it, as in the playback case where a stroke
  // after a fill finds nothing.
  r.ApplyPath(2, U_RGN_COPY);
  EXPECT_FALSE(r.HasPath());
  owned.reset();  // gives the painter back as it was
  p.end();
}

TEST(EmfRenderer, FontFacesResolve) {
  auto font = std::make_shared<SCGdiObject>();
  font->kind = SCGdiObject::Font;
  font->logFont.lfHeight = -20;
  font->logFont.lfWeight = 700;
  font->logFont.lfItalic = 1;
  font->logFont.lfUnderline = 1;
  const char16_t face[] = u"Noto Sans CJK JP";
  std::memcpy(font->logFont.lfFaceName, face, sizeof face);
  // The renderer has neither been set up nor given a painter: selecting a font must work without
  // them.
  CSCEMFdcRenderer r;
  r.SelectFont(font);
  ASSERT_NE(r.CurrentFont(), nullptr);
  EXPECT_EQ(r.CurrentFont()->font.family(), QStringLiteral("Noto Sans CJK JP"));
  EXPECT_EQ(r.CurrentFont()->font.weight(), QFont::Bold);
  EXPECT_TRUE(r.CurrentFont()->font.italic());
  EXPECT_EQ(r.CurrentFont()->flags, 1);
  EXPECT_EQ(r.CurrentFont()->height, 20.0);

  struct Case {
    QString face;
    uint8_t family, charSet;
    QString expect;
  };
  // The requested faces do not exist, so the result comes from the other hints: family 0x10 stands
  // for serif and 0x20 for sans serif, and character set 128 is Japanese. "MS Serif" has no family
  // hint and is resolved by its name.
  const Case cases[] = {
      {"No Such Face Anywhere", 0x10, 0, "Times New Roman"},
      {"No Such Face Anywhere", 0x20, 0, "Arial"},
      {"MS Serif", 0, 0, "Times New Roman"},
      {"No Such Japanese Face", 0, 128, "Noto Sans CJK JP"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ResolveEMFFontFamily(c.face, c.family, c.charSet), c.expect) << c.face.toStdString();
  // A face joined later (a downloaded font) is found at once.
  ac::RegisterFontAlias("Alias Face", "Noto Sans CJK JP");
  EXPECT_EQ(ResolveEMFFontFamily("Alias Face", 0, 0), "Noto Sans CJK JP");
}

// A hostile picture cannot make playback grow without end: saved states stop
// at a fixed depth, and a playback past its record or time budget ends like a
// broken record, keeping what was drawn.
TEST(EmfPlayback, StateDepthAndPlaybackBudget) {
  {
    EmfBuilder b;
    // 5000 saves without a restore go past the depth of 1024 checked below, so the whole playback
    // reports 0 although every record is well formed. On the renderer itself the surplus saves are
    // merely not kept.
    for (int i = 0; i < 5000; ++i) b.rec(33);  // EMR_SAVEDC
    b.nullPen().solidBrush(1, 255, 0, 0).rect(10, 10, 90, 90);
    int ok = -1;
    Render(b.done(), 1, {100, 100}, &ok);
    EXPECT_EQ(ok, 0);

    QImage img(10, 10, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    CSCEMFdcRenderer r;
    r.Setup(QTransform(), SCDeviceCaps{100, 100, 1000, 1000}, QRectF(0, 0, 10, 10), true);
    ASSERT_TRUE(r.Begin(&p, &p));
    for (int i = 0; i < 5000; ++i) r.SaveDC();
    EXPECT_LE(r.SavedStates(), 1024u);
    r.RestoreDC(1);
    EXPECT_EQ(r.SavedStates(), 1u);
  }
  {
    // Saves and restores in balance at a modest depth are a sound picture.
    EmfBuilder b;
    // 3000 saves are more than the depth limit, but each is undone at once, so the depth never
    // passes 1. This would fail if the limit counted saves instead of open states.
    for (int i = 0; i < 3000; ++i) b.rec(33).rec(34, {-1});
    b.nullPen().solidBrush(1, 255, 0, 0).rect(10, 10, 90, 90);
    const QByteArray emf = b.done();
    int ok = -1;
    EXPECT_TRUE(Near(Render(emf, 1, {100, 100}, &ok).pixel(50, 50), kRed));
    EXPECT_EQ(ok, 1);

    struct Budget {
      const char* name;
      uint64_t records;
      int64_t milliseconds;
      int result;
    };
    // The picture has a little over 6000 records, two for each round of the loop above. 10000 is
    // enough for it and 1000 is not. With 0 milliseconds the time is up whatever the record count.
    const Budget budgets[] = {
        {"within both", 10000, 60000, kEMFFinished},
        {"records run out", 1000, 60000, kEMFEndedEarly},
        {"time runs out", 10000, 0, kEMFEndedEarly},
    };
    for (const Budget& budget : budgets) {
      QImage img(100, 100, QImage::Format_ARGB32_Premultiplied);
      img.fill(Qt::white);
      QPainter p(&img);
      const QRectF out(0, 0, 100, 100);
      SCEMFRasterizer rasterizer;
      ASSERT_EQ(rasterizer.Init(&p, 0, &out), 0);
      // The budget is set between Init and Play. Play returns its own codes, so an early end can
      // be told from a finished playback.
      rasterizer.SetBudget(budget.records, budget.milliseconds);
      EXPECT_EQ(rasterizer.Play(emf, true), budget.result) << budget.name;
    }
  }
}

namespace {

QByteArray Encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // Non-fatal because the fatal checks of the test library only work in functions that return
  // void. A failed save would return a useless file, and the test using it fails as well.
  EXPECT_TRUE(image.save(&buffer, format));
  return bytes;
}

// The decode budget is shared by the whole process. Resetting it to 0, which lifts the test value,
// in a destructor also covers a test that is left early, so later tests do not run with a tiny
// budget.
struct DecodeBudgetGuard {
  ~DecodeBudgetGuard() { ac::SetDecodeBudgetForTesting(0); }
};

}  // namespace

// Hostile and large pictures in bitmap records: each is decoded no larger
// than it is drawn (a budget far below its full size is enough; an
// interlaced PNG is reduced as its passes come), once for every playback
// that draws it no larger (a later playback needs no budget at all), and
// one that cannot be decoded within the bounds (its file is far too short
// for the picture it declares, or cut) is drawn as missing and counted once,
// by the first playback that meets it.
TEST(EmfPlayback, BitmapRecordsAreDecodedAtTheirDrawnSizeOnce) {
  DecodeBudgetGuard guard;
  QImage photo(2400, 2400, QImage::Format_RGB32);
  photo.fill(Qt::green);
  struct Case {
    const char* name;
    uint32_t compression;
    QByteArray file;
    int w, h;
    bool drawn;
  };
  const Case cases[] = {
      {"3000 x 3000 PNG", 5, ac::test::FlatPng(3000, 3000, Qt::green, true), 3000, 3000, true},
      {"2400 x 2400 JPEG", 4, Encoded(photo, "JPEG"), 2400, 2400, true},
      {"4000 x 4000 interlaced PNG", 5, ac::test::FlatPng(4000, 4000, Qt::green, false, true), 4000, 4000, true},
      {"PNG declaring 8000 x 8000 in a few rows", 5, ac::test::FlatPng(8000, 8000, Qt::green, false, false, 2), 8000, 8000,
       false},
      {"GIF of 35 bytes declaring 8000 x 8000", 5, ac::test::TinyGif(8000, 8000), 8000, 8000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cache outlives a playback, so each case starts empty. Otherwise the first round might
    // not decode anything, and neither the budget nor the refusal count would be tested.
    ClearDibCache();
    EXPECT_LT(c.file.size(), 128 << 10);
    EmfBuilder b;
    b.stretchPictureFile(0, 0, 50, 100, c.w, c.h, c.compression, c.file);
    // Drawn after the bitmap and beside it, so a red probe shows that playback went on even when
    // the bitmap was refused.
    b.nullPen().solidBrush(1, 255, 0, 0).rect(60, 10, 90, 90);
    const QByteArray emf = b.done();
    // Far less than any of them needs at full size.
    ac::SetDecodeBudgetForTesting(24 << 20);
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round == 0 ? "first playback" : "second playback, with no budget left");
      int ok = -1, refused = -1;
      const QImage img = Render(emf, 1, {100, 100}, &ok, &refused);
      EXPECT_EQ(ok, 1);
      const QColor expected = c.drawn ? kGreen : kWhite;
      EXPECT_TRUE(Near(img.pixel(25, 50), expected)) << Describe(img.pixel(25, 50));
      EXPECT_TRUE(Near(img.pixel(75, 50), kRed));
      // In the second round a refused picture is still missing but no longer counted, so the
      // refusal itself must have been remembered. The condition groups as (not drawn and first
      // round) ? 1 : 0.
      EXPECT_EQ(refused, !c.drawn && round == 0 ? 1 : 0);
      EXPECT_EQ(ac::DecodeBytesHeld(), 0);
      // One byte is too little for any decode, so the second round can be green only if the
      // picture of the first was kept.
      ac::SetDecodeBudgetForTesting(1);
    }
    ac::SetDecodeBudgetForTesting(0);
  }
  ClearDibCache();
}

// The picture of a record is kept for the next playbacks with what tells
// its record apart: the metafile it came in, or, when the metafile's bytes
// belong to the caller (and may be gone by then), a copy of its own.
TEST(EmfPlayback, APictureKeptForLaterPlaybacksOutlivesTheBytesItCameFrom) {
  ClearDibCache();
  QImage green(600, 600, QImage::Format_RGB32);
  green.fill(Qt::green);
  EmfBuilder b;
  b.stretchPictureFile(0, 0, 100, 100, 600, 600, 5, Encoded(green, "PNG"));
  const QByteArray emf = b.done();
  {
    std::vector<char> lent(emf.begin(), emf.end());
    EXPECT_TRUE(Near(Render(QByteArray::fromRawData(lent.data(), qsizetype(lent.size()))).pixel(50, 50), kGreen));
    // fromRawData shares the vector's memory without copying it. Overwriting the bytes before they
    // are freed means that anything kept as a mere pointer to them no longer matches the record.
    std::fill(lent.begin(), lent.end(), char(0));
  }
  {
    // This constructor copies, so the array owns its bytes. It too is gone before the last
    // playback, which has to find the picture by comparing contents.
    const QByteArray own(emf.constData(), emf.size());
    EXPECT_TRUE(Near(Render(own).pixel(50, 50), kGreen));
  }
  // Found by its bytes: those lent are gone, the copy made of them stays.
  EXPECT_TRUE(Near(Render(emf).pixel(50, 50), kGreen));
  ClearDibCache();
}

// A bitmap record whose bits are a PNG or JPEG file is decoded as a photo
// is: within the decode budget all threads share (a picture needing more
// than all of it is refused and the record draws nothing, the playback goes
// on) and within the playback's time, which a long decode does not outrun.
TEST(EmfPlayback, PictureFileBitmapsStayWithinTheDecodeBudgetAndTime) {
  DecodeBudgetGuard guard;
  QImage green(600, 600, QImage::Format_RGB32);
  green.fill(Qt::green);
  struct Case {
    const char* name;
    uint32_t compression;
    QByteArray file;
  };
  const Case cases[] = {
      {"PNG", 5, Encoded(green, "PNG")},
      {"JPEG", 4, Encoded(green, "JPEG")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmfBuilder b;
    b.stretchPictureFile(0, 0, 50, 100, 600, 600, c.compression, c.file);
    b.nullPen().solidBrush(1, 255, 0, 0).rect(60, 10, 90, 90);
    const QByteArray emf = b.done();
    // Within the budget: drawn.
    QImage img = Render(emf);
    EXPECT_TRUE(Near(img.pixel(25, 50), kGreen)) << Describe(img.pixel(25, 50));
    EXPECT_TRUE(Near(img.pixel(75, 50), kRed));
    // Even at the size it is drawn, the picture needs more than a budget of
    // 16 KB: refused, the records after it still drawn, nothing left held.
    ClearDibCache();
    // At its drawn size of 50 x 100 the picture takes 20,000 bytes at 4 bytes a pixel, which is
    // over the 16,384 allowed here.
    ac::SetDecodeBudgetForTesting(16 << 10);
    int ok = -1;
    img = Render(emf, 1, {100, 100}, &ok);
    EXPECT_TRUE(Near(img.pixel(25, 50), kWhite)) << "decoded outside the budget: " << Describe(img.pixel(25, 50));
    EXPECT_TRUE(Near(img.pixel(75, 50), kRed));
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(ac::DecodeBytesHeld(), 0);
    ac::SetDecodeBudgetForTesting(0);
  }

  // A picture of 3000 x 3000 pixels cannot be decoded in the millisecond
  // the playback is given: its record stops with the time, and draws nothing.
  QImage large(3000, 3000, QImage::Format_RGB32);
  large.fill(Qt::green);
  EmfBuilder b;
  b.stretchPictureFile(0, 0, 100, 100, 3000, 3000, 5, Encoded(large, "PNG"));
  const QByteArray emf = b.done();
  // The short time must come first: after the long playback the picture may be in the cache, and
  // the short one could then draw it without decoding. The cache is not cleared in between, so the
  // green result also shows that running out of time is not remembered as a picture that cannot be
  // decoded.
  for (const int64_t milliseconds : {int64_t(1), int64_t(60000)}) {
    QImage img(100, 100, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    const QRectF out(0, 0, 100, 100);
    SCEMFRasterizer rasterizer;
    ASSERT_EQ(rasterizer.Init(&p, 0, &out), 0);
    // With the record limit at its maximum, only the time can end this playback early.
    rasterizer.SetBudget(SCEMFRasterizer::kMaxRecords, milliseconds);
    const int result = rasterizer.Play(emf, true);
    p.end();
    if (milliseconds == 1) {
      EXPECT_EQ(result, kEMFEndedEarly);
      EXPECT_TRUE(Near(img.pixel(50, 50), kWhite)) << "the decode outran the playback's time";
    } else {
      EXPECT_EQ(result, kEMFFinished);
      EXPECT_TRUE(Near(img.pixel(50, 50), kGreen));
    }
  }
  // Memory reserved for a decode must be given back on each way out, including the one where the
  // time ran out halfway.
  EXPECT_EQ(ac::DecodeBytesHeld(), 0);
}
