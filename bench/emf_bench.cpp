// Draws a complex clip art (thousands of records: curves, polygons, shapes,
// paths, text and bitmaps) at 2000 x 2000 through the metafile playback, and
// the same primitives directly with QPainter; prints the ratio of the two
// times last (the cost of reading, checking and dispatching the records).
#include "model/emf/DrawEMF.h"
#include "tests/support/EmfBuilder.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>

using ac::test::EmfBuilder;
using ac::test::Fields;

namespace {

// Coordinates in both drawings are in this logical space; the output is twice as large, so one
// logical unit covers two pixels.
constexpr int kSide = 1000;     // logical size of the picture
constexpr int kOut = 2000;      // output size
constexpr int kShapes = 3000;   // drawing records (plus their object records)
constexpr int kTexts = 150;
constexpr int kBitmaps = 60;

struct Shape {
  int kind;  // 0 bezier polygon path, 1 ellipse, 2 rectangle, 3 polygon
  int x, y, w, h;
  QColor fill, line;
  int width;
};

// The fixed seed gives the same shapes on each run of one build, so timings can be compared.
// Positions end at 940 and sizes at 60, so no shape's box passes 1000; only a curve's control
// point can lie outside, as y 0 with height 60 puts it at -30.
std::vector<Shape> MakeShapes() {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> pos(0, kSide - 60), size(8, 60), col(0, 255), kind(0, 3), width(1, 4);
  std::vector<Shape> shapes;
  for (int i = 0; i < kShapes; ++i)
    shapes.push_back({kind(rng), pos(rng), pos(rng), size(rng), size(rng), QColor(col(rng), col(rng), col(rng)),
                      QColor(col(rng), col(rng), col(rng)), width(rng)});
  return shapes;
}

// Sixteen pixels of a 4 x 4 bitmap, row by row. Both drawings take their bitmap from here, so a
// change reaches both.
const QColor kPixels[16] = {Qt::red,  Qt::green, Qt::blue,  Qt::white, Qt::black, Qt::cyan,  Qt::magenta, Qt::yellow,
                            Qt::gray, Qt::red,   Qt::green, Qt::blue,  Qt::white, Qt::black, Qt::cyan,    Qt::magenta};

// Writes the shapes, then the texts, then the bitmaps, in the order DrawDirect paints them. Later
// items cover earlier ones, so the orders must stay alike for the pictures to match.
QByteArray MakeMetafile(const std::vector<Shape>& shapes) {
  EmfBuilder b(kSide, kSide);
  for (const Shape& s : shapes) {
    b.pen(1, 0, s.width, uint8_t(s.line.red()), uint8_t(s.line.green()), uint8_t(s.line.blue()));
    b.solidBrush(2, uint8_t(s.fill.red()), uint8_t(s.fill.green()), uint8_t(s.fill.blue()));
    switch (s.kind) {
      case 0: {
        b.rec(59);
        b.rec(27, {s.x, s.y});
        // Three points follow the count: two controls and the end. A shape at 100, 200 of 40 x 20
        // gets 140, 190, then 140, 220, then 100, 220, the same as cubicTo in DrawDirect.
        b.rec(5, {0, 0, 0, 0, 3, s.x + s.w, s.y - s.h / 2, s.x + s.w, s.y + s.h, s.x, s.y + s.h});
        b.rec(61).rec(60).rec(63, {0, 0, 0, 0});
        break;
      }
      case 1: b.rec(42, {s.x, s.y, s.x + s.w, s.y + s.h}); break;
      case 2: b.rect(s.x, s.y, s.x + s.w, s.y + s.h); break;
      default:
        // The tip is in whole units: a width of 9 puts it 4 to the right, where DrawDirect uses
        // 4.5.
        b.rec(3, {0, 0, 0, 0, 3, s.x, s.y + s.h, s.x + s.w / 2, s.y, s.x + s.w, s.y + s.h});
        break;
    }
    // Freeing both handles lets the next shape use 1 and 2 again, and adds object records to the
    // playback's work.
    b.rec(40, {1}).rec(40, {2});
  }
  const char16_t face[32] = u"Noto Sans CJK JP";
  // The face name fills 64 bytes, 32 UTF-16 units padded with zeros. The height of -24 goes with
  // the pixel size of 24 in DrawDirect.
  b.rec(82, Fields().u(3).ints({-24, 0, 0, 0, 400}).u(0).u(0).bytes(QByteArray(reinterpret_cast<const char*>(face), 64)));
  b.rec(37, {3}).rec(18, {1}).rec(22, {24});
  for (int i = 0; i < kTexts; ++i) {
    Fields t;
    // 12 is the length of the string below and must change with it. 60 is where the string starts:
    // 8 bytes of record type and size plus 52 bytes of these fields.
    t.ints({0, 0, 0, 0}).u(1).f(1).f(1).ints({(i * 37) % 900, 30 + (i * 53) % 950}).u(12).u(60).u(0x100).u(0);
    for (char c : std::string("Clip art 123")) t.h(uint16_t(c));
    b.rec(84, t);
  }
  for (int i = 0; i < kBitmaps; ++i) b.stretchDib((i * 71) % 900, (i * 113) % 900, 80, 80, 4, 4, kPixels);
  return b.done();
}

// The same picture drawn straight with QPainter.
void DrawDirect(QPainter& p, const std::vector<Shape>& shapes, const QImage& bitmap) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setTransform(QTransform::fromScale(double(kOut) / kSide, double(kOut) / kSide));
  for (const Shape& s : shapes) {
    QPen pen(s.line, s.width);
    // QPen starts with square caps and bevel joins, so the round ones have to be set.
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(s.fill);
    switch (s.kind) {
      case 0: {
        QPainterPath path(QPointF(s.x, s.y));
        path.cubicTo(s.x + s.w, s.y - s.h / 2, s.x + s.w, s.y + s.h, s.x, s.y + s.h);
        path.closeSubpath();
        p.drawPath(path);
        break;
      }
      case 1: p.drawEllipse(QRectF(s.x, s.y, s.w, s.h)); break;
      case 2: p.drawRect(QRectF(s.x, s.y, s.w, s.h)); break;
      default: {
        const QPointF tri[3] = {{double(s.x), double(s.y + s.h)}, {s.x + s.w / 2.0, double(s.y)},
                                {double(s.x + s.w), double(s.y + s.h)}};
        p.drawPolygon(tri, 3);
      }
    }
  }
  QFont font(QStringLiteral("Noto Sans CJK JP"));
  font.setPixelSize(24);
  p.setFont(font);
  p.setPen(Qt::black);
  for (int i = 0; i < kTexts; ++i)
    p.drawText(QPointF((i * 37) % 900, 30 + (i * 53) % 950), QStringLiteral("Clip art 123"));
  for (int i = 0; i < kBitmaps; ++i) p.drawImage(QRectF((i * 71) % 900, (i * 113) % 900, 80, 80), bitmap);
}

// Takes the shortest run, in milliseconds, since other load on the machine can only lengthen a
// run. With no rounds it returns 1e99.
double Best(const std::function<void()>& run, int rounds) {
  double best = 1e99;
  for (int i = 0; i < rounds; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    run();
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const std::vector<Shape> shapes = MakeShapes();
  const QByteArray emf = MakeMetafile(shapes);
  QImage bitmap(4, 4, QImage::Format_RGB32);
  for (int i = 0; i < 16; ++i) bitmap.setPixel(i % 4, i / 4, kPixels[i].rgb());

  QImage target(kOut, kOut, QImage::Format_ARGB32_Premultiplied);
  // Filling the target and opening and closing the painter are timed too, equally on both sides. A
  // failed playback is only printed; the run goes on.
  auto viaMetafile = [&] {
    target.fill(Qt::white);
    QPainter p(&target);
    if (!DrawEMFData(&p, emf, 1, QRectF(0, 0, kOut, kOut))) std::printf("playback failed\n");
  };
  auto direct = [&] {
    target.fill(Qt::white);
    QPainter p(&target);
    DrawDirect(p, shapes, bitmap);
  };
  // Warm the font and glyph caches, and check that both draw the same picture.
  viaMetafile();
  // The direct drawing reuses the target, so the played picture is kept as a copy.
  const QImage played = target.copy();
  direct();
  int differ = 0;
  for (int y = 0; y < kOut; y += 4)
    for (int x = 0; x < kOut; x += 4) {
      const QRgb a = played.pixel(x, y), b = target.pixel(x, y);
      // Channel differences are summed: 40, 30 and 20 make 90 and pass, 40, 40 and 20 make 100 and
      // count. Every fourth pixel each way gives 250000 samples.
      differ += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 96;
    }
  std::printf("sampled pixels that differ: %.2f%%\n", 100.0 * differ / ((kOut / 4) * (kOut / 4)));
  const double tDirect = Best(direct, 5), tMetafile = Best(viaMetafile, 5);
  std::printf("metafile: %d bytes, %d drawing records\n", int(emf.size()), kShapes + kTexts + kBitmaps);
  std::printf("direct QPainter: %.1f ms\nmetafile playback: %.1f ms\n", tDirect, tMetafile);
  std::fflush(stderr);
  // Above 1 the playback is slower: 90 ms against 60 ms prints 1.50.
  std::printf("ratio %.2f\n", tMetafile / tDirect);
  std::fflush(stdout);
  return 0;
}
