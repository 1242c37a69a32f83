// Draws the mask pack: for every mask n two PNG pictures,
//   PNG/<n>.png       the frame overlay: opaque white outside the shape,
//                     transparent inside (drawn over a photo);
//   PNG/<n+1000>.png  the cut mask: white inside the shape, black outside
//                     (its grey level becomes the photo's opacity),
// and the resource collection file Stencilpack.qrc that rcc turns into the
// binary resource file the program registers at run time.
//
//   stencilgen <output folder>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// One entry of the pack: its number, the size in pixels shared by both pictures, and the function
// that turns a drawing area into the outline.
struct Mask {
  int id;
  int width;
  int height;
  std::function<QPainterPath(const QRectF&)> shape;
};

QPainterPath ellipse(const QRectF& r) {
  QPainterPath p;
  p.addEllipse(r);
  return p;
}

QPainterPath rounded(const QRectF& r) {
  QPainterPath p;
  // The radius follows the shorter side, so upright and lying masks get the same corners: 392 by
  // 292 gives 292 * 0.18 = 52.56 either way round.
  const qreal radius = std::min(r.width(), r.height()) * 0.18;
  p.addRoundedRect(r, radius, radius);
  return p;
}

// Places the corners on the ellipse that fits the area, starting at startDegrees; since y grows
// downwards, -90 is the top. With an innerRatio above zero an inner point follows each corner: 5
// corners and 0.45 give 10 points 36 degrees apart, the odd ones at 0.45 of the radius, which
// makes a star.
QPainterPath polygon(const QRectF& r, int corners, qreal innerRatio, qreal startDegrees) {
  QPainterPath p;
  const QPointF c = r.center();
  const qreal rx = r.width() / 2, ry = r.height() / 2;
  const int points = innerRatio > 0 ? corners * 2 : corners;
  for (int i = 0; i < points; ++i) {
    const qreal a = qDegreesToRadians(startDegrees + 360.0 * i / points);
    const qreal k = (innerRatio > 0 && i % 2) ? innerRatio : 1.0;
    const QPointF pt(c.x() + rx * k * std::cos(a), c.y() + ry * k * std::sin(a));
    if (i == 0) p.moveTo(pt);
    else p.lineTo(pt);
  }
  p.closeSubpath();
  return p;
}

QPainterPath heart(const QRectF& r) {
  QPainterPath p;
  const qreal w = r.width(), h = r.height(), x = r.left(), y = r.top();
  // Starts at the bottom tip and runs up the left side, into the notch and down the right side,
  // whose factors mirror the left ones around 0.5 (0.12 and 0.88). Some control points lie just
  // outside the area, but the curve itself stays inside.
  p.moveTo(x + w * 0.5, y + h * 0.98);
  p.cubicTo(x + w * 0.10, y + h * 0.70, x - w * 0.02, y + h * 0.38, x + w * 0.12, y + h * 0.17);
  p.cubicTo(x + w * 0.26, y - h * 0.02, x + w * 0.46, y + h * 0.04, x + w * 0.5, y + h * 0.22);
  p.cubicTo(x + w * 0.54, y + h * 0.04, x + w * 0.74, y - h * 0.02, x + w * 0.88, y + h * 0.17);
  p.cubicTo(x + w * 1.02, y + h * 0.38, x + w * 0.90, y + h * 0.70, x + w * 0.5, y + h * 0.98);
  p.closeSubpath();
  return p;
}

QPainterPath cloud(const QRectF& r) {
  QPainterPath p;
  // The ellipses overlap; under the default odd-even rule the places covered twice would become
  // holes.
  p.setFillRule(Qt::WindingFill);
  const qreal w = r.width(), h = r.height(), x = r.left(), y = r.top();
  p.addEllipse(QRectF(x, y + h * 0.35, w * 0.45, h * 0.55));
  p.addEllipse(QRectF(x + w * 0.2, y + h * 0.1, w * 0.45, h * 0.6));
  p.addEllipse(QRectF(x + w * 0.5, y + h * 0.2, w * 0.5, h * 0.6));
  p.addEllipse(QRectF(x + w * 0.25, y + h * 0.4, w * 0.5, h * 0.6));
  return p.simplified();
}

QPainterPath flower(const QRectF& r) {
  QPainterPath p;
  p.setFillRule(Qt::WindingFill);
  const QPointF c = r.center();
  const qreal radius = std::min(r.width(), r.height()) / 2;
  // A petal's centre lies radius - petal from the middle, so its outer edge just touches the
  // radius: for 196 the petal is 82.32 and the distance 113.68.
  const qreal petal = radius * 0.42;
  for (int i = 0; i < 6; ++i) {
    const qreal a = qDegreesToRadians(-90.0 + 60.0 * i);
    const QPointF pc(c.x() + (radius - petal) * std::cos(a), c.y() + (radius - petal) * std::sin(a));
    p.addEllipse(pc, petal, petal);
  }
  p.addEllipse(c, radius * 0.6, radius * 0.6);
  return p.simplified();
}

// Ids may have gaps but must be unique and must not differ by exactly 1000, because n and n + 1000
// both become file names.
const std::vector<Mask>& masks() {
  static const std::vector<Mask> list = {
      {1, 400, 400, ellipse},                                                       // circle
      {2, 400, 300, ellipse},                                                       // oval
      {3, 400, 300, rounded},                                                       // rounded rectangle
      {4, 300, 400, rounded},                                                       // rounded rectangle, upright
      {5, 400, 400, [](const QRectF& r) { return polygon(r, 4, 0, -90); }},         // diamond
      {6, 400, 400, [](const QRectF& r) { return polygon(r, 6, 0, -90); }},         // hexagon
      {7, 300, 400, ellipse},                                                       // oval, upright
      {11, 400, 400, heart},                                                        // heart
      {12, 400, 400, [](const QRectF& r) { return polygon(r, 5, 0.45, -90); }},     // star
      {13, 400, 300, cloud},                                                        // cloud
      {14, 400, 400, flower},                                                       // flower
  };
  return list;
}

bool drawMask(const Mask& m, const QString& folder) {
  // A few pixels of room keep the antialiased edge inside the picture.
  const QRectF area(4, 4, m.width - 8, m.height - 8);
  const QPainterPath path = m.shape(area);

  QImage overlay(m.width, m.height, QImage::Format_ARGB32_Premultiplied);
  overlay.fill(Qt::white);
  {
    // The painter's block ends before the saving, since a picture should not be read while a
    // painter is still active on it.
    QPainter p(&overlay);
    p.setRenderHint(QPainter::Antialiasing);
    // Clear removes colour and opacity wherever the path covers, so the black passed to fillPath
    // does not show; edge pixels covered in part become partly transparent.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillPath(path, Qt::black);
  }
  QImage cut(m.width, m.height, QImage::Format_RGB32);
  cut.fill(Qt::black);
  {
    QPainter p(&cut);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(path, Qt::white);
  }
  return overlay.save(folder + QStringLiteral("/PNG/%1.png").arg(m.id), "PNG") &&
         cut.save(folder + QStringLiteral("/PNG/%1.png").arg(m.id + 1000), "PNG");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: stencilgen <output folder>\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  if (!QDir().mkpath(folder + QStringLiteral("/PNG"))) return 1;
  QString qrc = QStringLiteral("<RCC>\n  <qresource prefix=\"/Stencilpack\">\n");
  for (const Mask& m : masks()) {
    // Stopping here leaves the collection file unwritten, so a failed run does not list pictures
    // it could not save.
    if (!drawMask(m, folder)) {
      std::fprintf(stderr, "stencilgen: cannot write mask %d\n", m.id);
      return 1;
    }
    // The paths are relative to the collection file in the output folder; with the prefix, mask 1
    // becomes :/Stencilpack/PNG/1.png.
    for (int id : {m.id, m.id + 1000}) qrc += QStringLiteral("    <file>PNG/%1.png</file>\n").arg(id);
  }
  qrc += QStringLiteral("  </qresource>\n</RCC>\n");
  QFile f(folder + QStringLiteral("/Stencilpack.qrc"));
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(qrc.toUtf8()) < 0) return 1;
  return 0;
}
