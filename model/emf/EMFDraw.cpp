// Renderer drawing of lines, curves, shapes and paths.
#include "model/emf/CSCEMFdcRenderer.h"

#include <QPainterPathStroker>
#include <cmath>

namespace {

constexpr double kPi = 3.1415927;

// Copies integer points to floating point, keeping order and count, so an index into the result
// still matches the caller's parallel arrays of counts or point types.
template <class P>
std::vector<QPointF> Points(const P* pts, uint64_t n) {
  std::vector<QPointF> out;
  out.reserve(n);
  for (uint64_t i = 0; i < n; ++i) out.emplace_back(pts[i].x, pts[i].y);
  return out;
}

// Accepts corners in either order: left 30 and right 10 give x 10 and width 20. Converting to
// double before subtracting keeps extreme 32-bit coordinates from overflowing.
QRectF Normalised(const U_RECTL& b) {
  const double x = std::min(b.left, b.right), y = std::min(b.top, b.bottom);
  return QRectF(x, y, std::fabs(double(b.right) - b.left), std::fabs(double(b.bottom) - b.top));
}

// Pen and brush colours under the binary raster operations GDI knew for lines
// and fills; NOP draws nothing.
bool RopColour(uint32_t rop2, QColor& c) {
  switch (rop2) {
    case U_R2_NOP: return false;
    case U_R2_BLACK: c = Qt::black; return true;
    case U_R2_WHITE: c = Qt::white; return true;
    default: return true;
  }
}

}  // namespace

// Strokes with a copy of the selected pen, so the overrides for raster operation, miter limit and
// pattern alignment never reach the pen object itself. Without a pen or a painter nothing is
// drawn.
void CSCEMFdcRenderer::StrokePath(const QPainterPath& path) {
  const QPen* pen = Pen();
  if (!pen || !m_p) return;
  QPen p = *pen;
  QColor c = p.color();
  if (!RopColour(m_s.rop2, c)) return;
  // Setting a brush from the plain colour also drops a texture the pen may carry, so the pattern
  // step below is skipped for black and white.
  if (m_s.rop2 == U_R2_BLACK || m_s.rop2 == U_R2_WHITE) p.setBrush(c);
  p.setMiterLimit(m_s.miterLimit);
  if (p.brush().style() == Qt::TexturePattern) {
    QBrush b = p.brush();
    ApplyBrushTransform(b);
    p.setBrush(b);
  }
  // GDI centres strokes on pixel centres: half a target pixel off the fill grid.
  if (m_antialias) {
    const QTransform t = m_p->transform();
    // The shift is multiplied on the right, so it applies after the logical mapping and stays half
    // a target unit at any scale. The saved transform must be put back, or later fills would be
    // displaced too.
    m_p->setTransform(t * QTransform::fromTranslate(0.5, 0.5));
    m_p->strokePath(path, p);
    m_p->setTransform(t);
    return;
  }
  m_p->strokePath(path, p);
}

void CSCEMFdcRenderer::ApplyBrushTransform(QBrush& b) const {
  // Patterns stay aligned to device pixels whatever the logical mapping.
  if (b.style() != Qt::TexturePattern) return;
  bool ok = false;
  const QTransform inv = FullTransform().inverted(&ok);
  // The pattern is first moved to the brush origin in device pixels, then taken back to logical
  // units, which cancels the mapping applied when painting. A mapping that can't be inverted
  // leaves the brush as it was.
  if (ok) b.setTransform(QTransform::fromTranslate(m_s.brushOrigin.x(), m_s.brushOrigin.y()) * inv);
}

// A null brush argument means the currently selected brush. The black and white raster operations
// fill with the flat colour and ignore any pattern or hatch.
void CSCEMFdcRenderer::FillPath(const QPainterPath& path, const SCBrushFill* brush) {
  if (!brush) brush = GetBrush();
  if (!brush || !m_p || brush->brush.style() == Qt::NoBrush) return;
  QColor c = brush->brush.color();
  if (!RopColour(m_s.rop2, c)) return;
  if (m_s.rop2 == U_R2_BLACK || m_s.rop2 == U_R2_WHITE) {
    m_p->fillPath(path, c);
    return;
  }
  // The hatch background has to go down before the hatch lines, or it would cover them. With a
  // fully transparent background, what lies between the lines stays visible.
  if (brush->IsHatch() && brush->hatchBack.alpha() > 0) m_p->fillPath(path, brush->hatchBack);
  QBrush b = brush->brush;
  ApplyBrushTransform(b);
  m_p->fillPath(path, b);
}

void CSCEMFdcRenderer::FillAndStroke(const QPainterPath& path) {
  FillPath(path);
  StrokePath(path);
}

// Continues the path from its current point with the figure's elements, its
// first point joined by a line only when it lies elsewhere. A figure begun by
// a move-to stays a figure of its own (QPainterPath::connectPath would drop
// that move-to and join the figures by a line).
static void ContinuePath(QPainterPath& path, const QPainterPath& figure) {
  if (figure.elementCount() == 0) return;
  const QPointF start = figure.elementAt(0);
  if (path.currentPosition() != start) path.lineTo(start);
  for (int i = 1; i < figure.elementCount(); ++i) {
    const QPainterPath::Element e = figure.elementAt(i);
    if (e.isMoveTo()) {
      path.moveTo(e);
    } else if (e.isLineTo()) {
      path.lineTo(e);
    } else if (e.isCurveTo() && i + 2 < figure.elementCount()) {
      path.cubicTo(e, figure.elementAt(i + 1), figure.elementAt(i + 2));
      // Qt stores one cubic curve as three consecutive elements, the first control point and two
      // data elements. All three are used here, so the loop skips the other two.
      i += 2;
    }
  }
}

// Path mode adds the figure (continuing from the path's current point for the
// "To" operations); otherwise it is stroked.
void CSCEMFdcRenderer::AddOrStroke(const QPainterPath& figure, bool connect) {
  if (SCPath* path = Path(); path && !path->ended) {
    if (connect && path->path.elementCount() > 0)
      ContinuePath(path->path, figure);
    else
      path->path.addPath(figure);
    return;
  }
  if (m_s.path) return;  // an ended path still swallows drawing until it is used or discarded
  StrokePath(figure);
}

// Closed shapes come here. While a path is being recorded the figure's fill rule is left alone,
// because ApplyPath sets the rule for the whole path when it is used.
void CSCEMFdcRenderer::AddOrFillStroke(const QPainterPath& figure) {
  if (SCPath* path = Path(); path && !path->ended) {
    path->path.addPath(figure);
    return;
  }
  if (m_s.path) return;
  QPainterPath f = figure;
  f.setFillRule(FillRule());
  FillAndStroke(f);
}

// ---------------------------------------------------------------- lines

void CSCEMFdcRenderer::DoPolyline(std::vector<QPointF> pts, bool to) {
  // The current position becomes the first point, so the line starts where the last one ended. A
  // "To" call with no points then leaves just that point: nothing is drawn and the position
  // doesn't move.
  if (to) pts.insert(pts.begin(), m_s.cur);
  if (pts.empty()) return;
  QPainterPath f(pts[0]);
  for (size_t i = 1; i < pts.size(); ++i) f.lineTo(pts[i]);
  AddOrStroke(f, to);
  SetCurrentPosition(pts.back());
}

void CSCEMFdcRenderer::DoPolyBezier(std::vector<QPointF> pts, bool to) {
  if (to) pts.insert(pts.begin(), m_s.cur);
  if (pts.empty()) return;
  QPainterPath f(pts[0]);
  // After the start point each curve takes three points. Seven points give curves at i = 1 and i =
  // 4; with six, the second curve lacks a point and isn't drawn.
  for (size_t i = 1; i + 2 < pts.size(); i += 3) f.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
  AddOrStroke(f, to);
  SetCurrentPosition(pts.back());
}

void CSCEMFdcRenderer::Polyline(const U_POINTL* p, uint32_t n) { DoPolyline(Points(p, n), false); }
void CSCEMFdcRenderer::Polyline16(const U_POINT16* p, uint32_t n) { DoPolyline(Points(p, n), false); }
void CSCEMFdcRenderer::PolylineTo(const U_POINTL* p, uint32_t n) { DoPolyline(Points(p, n), true); }
void CSCEMFdcRenderer::PolylineTo16(const U_POINT16* p, uint32_t n) { DoPolyline(Points(p, n), true); }
void CSCEMFdcRenderer::PolyBezier(const U_POINTL* p, uint32_t n) { DoPolyBezier(Points(p, n), false); }
void CSCEMFdcRenderer::PolyBezier16(const U_POINT16* p, uint32_t n) { DoPolyBezier(Points(p, n), false); }
void CSCEMFdcRenderer::PolyBezierTo(const U_POINTL* p, uint32_t n) { DoPolyBezier(Points(p, n), true); }
void CSCEMFdcRenderer::PolyBezierTo16(const U_POINT16* p, uint32_t n) { DoPolyBezier(Points(p, n), true); }

// ---------------------------------------------------------------- polygons

void CSCEMFdcRenderer::DoPolygon(const std::vector<QPointF>& pts) {
  if (pts.empty()) return;
  QPainterPath f;
  f.addPolygon(QPolygonF(QList<QPointF>(pts.begin(), pts.end())));
  f.closeSubpath();
  f.setFillRule(FillRule());
  SetCurrentPosition(pts.back());
  if (SCPath* path = Path(); path && !path->ended) {
    path->path.addPath(f);
    return;
  }
  if (m_s.path) return;
  // The fill comes first so that the outline lies on top of it.
  FillPath(f);
  if (Pen()) {
    StrokePath(f);
  } else if (const SCBrushFill* b = GetBrush(); b && b->brush.style() == Qt::SolidPattern && m_p) {
    // Without a pen GDI still covers the edge pixels: a one-unit edge in the brush colour.
    QColor c = b->brush.color();
    if (RopColour(m_s.rop2, c)) m_p->strokePath(f, QPen(c, 1.0));
  }
}

void CSCEMFdcRenderer::Polygon(const U_POINTL* p, uint32_t n) { DoPolygon(Points(p, n)); }
void CSCEMFdcRenderer::Polygon16(const U_POINT16* p, uint32_t n) { DoPolygon(Points(p, n)); }

void CSCEMFdcRenderer::DoPolyPolygon(const std::vector<QPointF>& pts, const uint32_t* counts, uint32_t nPolys) {
  // Split into polygons, each closed by its first point.
  std::vector<QPolygonF> polys;
  size_t at = 0;
  for (uint32_t i = 0; i < nPolys && at < pts.size(); ++i) {
    // A count larger than what is left is cut to the remaining points: counts 3 and 5 over six
    // points give two triangles. This keeps the iterators inside pts.
    const size_t n = std::min<size_t>(counts[i], pts.size() - at);
    QPolygonF poly(QList<QPointF>(pts.begin() + long(at), pts.begin() + long(at + n)));
    at += n;
    // A count of zero gives an empty polygon, which must be skipped before first() and last() are
    // called on it.
    if (poly.isEmpty()) continue;
    if (poly.last() != poly.first()) poly << poly.first();
    polys.push_back(poly);
  }
  if (!pts.empty()) SetCurrentPosition(pts.back());
  if (SCPath* path = Path(); path && !path->ended) {
    for (const QPolygonF& poly : polys) {
      path->path.addPolygon(poly);
      path->path.closeSubpath();
    }
    return;
  }
  if (m_s.path) return;
  if (GetBrush()) {
    if (m_s.polyFillMode == U_WINDING) {
      for (const QPolygonF& poly : polys) {
        QPainterPath f;
        f.setFillRule(Qt::WindingFill);
        f.addPolygon(poly);
        FillPath(f);
      }
    } else {
      // Polygons whose boxes overlap are joined into one outline and filled
      // together with the even-odd rule, so that inner rings make holes.
      std::vector<QRectF> boxes;
      for (const QPolygonF& poly : polys) boxes.push_back(poly.boundingRect());
      auto overlaps = [&](size_t k, size_t m) {
        // The comparisons are strict: boxes that merely touch don't overlap, and a box without
        // width or height doesn't overlap itself.
        return boxes[k].right() > boxes[m].left() && boxes[k].left() < boxes[m].right() &&
               boxes[k].bottom() > boxes[m].top() && boxes[k].top() < boxes[m].bottom();
      };
      size_t i = 0;
      while (i < polys.size()) {
        QPainterPath outline;
        outline.setFillRule(Qt::OddEvenFill);
        bool any = false;
        while (i < polys.size()) {
          const size_t m = i;
          size_t k = m;
          while (k < polys.size() && !overlaps(k, m)) ++k;
          if (k < polys.size()) {
            for (size_t j = m; j <= k; ++j) outline.addPolygon(polys[j]);
            any = true;
            i = k + 1;
          } else {
            // When the outline already holds polygons, m is left for the next outer round, where
            // it goes in alone. Each outer round therefore uses up at least one polygon and the
            // loop ends.
            if (!any) {
              outline.addPolygon(polys[m]);
              i = m + 1;
            }
            break;
          }
        }
        FillPath(outline);
      }
    }
  }
  if (Pen())
    for (const QPolygonF& poly : polys) {
      QPainterPath f;
      f.addPolygon(poly);
      f.closeSubpath();
      StrokePath(f);
    }
}

void CSCEMFdcRenderer::DoPolyPolyline(const std::vector<QPointF>& pts, const uint32_t* counts, uint32_t nPolys) {
  size_t at = 0;
  QPainterPath all;
  for (uint32_t i = 0; i < nPolys && at < pts.size(); ++i) {
    const size_t n = std::min<size_t>(counts[i], pts.size() - at);
    if (n == 0) continue;
    // Each move-to starts a separate line, so consecutive polylines aren't joined. A count of one
    // adds no segment.
    all.moveTo(pts[at]);
    for (size_t j = 1; j < n; ++j) all.lineTo(pts[at + j]);
    at += n;
  }
  if (!pts.empty()) SetCurrentPosition(pts.back());
  AddOrStroke(all, false);
}

void CSCEMFdcRenderer::PolyPolygon(const U_POINTL* p, uint32_t total, const uint32_t* c, uint32_t n) {
  DoPolyPolygon(Points(p, total), c, n);
}
void CSCEMFdcRenderer::PolyPolygon16(const U_POINT16* p, uint32_t total, const uint32_t* c, uint32_t n) {
  DoPolyPolygon(Points(p, total), c, n);
}
void CSCEMFdcRenderer::PolyPolyline(const U_POINTL* p, uint32_t total, const uint32_t* c, uint32_t n) {
  DoPolyPolyline(Points(p, total), c, n);
}
void CSCEMFdcRenderer::PolyPolyline16(const U_POINT16* p, uint32_t total, const uint32_t* c, uint32_t n) {
  DoPolyPolyline(Points(p, total), c, n);
}

// Needs one type byte for each point. The close flag is masked off to find the kind of point and
// tested separately once the segment has been added.
void CSCEMFdcRenderer::DoPolyDraw(const std::vector<QPointF>& pts, const uint8_t* types) {
  QPainterPath f(m_s.cur);
  for (size_t i = 0; i < pts.size(); ++i) {
    const uint8_t t = types[i] & ~U_PT_CLOSEFIGURE;
    if (t == U_PT_MOVETO) {
      f.moveTo(pts[i]);
    } else if (t == U_PT_LINETO) {
      f.lineTo(pts[i]);
    } else if (t == U_PT_BEZIERTO) {
      if (i + 2 >= pts.size()) break;
      f.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
      // Now i stands on the curve's end point, so the close flag tested below is the one stored
      // with the last of the three points, not the first.
      i += 2;
    } else {
      break;  // an unknown point type ends the figure, as GDI refuses it
    }
    if (types[i] & U_PT_CLOSEFIGURE) f.closeSubpath();
  }
  if (!pts.empty()) SetCurrentPosition(pts.back());
  f.setFillRule(FillRule());
  AddOrStroke(f, true);
}

void CSCEMFdcRenderer::PolyDraw(const U_POINTL* p, uint32_t n, const uint8_t* t) { DoPolyDraw(Points(p, n), t); }
void CSCEMFdcRenderer::PolyDraw16(const U_POINT16* p, uint32_t n, const uint8_t* t) { DoPolyDraw(Points(p, n), t); }

// ---------------------------------------------------------------- boxes

void CSCEMFdcRenderer::Rectangle(const U_RECTL& box) {
  QPainterPath f;
  f.addRect(Normalised(box));
  AddOrFillStroke(f);
}

void CSCEMFdcRenderer::Ellipse(const U_RECTL& box) {
  QPainterPath f;
  f.addEllipse(Normalised(box));
  AddOrFillStroke(f);
}

// The corner sizes are full ellipse diameters, halved for Qt's radii. Their sign is ignored and
// they are limited to the box: in a box 100 wide, w = 30 gives radius 15 and w = 300 gives 50. A
// zero size gives square corners.
void CSCEMFdcRenderer::RoundRect(const U_RECTL& box, int32_t w, int32_t h) {
  const QRectF r = Normalised(box);
  const double cw = std::min(std::fabs(double(w)), r.width()), ch = std::min(std::fabs(double(h)), r.height());
  QPainterPath f;
  if (cw <= 0 || ch <= 0)
    f.addRect(r);
  else
    f.addRoundedRect(r, cw / 2, ch / 2, Qt::AbsoluteSize);
  AddOrFillStroke(f);
}

// Angle (degrees, growing with y) of the ray through the ellipse of rect as
// the parameter Qt's arcs use (degrees, counter-clockwise on screen).
static double QtAngle(const QRectF& r, double gdiDeg) {
  const double a = r.width() / 2, b = r.height() / 2, t = gdiDeg * kPi / 180;
  if (a <= 0 || b <= 0) return -gdiDeg;
  return std::atan2(-std::sin(t) / b, std::cos(t) / a) * 180 / kPi;
}

// Start and end only give directions from the box centre; they needn't lie on the ellipse. Kind 2
// builds a pie slice, kind 1 a chord, and other values an open arc.
QPainterPath CSCEMFdcRenderer::ArcPath(const U_RECTL& box, const U_POINTL& start, const U_POINTL& end,
                                       int kind) const {
  // The sums are made in 64 bits, since two large 32-bit coordinates could overflow.
  const int64_t cx = (int64_t(box.left) + box.right) / 2, cy = (int64_t(box.top) + box.bottom) / 2;
  const double sa = std::atan2(double(start.y - cy), double(start.x - cx)) * 180 / kPi;
  const double ea = std::atan2(double(end.y - cy), double(end.x - cx)) * 180 / kPi;
  double sweep = ea - sa;
  // Angles here grow with y, so clockwise sweeps are positive. Start at 0 and end at 90 give 90
  // clockwise, or -270 the other way. Equal directions give a full turn, not an empty arc.
  if (m_s.arcDirection == U_AD_CLOCKWISE) {
    if (sweep <= 0) sweep += 360;
  } else if (sweep >= 0) {
    sweep -= 360;
  }
  const QRectF r = Normalised(box);
  const double q0 = QtAngle(r, sa), q1 = QtAngle(r, sa + sweep);
  double qs = q1 - q0;
  // Over a full turn both Qt angles coincide and their difference says nothing, so the sweep is
  // set directly.
  if (std::fabs(sweep) >= 360) {
    qs = sweep > 0 ? -360 : 360;
  } else if (sweep < 0) {  // counter-clockwise on screen: positive in Qt
    while (qs <= 0) qs += 360;
    while (qs > 360) qs -= 360;
  } else {
    while (qs >= 0) qs -= 360;
    while (qs < -360) qs += 360;
  }
  QPainterPath f;
  if (kind == 2) {
    f.moveTo(r.center());
    // Starting from the centre, arcTo first adds the line out to the arc; closing the figure adds
    // the line back.
    f.arcTo(r, q0, qs);
    f.closeSubpath();
  } else {
    f.arcMoveTo(r, q0);
    f.arcTo(r, q0, qs);
    if (kind == 1) f.closeSubpath();
  }
  return f;
}

void CSCEMFdcRenderer::Arc(const U_RECTL& box, const U_POINTL& s, const U_POINTL& e) {
  AddOrStroke(ArcPath(box, s, e, 0), false);
}
void CSCEMFdcRenderer::ArcTo(const U_RECTL& box, const U_POINTL& s, const U_POINTL& e) {
  AddOrStroke(ArcPath(box, s, e, 0), false);
}
void CSCEMFdcRenderer::Chord(const U_RECTL& box, const U_POINTL& s, const U_POINTL& e) {
  AddOrFillStroke(ArcPath(box, s, e, 1));
}
void CSCEMFdcRenderer::Pie(const U_RECTL& box, const U_POINTL& s, const U_POINTL& e) {
  AddOrFillStroke(ArcPath(box, s, e, 2));
}

void CSCEMFdcRenderer::AngleArc(const U_POINTL& centre, uint32_t radius, float start, float sweep) {
  // A NaN or infinite angle would spread into the path and the current position, so the call is
  // dropped.
  if (!std::isfinite(start) || !std::isfinite(sweep)) return;
  const double r = radius;
  const double s = std::fmod(double(start), 360.0);
  const double sw = std::clamp(double(sweep), -360.0 * 4, 360.0 * 4);
  const QRectF box(centre.x - r, centre.y - r, 2 * r, 2 * r);
  QPainterPath f(m_s.cur);
  // The arc starts from the current position, so Qt adds the joining line to the arc's first
  // point. These angles already run counter-clockwise as Qt's do and need no conversion.
  f.arcTo(box, s, sw);
  AddOrStroke(f, true);
  const double e = (s + sw) * kPi / 180;
  // The sine is subtracted because y grows downwards: centre (100, 100), radius 50, start 0 and
  // sweep 90 end at (100, 50).
  SetCurrentPosition(QPointF(centre.x + r * std::cos(e), centre.y - r * std::sin(e)));
}

// ---------------------------------------------------------------- paths

void CSCEMFdcRenderer::BeginPath() {
  ReleaseHolder(m_s.path);
  auto p = std::make_unique<SCPath>();
  p->path.setFillRule(FillRule());
  // Recording starts at the current position, which gives the "To" operations a point to continue
  // from.
  p->path.moveTo(m_s.cur);
  m_s.path = new SCRefdObjHolder<SCPath>(std::move(p));
}

void CSCEMFdcRenderer::EndPath() {
  // The path is kept but takes no more figures. Until ApplyPath, AbortPath or a new BeginPath
  // releases it, the drawing methods above discard their figures.
  if (SCPath* p = Path()) p->ended = true;
}

void CSCEMFdcRenderer::CloseFigure() {
  if (SCPath* p = Path()) p->path.closeSubpath();
}

void CSCEMFdcRenderer::AbortPath() { ReleaseHolder(m_s.path); }

// Replaces curves by line segments, one polygon per figure.
void CSCEMFdcRenderer::FlattenPath() {
  SCPath* p = Path();
  if (!p) return;
  QPainterPath flat;
  flat.setFillRule(p->path.fillRule());
  for (const QPolygonF& poly : p->path.toSubpathPolygons()) {
    if (poly.isEmpty()) continue;
    flat.addPolygon(poly);
    // Closing again keeps a closed figure's line join; otherwise a later stroke would put two end
    // caps where its ends meet.
    if (poly.size() > 2 && poly.first() == poly.last()) flat.closeSubpath();
  }
  p->path = flat;
}

// Replaces the path by the outline of the stroke the selected pen would make, so a later fill or
// clip covers the line's area. A pen of width zero counts as one unit wide.
void CSCEMFdcRenderer::WidenPath() {
  SCPath* p = Path();
  const QPen* pen = Pen();
  if (!p || !pen) return;
  QPainterPathStroker s(*pen);
  if (pen->widthF() <= 0) s.setWidth(1);
  s.setMiterLimit(m_s.miterLimit);
  QPainterPath w = s.createStroke(p->path);
  w.setFillRule(Qt::WindingFill);
  p->path = w;
}

// The value 16 turns the path into a clip region; otherwise bit 2 fills and bit 1 strokes, so 3
// does both, the stroke on top. The path is used up in every case.
void CSCEMFdcRenderer::ApplyPath(int what, uint32_t mode) {
  if (!m_s.path) return;
  // The copy must be taken before the holder is released, as the holder gives access to the path.
  QPainterPath path = m_s.path->Get()->path;
  ReleaseHolder(m_s.path);
  if (what == 16) {
    path.setFillRule(FillRule());
    QPainterPath device = FullTransform().map(path);
    // Copy and any mode outside the range from AND to DIFF replace the clip, limited to the
    // default clip. The remaining modes are passed on to combine with the present clip.
    if (mode == U_RGN_COPY || mode < U_RGN_AND || mode > U_RGN_DIFF) {
      QPainterPath d = DefaultClip();
      SetClip(device.intersected(d), U_RGN_COPY);
    } else {
      SetClip(device, int(mode));
    }
    return;
  }
  path.setFillRule(FillRule());
  if (what & 2) FillPath(path);
  if (what & 1) StrokePath(path);
}
