// Renderer state: construction, the drawing surface, saved states, modes,
// colours, the window/viewport mapping, the world transform and the clip.
#include "model/emf/CSCEMFdcRenderer.h"

#include <QPainter>
#include <cmath>

// A state owns one count on each of its holders, taken by Retain in SaveDC and RestoreDC or by
// creating the holder, and gives them back here. That is why states cannot be copied.
CSCGDIState::~CSCGDIState() {
  ReleaseHolder(pen);
  ReleaseHolder(brush);
  ReleaseHolder(font);
  ReleaseHolder(path);
}

// Only the pen and the brush get a default; the font and the path stay null until a record sets
// them, so code that uses those must check.
CSCEMFdcRenderer::CSCEMFdcRenderer() {
  // A device context starts with the black pen and the white brush selected.
  auto pen = std::make_unique<SCPenFill>();
  // Width 0 with the cosmetic flag draws a line one device pixel wide whatever the transform
  // scales by.
  pen->pen = QPen(QColor(0, 0, 0), 0);
  pen->pen.setCosmetic(true);
  m_s.pen = new SCRefdObjHolder<SCPenFill>(std::move(pen));
  auto brush = std::make_unique<SCBrushFill>();
  brush->brush = QBrush(QColor(255, 255, 255));
  m_s.brush = new SCRefdObjContainer(std::move(brush), SCBrush{});
}

// The restore matches the save in BeginPlain, so the target painter must outlive this renderer.
// The current state's own holders go with m_s afterwards.
CSCEMFdcRenderer::~CSCEMFdcRenderer() {
  m_saved.clear();
  if (m_p) m_p->restore();
}

// Must run before BeginPlain, which multiplies the caller's transform into m_base and builds the
// default clip from m_outputRect. A later call would drop that transform from the placement.
void CSCEMFdcRenderer::Setup(const QTransform& base, const SCDeviceCaps& caps, const QRectF& outputRect,
                             bool antialias) {
  m_base = base;
  m_caps = caps;
  // Every divisor below comes from these: a reference device without sizes is
  // taken as a 96 dpi screen.
  if (m_caps.horzRes <= 0 || m_caps.vertRes <= 0) m_caps.horzRes = 1024, m_caps.vertRes = 768;
  // Millimetres from pixels at 96 dpi, truncated: 1024 x 768 pixels give 270 x 203 mm.
  if (m_caps.horzSize <= 0 || m_caps.vertSize <= 0)
    m_caps.horzSize = int(m_caps.horzRes * 25.4 / 96), m_caps.vertSize = int(m_caps.vertRes * 25.4 / 96);
  // The truncation above can reach zero: 3 pixels are 0.79 mm, stored as 0. One millimetre is then
  // the least, because SetMapMode turns these sizes into window extents, which are divisors.
  if (m_caps.horzSize <= 0) m_caps.horzSize = 1;
  if (m_caps.vertSize <= 0) m_caps.vertSize = 1;
  m_outputRect = outputRect;
  m_antialias = antialias;
}

// Takes over an active painter: saves its state, notes its transform and clip, then puts the
// picture's mapping and clip on it. Returns false for a null or inactive painter, before anything
// is changed.
bool CSCEMFdcRenderer::BeginPlain(QPainter* target) {
  if (!target || !target->isActive()) return false;
  // A second begin first undoes the save made on the earlier painter, so that saves and restores
  // stay paired.
  if (m_p) m_p->restore();
  m_p = target;
  m_p->save();
  // The device type is checked before the cast, since a painter may also draw on a pixmap, a
  // widget or a printer. For those m_image stays null.
  m_image = (m_p->device() && m_p->device()->devType() == QInternal::Image) ? static_cast<QImage*>(m_p->device())
                                                                             : nullptr;
  // The caller's own transform and clip stay in force under the picture.
  m_callerTransform = m_p->transform();
  // Qt applies the left factor first: the picture is placed in the caller's coordinates, then the
  // caller's transform takes it to the device.
  m_base = m_base * m_callerTransform;
  // clipPath() answers in the painter's logical coordinates. It is mapped to device coordinates
  // because every clip here is kept and combined in those.
  if (m_p->hasClipping()) m_callerClip = m_callerTransform.map(m_p->clipPath());
  m_s.clip.on = true;
  m_s.clip.path = DefaultClip();
  m_p->setRenderHint(QPainter::Antialiasing, m_antialias);
  m_p->setRenderHint(QPainter::SmoothPixmapTransform, m_antialias);
  m_p->setBackgroundMode(Qt::TransparentMode);
  ApplyTransform();
  ApplyClip();
  return true;
}

bool CSCEMFdcRenderer::Begin(QPainter*, QPainter* target) { return BeginPlain(target); }

// ---------------------------------------------------------------- transforms

QTransform CSCEMFdcRenderer::MappingTransform() const {
  // Works out x' = (x - windowOrg) * sx + viewportOrg, and y alike. With a window extent of 2000,
  // a viewport extent of 500, origins 100 and 10, x = 500 becomes 400 * 0.25 + 10 = 110. A zero
  // window extent counts as scale 1.
  const QSizeF& w = m_s.windowExt;
  const QSizeF& v = m_s.viewportExt;
  double sx = w.width() != 0 ? v.width() / w.width() : 1.0;
  double sy = w.height() != 0 ? v.height() / w.height() : 1.0;
  // Scales of 0.5 and -0.25 become 0.25 and -0.25. This is done at each use, so the stored extents
  // stay as the records gave them.
  if (m_s.mapMode == U_MM_ISOTROPIC) {
    // Both axes take the smaller scale, each keeping its direction.
    const double s = std::min(std::fabs(sx), std::fabs(sy));
    sx = std::copysign(s, sx);
    sy = std::copysign(s, sy);
  }
  return QTransform(sx, 0, 0, sy, m_s.viewportOrg.x() - m_s.windowOrg.x() * sx,
                    m_s.viewportOrg.y() - m_s.windowOrg.y() * sy);
}

void CSCEMFdcRenderer::ApplyTransform() {
  if (m_p) m_p->setTransform(FullTransform());
}

// Refuses matrices that are not finite, have huge entries or can hardly be inverted: a scale of
// 1e-7 on both axes has determinant 1e-14 and fails.
static bool UsableTransform(const QTransform& t) {
  const double v[] = {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()};
  for (double x : v)
    if (!std::isfinite(x) || std::fabs(x) > 1e9) return false;
  const double det = t.determinant();
  return std::isfinite(det) && std::fabs(det) > 1e-12;
}

static QTransform ToTransform(const U_XFORM& xf) { return QTransform(xf.eM11, xf.eM12, xf.eM21, xf.eM22, xf.eDx, xf.eDy); }

void CSCEMFdcRenderer::SetWorldTransform(const U_XFORM& xf) {
  // The world transform composes with the window/viewport mapping.
  const QTransform t = ToTransform(xf);
  // A refused matrix leaves the former world transform in force.
  if (!UsableTransform(t)) return;
  m_s.world = t;
  ApplyTransform();
}

void CSCEMFdcRenderer::ModifyWorldTransform(const U_XFORM& xf, uint32_t mode) {
  const QTransform t = ToTransform(xf);
  QTransform next = m_s.world;
  switch (mode) {
    case U_MWT_IDENTITY: next = QTransform(); break;
    // With a world that moves by 10 and a record that scales by 2, x = 3 gives 16 here (scaled,
    // then moved) and 26 for the right multiply (moved, then scaled).
    case U_MWT_LEFTMULTIPLY: next = t * m_s.world; break;
    case U_MWT_RIGHTMULTIPLY: next = m_s.world * t; break;
    case 4: next = t; break;  // MWT_SET
    default: return;
  }
  // The product is tested rather than the record's matrix, since repeated multiplications can
  // overflow or collapse although each factor is usable.
  if (!UsableTransform(next)) return;
  m_s.world = next;
  ApplyTransform();
}

// In the metric, English and twips modes the window extent is the reference device's size in the
// mode's unit and the viewport extent its size in pixels. The negative height makes y grow
// upwards. The origins are kept.
void CSCEMFdcRenderer::SetMapMode(uint32_t mode) {
  if (mode < U_MM_TEXT || mode > U_MM_ANISOTROPIC) return;
  m_s.mapMode = mode;
  const double hs = m_caps.horzSize, vs = m_caps.vertSize, hr = m_caps.horzRes, vr = m_caps.vertRes;
  switch (mode) {
    case U_MM_TEXT: m_s.windowExt = m_s.viewportExt = QSizeF(1, 1); break;
    case U_MM_LOMETRIC:
    // Isotropic starts from the LOMETRIC extents, but unlike that mode it lets later records
    // change them.
    case U_MM_ISOTROPIC:
      m_s.windowExt = QSizeF(hs * 10, vs * 10), m_s.viewportExt = QSizeF(hr, -vr);
      break;
    // Units of 0.01 mm: on a device 270 mm and 1024 pixels wide the window extent is 27000, so
    // 1000 units (10 mm) cover about 37.9 pixels.
    case U_MM_HIMETRIC: m_s.windowExt = QSizeF(hs * 100, vs * 100), m_s.viewportExt = QSizeF(hr, -vr); break;
    case U_MM_LOENGLISH:
      m_s.windowExt = QSizeF(hs * 100 / 25.4, vs * 100 / 25.4), m_s.viewportExt = QSizeF(hr, -vr);
      break;
    case U_MM_HIENGLISH:
      m_s.windowExt = QSizeF(hs * 1000 / 25.4, vs * 1000 / 25.4), m_s.viewportExt = QSizeF(hr, -vr);
      break;
    case U_MM_TWIPS:
      // A twip is 1/1440 inch, and 25.4 turns the device's millimetres into inches.
      m_s.windowExt = QSizeF(hs * 1440 / 25.4, vs * 1440 / 25.4), m_s.viewportExt = QSizeF(hr, -vr);
      break;
    case U_MM_ANISOTROPIC: return;  // keeps the extents, and the transform, until the next extent or origin
  }
  ApplyTransform();
}

// Extents can be set only in the isotropic and anisotropic modes, since the others fix their own.
// Zero is refused because the extent is a divisor.
void CSCEMFdcRenderer::SetWindowExt(int32_t cx, int32_t cy) {
  if (cx == 0 || cy == 0) return;
  if (m_s.mapMode != U_MM_ISOTROPIC && m_s.mapMode != U_MM_ANISOTROPIC) return;
  m_s.windowExt = QSizeF(cx, cy);
  ApplyTransform();
}

void CSCEMFdcRenderer::SetViewportExt(int32_t cx, int32_t cy) {
  // A zero viewport extent would make the scale zero and flatten the picture to a line.
  if (cx == 0 || cy == 0) return;
  if (m_s.mapMode != U_MM_ISOTROPIC && m_s.mapMode != U_MM_ANISOTROPIC) return;
  m_s.viewportExt = QSizeF(cx, cy);
  ApplyTransform();
}

// Unlike the extents, the origins can be changed in every mapping mode.
void CSCEMFdcRenderer::SetWindowOrg(int32_t x, int32_t y) {
  m_s.windowOrg = QPointF(x, y);
  ApplyTransform();
}

void CSCEMFdcRenderer::SetViewportOrg(int32_t x, int32_t y) {
  m_s.viewportOrg = QPointF(x, y);
  ApplyTransform();
}

// Multiplies each extent by num / denom, so 300 scaled by 1/2 becomes 150. A zero among the four
// leaves both axes alone. The product is formed in double, so large factors do not overflow an
// integer.
static bool ScaleExt(QSizeF& ext, int32_t xNum, int32_t xDenom, int32_t yNum, int32_t yDenom) {
  if (xDenom == 0 || yDenom == 0 || xNum == 0 || yNum == 0) return false;
  ext = QSizeF(ext.width() * xNum / xDenom, ext.height() * yNum / yDenom);
  return true;
}

void CSCEMFdcRenderer::ScaleWindowExt(int32_t xNum, int32_t xDenom, int32_t yNum, int32_t yDenom) {
  if (m_s.mapMode != U_MM_ISOTROPIC && m_s.mapMode != U_MM_ANISOTROPIC) return;
  if (ScaleExt(m_s.windowExt, xNum, xDenom, yNum, yDenom)) ApplyTransform();
}

void CSCEMFdcRenderer::ScaleViewportExt(int32_t xNum, int32_t xDenom, int32_t yNum, int32_t yDenom) {
  if (m_s.mapMode != U_MM_ISOTROPIC && m_s.mapMode != U_MM_ANISOTROPIC) return;
  if (ScaleExt(m_s.viewportExt, xNum, xDenom, yNum, yDenom)) ApplyTransform();
}

void CSCEMFdcRenderer::SetBrushOrg(const U_POINTL& pt) {
  m_s.brushOrigin = QPointF(pt.x, pt.y);
}

void CSCEMFdcRenderer::SetMiterLimit(float limit) {
  // NaN, infinity and values below 1 are ignored and the former limit stays.
  if (std::isfinite(limit) && limit >= 1.0f) m_s.miterLimit = limit;
}

// ---------------------------------------------------------------- colours

QRgb CSCEMFdcRenderer::MapColor(U_COLORREF c) const { return qRgb(c.Red, c.Green, c.Blue); }

void CSCEMFdcRenderer::SetBkColor(U_COLORREF c) {
  m_s.bkColor = MapColor(c);
  // A brush marked colourDependent was made with the old background colour, so it is selected
  // again from its handle. The new colour is stored first for that conversion to pick up.
  if (m_s.brush && m_s.brush->Record().colourDependent && m_s.brush->Record().handle)
    SelectBrush(m_s.brush->Record().handle);
}

void CSCEMFdcRenderer::SetTextColor(U_COLORREF c) {
  m_s.textColor = MapColor(c);
  // Same as for the background colour: the text colour must be stored before the brush is made
  // again.
  if (m_s.brush && m_s.brush->Record().colourDependent && m_s.brush->Record().handle)
    SelectBrush(m_s.brush->Record().handle);
}

void CSCEMFdcRenderer::SetBkMode(uint32_t mode) {
  m_s.bkMode = mode;
  if (SCBrushFill* b = m_s.brush ? m_s.brush->Get() : nullptr; b && b->IsHatch()) {
    // Saved states may share this brush holder, so the change goes into a copy in a new holder.
    // Altering the shared one would also change what RestoreDC brings back.
    auto fill = std::make_unique<SCBrushFill>(*b);
    fill->hatchBack.setAlpha(mode == U_TRANSPARENT ? 0 : 255);
    // The record is read from the old holder before it is released, since that release may be the
    // last.
    auto* next = new SCRefdObjContainer(std::move(fill), m_s.brush->Record());
    ReleaseHolder(m_s.brush);
    m_s.brush = next;
  }
}

// ---------------------------------------------------------------- saved states

void CSCEMFdcRenderer::SaveDC() {
  // At the limit nothing is pushed, so the caller has to ask SaveRefused beforehand if it must
  // keep later restores matched.
  if (SaveRefused()) return;
  // States cannot be copied, so each field is carried over by hand. A field added to CSCGDIState
  // needs a line both here and in RestoreDC. The selected palette is not part of the state.
  auto st = std::make_unique<CSCGDIState>();
  CSCGDIState& s = *st;
  // Holders are shared with the saved state and counted, not cloned.
  s.pen = Retain(m_s.pen);
  s.brush = Retain(m_s.brush);
  s.font = Retain(m_s.font);
  s.path = Retain(m_s.path);
  s.cur = m_s.cur, s.world = m_s.world, s.mapMode = m_s.mapMode, s.bkMode = m_s.bkMode;
  s.polyFillMode = m_s.polyFillMode, s.stretchMode = m_s.stretchMode, s.textAlign = m_s.textAlign;
  s.rop2 = m_s.rop2, s.bkColor = m_s.bkColor, s.textColor = m_s.textColor, s.arcDirection = m_s.arcDirection;
  s.miterLimit = m_s.miterLimit, s.windowExt = m_s.windowExt, s.viewportExt = m_s.viewportExt;
  s.windowOrg = m_s.windowOrg, s.viewportOrg = m_s.viewportOrg, s.clip = m_s.clip, s.brushOrigin = m_s.brushOrigin;
  m_saved.push_back(std::move(st));
}

// A negative n counts back from the newest state: with three saved, -1 takes index 2 and leaves
// two. An index outside the stack changes nothing.
void CSCEMFdcRenderer::RestoreDC(int32_t n) {
  int64_t index = n;
  if (index < 0) index += int64_t(m_saved.size());
  if (index < 0 || index >= int64_t(m_saved.size())) return;
  CSCGDIState& s = *m_saved[size_t(index)];
  // Releasing first is sound even when both states share one holder, because the saved state still
  // has its own count.
  ReleaseHolder(m_s.pen), m_s.pen = Retain(s.pen);
  ReleaseHolder(m_s.brush), m_s.brush = Retain(s.brush);
  ReleaseHolder(m_s.font), m_s.font = Retain(s.font);
  ReleaseHolder(m_s.path), m_s.path = Retain(s.path);
  m_s.cur = s.cur, m_s.world = s.world, m_s.mapMode = s.mapMode, m_s.bkMode = s.bkMode;
  m_s.polyFillMode = s.polyFillMode, m_s.stretchMode = s.stretchMode, m_s.textAlign = s.textAlign;
  m_s.rop2 = s.rop2, m_s.bkColor = s.bkColor, m_s.textColor = s.textColor, m_s.arcDirection = s.arcDirection;
  m_s.miterLimit = s.miterLimit, m_s.windowExt = s.windowExt, m_s.viewportExt = s.viewportExt;
  m_s.windowOrg = s.windowOrg, m_s.viewportOrg = s.viewportOrg, m_s.clip = s.clip, m_s.brushOrigin = s.brushOrigin;
  // Drops the restored state and all newer ones. It ends the life of s, so it must follow the
  // copying.
  m_saved.resize(size_t(index));
  // The painter is not saved and restored per state, so the transform and the clip must be put on
  // it again.
  ApplyTransform();
  ApplyClip();
}

void CSCEMFdcRenderer::MoveTo(const U_POINTL& pt) {
  // In an open path the move starts a new subpath; a path already ended is let go instead. The
  // current position is updated in either case.
  if (SCPath* path = Path()) {
    if (path->ended)
      ReleaseHolder(m_s.path);
    else
      path->path.moveTo(pt.x, pt.y);
  }
  m_s.cur = QPointF(pt.x, pt.y);
}

// ---------------------------------------------------------------- clip

static bool AsRect(const QPainterPath& p, QRectF& r) {
  if (p.elementCount() != 5 && p.elementCount() != 4) return false;
  r = p.boundingRect();
  for (int i = 0; i < p.elementCount(); ++i) {
    const QPainterPath::Element e = p.elementAt(i);
    if (e.isCurveTo()) return false;
    // Exact comparison with the bounding box: a rectangle turned by 30 degrees has corners off the
    // box's corners and is refused.
    if ((e.x != r.left() && e.x != r.right()) || (e.y != r.top() && e.y != r.bottom())) return false;
  }
  return true;
}

static QPainterPath Intersect(const QPainterPath& a, const QPainterPath& b) {
  QRectF ra, rb;
  // Two rectangles are intersected as such, which avoids the general path operation and keeps the
  // result a rectangle for ApplyClip. Rectangles that do not meet give an empty path.
  if (AsRect(a, ra) && AsRect(b, rb)) {
    QPainterPath p;
    const QRectF r = ra.intersected(rb);
    if (!r.isEmpty()) p.addRect(r);
    return p;
  }
  return a.intersected(b);
}

QPainterPath CSCEMFdcRenderer::DefaultClip() const {
  // The default clip is the output rectangle, inside the caller's own clip.
  QPainterPath q;
  q.addRect(m_outputRect);
  // Only the caller's transform is applied, so m_outputRect is in the caller's coordinates, not in
  // the metafile's.
  QPainterPath p = m_callerTransform.map(q);
  if (m_callerClip) p = Intersect(p, *m_callerClip);
  return p;
}

void CSCEMFdcRenderer::ApplyClip() {
  if (!m_p) return;
  const QTransform t = m_p->transform();
  // The clip is in device coordinates, so it is set under the identity transform. The drawing
  // transform is put back at the end.
  m_p->setTransform(QTransform());
  QPainterPath clip = m_s.clip.path;
  // Combining with OR, XOR or COPY can widen the stored clip, so the caller's clip is applied
  // again each time.
  if (m_callerClip) clip = Intersect(clip, *m_callerClip);
  QRectF r;
  if (AsRect(clip, r))
    m_p->setClipRect(r);
  else if (clip.isEmpty())
    m_p->setClipRect(QRectF());
  else
    m_p->setClipPath(clip);
  m_p->setTransform(t);
}

// The path must already be in device coordinates. Only the stored clip is changed here; ApplyClip
// then passes it to the painter.
void CSCEMFdcRenderer::SetClip(const QPainterPath& path, int combine) {
  QPainterPath& c = m_s.clip.path;
  switch (combine) {
    case U_RGN_AND: c = Intersect(c, path); break;
    case U_RGN_OR: c = c.united(path); break;
    // The union less the overlap. Both parts are computed from the old c before it is assigned.
    case U_RGN_XOR: c = c.united(path).subtracted(c.intersected(path)); break;
    case U_RGN_DIFF: c = c.subtracted(path); break;
    default: c = path; break;
  }
  ApplyClip();
}

void CSCEMFdcRenderer::IntersectClipRect(const U_RECTL& r) {
  QPainterPath p;
  // normalized() accepts boxes whose edges come in reverse order. The box is mapped as a path, so
  // under a rotation it clips to the turned shape and not to its bounding box.
  p.addRect(QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)).normalized());
  SetClip(FullTransform().map(p), U_RGN_AND);
}

void CSCEMFdcRenderer::ExcludeClipRect(const U_RECTL& r) {
  QPainterPath p;
  p.addRect(QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)).normalized());
  SetClip(FullTransform().map(p), U_RGN_DIFF);
}

void CSCEMFdcRenderer::OffsetClipRgn(const U_POINTL& off) {
  // The offset is in logical units; it moves the clip by its size in the target.
  const QTransform t = FullTransform();
  // Subtracting the mapped origin removes the translation: with scale 0.5 and shift 100, an offset
  // of 10 gives 105 - 100 = 5.
  const QPointF d = t.map(QPointF(off.x, off.y)) - t.map(QPointF(0, 0));
  m_s.clip.path.translate(d);
  ApplyClip();
}

void CSCEMFdcRenderer::SetMetaRgn() { SetClip(DefaultClip(), U_RGN_COPY); }

QPainterPath CSCEMFdcRenderer::RegionPath(const uint8_t* data, uint32_t size) const {
  // RGNDATA: a 32-byte header, then nCount rectangles in metafile device units.
  QPainterPath p;
  if (!data || size < sizeof(U_RGNDATAHEADER)) return p;
  U_RGNDATAHEADER h;
  // Copied out because the record's bytes need not be aligned for the structure.
  std::memcpy(&h, data, sizeof h);
  const uint64_t avail = (size - sizeof(U_RGNDATAHEADER)) / sizeof(U_RECTL);
  // The declared count is limited to what the data holds: 72 bytes with a count of 5 leave 40
  // after the header, enough for two 16-byte rectangles.
  const uint64_t n = std::min<uint64_t>(h.nCount, avail);
  QRegion region;
  for (uint64_t i = 0; i < n; ++i) {
    U_RECTL r;
    std::memcpy(&r, data + sizeof(U_RGNDATAHEADER) + i * sizeof(U_RECTL), sizeof r);
    if (r.right <= r.left || r.bottom <= r.top) continue;
    // Collecting in a QRegion merges overlapping rectangles, which would cancel each other out in
    // a path with the odd-even fill rule.
    region += DevicePixels(QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)));
  }
  p.addRegion(region);
  // The world and window mappings are left out because the rectangles are in device units. After
  // BeginPlain m_base includes the caller's transform, so the result is in target device
  // coordinates.
  return m_base.map(p);
}

void CSCEMFdcRenderer::ExtSelectClipRgn(const uint8_t* data, uint32_t size, uint32_t mode) {
  // A record without region data resets the clip to the default, whatever its mode.
  if (!data || size == 0) {
    SetClip(DefaultClip(), U_RGN_COPY);
    return;
  }
  // The region is cut to the default clip before it is combined, so even a COPY cannot open the
  // area outside the output rectangle.
  SetClip(Intersect(RegionPath(data, size), DefaultClip()), int(mode));
}
