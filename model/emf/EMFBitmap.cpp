// Renderer bitmaps, raster operations, gradients, flood fill and regions.
#include "model/emf/CSCEMFdcRenderer.h"

#include <QLinearGradient>
#include <climits>
#include <cmath>
#include <deque>

namespace {

// Draws the bitmap, pattern, gradient, flood-fill and region records of a metafile through the
// painter m_p. A bitmap record is decoded by DibImage, no larger than needed where its drawn size
// is given, cut and mirrored by Crop, and then either painted by DrawSource or combined with the
// target pixel by pixel in RopBlt. Some methods draw in logical coordinates under the painter's
// transform. RopBlt, the triangle gradient, the flood fill and the region methods work in target
// pixels instead, and reset the transform between save and restore. Reading the target back needs
// m_image. The bitmap, pixel, gradient and flood-fill methods draw nothing while m_s.path is set.
constexpr uint8_t kRopBlackness = 0x00, kRopPatCopy = 0xF0, kRopWhiteness = 0xFF, kRopSrcCopy = 0xCC,
                  kRopDstInvert = 0x55;

// A ternary raster operation keeps its eight-bit truth table in bits 16 to 23, so 0x00CC0020 gives
// 0xCC. The other bits do not affect the drawing here.
uint8_t RopIndex(uint32_t rop) { return uint8_t((rop >> 16) & 0xFF); }

// The truth table is indexed by pattern (4), source (2) and destination (1). The shift lines up
// the entries with the source bit set against those with it clear; if both halves agree, the
// source makes no difference. 0xF0 gives 0x30 and 0x30, so false; 0xCC gives 0x33 and 0, so true.
bool UsesSource(uint8_t rop) { return ((rop >> 2) & 0x33) != (rop & 0x33); }

// Source rectangle of a record, through the source transform when there is one.
QRectF SourceRect(const U_RECTL& src, const U_XFORM* xf) {
  QRectF r(QPointF(src.left, src.top), QPointF(src.right, src.bottom));
  if (xf) {
    const QTransform t(xf->eM11, xf->eM12, xf->eM21, xf->eM22, xf->eDx, xf->eDy);
    const double v[] = {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()};
    bool ok = true;
    // A transform with a non-finite or huge coefficient is ignored as a whole, and the record's
    // rectangle is used as it stands.
    for (double x : v) ok &= std::isfinite(x) && std::fabs(x) < 1e7;
    // The two corners are mapped singly so that a mirroring transform leaves a negative width or
    // height, which Crop reads as a flip. mapRect would normalize the rectangle and lose that.
    if (ok) r = QRectF(t.map(r.topLeft()), t.map(r.bottomRight()));
  }
  return r;
}

// The part of img under the source rectangle, mirrored where the source or
// destination runs backwards; null when nothing of the image is covered.
QImage Crop(const QImage& img, QRectF src, const QRectF& dst) {
  // The signs must be read before src is normalized. If source and destination both run backwards
  // the two flips cancel, so only differing signs mirror the picture.
  bool mx = (src.width() < 0) != (dst.width() < 0), my = (src.height() < 0) != (dst.height() < 0);
  src = src.normalized();
  const QRect r = DevicePixels(src).intersected(img.rect());
  if (r.isEmpty()) return {};
  QImage part = (r == img.rect()) ? img : img.copy(r);
  if (mx || my) part = part.mirrored(mx, my);
  return part;
}

// Scales 16-bit vertex channels so that 0xFF00 becomes 255, with rounding: 0x8000 gives 128. A
// value of 0xFFFF would come to 256 and is held to 255. Alpha is inverted, so a vertex alpha of 0
// is fully opaque.
QRgb ClampTriColour(uint16_t r, uint16_t g, uint16_t b, uint16_t a) {
  auto c = [](uint16_t v) { return std::min(255, int((int64_t(v) * 255 + 32640) / 65280)); };
  return qRgba(c(r), c(g), c(b), 255 - c(a));
}

}  // namespace

// Coordinates are held to 16777216 either way before they become int, because converting a double
// outside the range of int is undefined. It also leaves room for sums and differences of such
// coordinates.
constexpr double kPixelRange = double(1 << 24);

// Rounds outwards to whole pixels, so 1.2 to 3.5 becomes 1 to 4 and a partly covered pixel counts.
// A rectangle running backwards is normalized first; a non-finite one gives an empty rectangle,
// which callers treat as nothing to draw.
QRect DevicePixels(const QRectF& r) {
  if (!std::isfinite(r.x()) || !std::isfinite(r.y()) || !std::isfinite(r.width()) || !std::isfinite(r.height()))
    return {};
  return r.normalized().intersected(QRectF(-kPixelRange, -kPixelRange, 2 * kPixelRange, 2 * kPixelRange)).toAlignedRect();
}

// Truncates towards zero. A non-finite point lands far outside the pixel range, so that the area
// test in ExtFloodFill rejects it; half of INT_MIN leaves room for small offsets without overflow.
QPoint DevicePoint(const QPointF& p) {
  if (!std::isfinite(p.x()) || !std::isfinite(p.y())) return QPoint(INT_MIN / 2, INT_MIN / 2);
  return QPoint(int(std::clamp(p.x(), -kPixelRange, kPixelRange)), int(std::clamp(p.y(), -kPixelRange, kPixelRange)));
}

// The path is in logical coordinates, and the painter's current transform takes it to the target.
void CSCEMFdcRenderer::FillDevice(const QPainterPath& logicalArea, QRgb colour) {
  if (m_p) m_p->fillPath(logicalArea, QColor::fromRgb(colour));
}

// The source transform is not applied here, so callers must pass src already mapped through it.
// Crop has done any mirroring by the time the image is drawn, which is why dst is normalized. The
// given opacity multiplies the painter's own, and that is put back afterwards.
void CSCEMFdcRenderer::DrawSource(const QImage& img, const QRectF& dst, const QRectF& src, const U_XFORM*,
                                  qreal opacity) {
  if (!m_p || img.isNull() || dst.width() == 0 || dst.height() == 0) return;
  const QImage part = Crop(img, src, dst);
  if (part.isNull()) return;
  const qreal old = m_p->opacity();
  if (opacity != 1.0) m_p->setOpacity(old * opacity);
  m_p->drawImage(dst.normalized(), part);
  if (opacity != 1.0) m_p->setOpacity(old);
}

// Carries out a raster operation over an area of the target: pattern from the
// current brush, source stretched over the area's bounds, destination read
// from the target image. A transparent destination pixel has no colour of
// its own; it takes the result only where the operation does not depend on
// the destination, and stays transparent elsewhere.
void CSCEMFdcRenderer::RopBlt(const QPolygonF& dstLogical, const QImage* src, uint32_t rop) {
  if (!m_p) return;
  const uint8_t op = RopIndex(rop);
  const QPolygonF dev = FullTransform().map(dstLogical);
  QRect area = DevicePixels(dev.boundingRect());
  // The clip paths are in target pixels, like the area. Cutting the area to them, and to the
  // image, keeps the copy and the pixel loop to what can show; what still exceeds 8192 by 8192
  // pixels is not drawn.
  QRectF clipBounds = m_s.clip.path.boundingRect();
  if (m_callerClip) clipBounds &= m_callerClip->boundingRect();
  area &= DevicePixels(clipBounds);
  if (m_image) area &= m_image->rect();
  if (area.isEmpty() || int64_t(area.width()) * area.height() > int64_t(8192) * 8192) return;

  QImage dest;
  if (m_image) dest = m_image->copy(area).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // Without a target image to read, the destination counts as transparent. Operations that depend
  // on it, such as inversion, then leave no mark, while a result independent of it is still drawn.
  if (dest.isNull()) {
    dest = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (dest.isNull()) return;
    dest.fill(Qt::transparent);
  }
  // The source, stretched over the whole destination bounds (nearest pixel);
  // only the part inside the area is ever sampled.
  QImage s;
  // One source column for each area column and one source row for each area row. They are reckoned
  // from the full destination bounds, not from the clipped area, so clipping does not shift or
  // rescale the picture.
  std::vector<int> sx, sy;
  if (src && UsesSource(op) && !src->isNull()) {
    const QRect full = DevicePixels(dev.boundingRect());
    if (full.isEmpty()) return;
    s = src->convertToFormat(QImage::Format_RGB32);
    auto index = [](int at, int from, int span, int size) {
      // With bounds starting at 100 and 200 wide over a source 50 wide, target column 140 reads
      // source column 40 * 50 / 200 = 10. The product is taken in 64 bits, as large bounds times a
      // large picture overflow an int.
      return int(std::clamp<int64_t>((int64_t(at - from) * size) / span, 0, size - 1));
    };
    for (int x = 0; x < area.width(); ++x) sx.push_back(index(area.x() + x, full.x(), full.width(), s.width()));
    for (int y = 0; y < area.height(); ++y) sy.push_back(index(area.y() + y, full.y(), full.height(), s.height()));
  }
  // The pattern: a solid brush's colour, a hatch's background, or a texture tiled from the origin.
  const SCBrushFill* brush = GetBrush();
  // Without a brush the pattern counts as black.
  QRgb pat = 0;
  QImage tex;
  if (brush) {
    if (brush->IsHatch())
      pat = brush->hatchBack.rgb();
    else if (brush->brush.style() == Qt::TexturePattern)
      tex = brush->brush.textureImage().convertToFormat(QImage::Format_RGB32);
    else
      pat = brush->brush.color().rgb();
  }
  for (int y = 0; y < dest.height(); ++y) {
    auto* d = reinterpret_cast<QRgb*>(dest.scanLine(y));
    const QRgb* sl = s.isNull() ? nullptr : reinterpret_cast<const QRgb*>(s.constScanLine(sy[size_t(y)]));
    for (int x = 0; x < dest.width(); ++x) {
      // Without a source, as for a pattern-only operation, the source bits count as 0.
      const uint32_t sv = sl ? sl[sx[size_t(x)]] & 0xFFFFFF : 0;
      uint32_t pv = pat & 0xFFFFFF;
      if (!tex.isNull()) pv = tex.pixel((area.x() + x) % tex.width(), (area.y() + y) % tex.height()) & 0xFFFFFF;
      const QRgb dv = d[x];
      const int a = qAlpha(dv);
      // The operation works bit by bit, so equal results for an all-ones and an all-zeros
      // destination prove that this pixel does not depend on the destination. For source AND
      // destination (0x88) that holds where the source is black, which gives black either way, but
      // not where it is white.
      const uint32_t white = EvalRop3(op, pv, sv, 0xFFFFFF) & 0xFFFFFF;
      const uint32_t black = EvalRop3(op, pv, sv, 0) & 0xFFFFFF;
      const bool fixed = white == black;
      if (a == 255) {
        d[x] = 0xFF000000u | (EvalRop3(op, pv, sv, dv & 0xFFFFFF) & 0xFFFFFF);
      } else if (a == 0) {
        d[x] = fixed ? (0xFF000000u | white) : 0;
      } else {
        // Raster operations are defined on plain colours, so the premultiplied pixel is divided by
        // its alpha first and multiplied again afterwards.
        const QRgb un = qUnpremultiply(dv);
        const QRgb over = qPremultiply(qRgba(0, 0, 0, a) | (EvalRop3(op, pv, sv, un & 0xFFFFFF) & 0xFFFFFF));
        // With alpha 128 and a fixed red of 200, the covered part gives 100 and the uncovered part
        // 127 * 200 / 255 = 99. The pixel becomes opaque with red 199, a level short through
        // integer rounding.
        if (fixed) {
          // The covered part takes the result, the uncovered part the fixed colour.
          const int r = qRed(over) + (255 - a) * qRed(white) / 255, g = qGreen(over) + (255 - a) * qGreen(white) / 255,
                    b = qBlue(over) + (255 - a) * qBlue(white) / 255;
          d[x] = qRgba(r, g, b, 255);
        } else {
          d[x] = over;
        }
      }
    }
  }
  m_p->save();
  // dest and dev are already in target pixels, so the transform must be reset before the clip is
  // set and the image drawn.
  m_p->setTransform(QTransform());
  if (FullTransform().isRotating()) {  // the bounds cover more than the rotated area
    QPainterPath clip;
    clip.addPolygon(dev);
    m_p->setClipPath(clip, Qt::IntersectClip);
  }
  m_p->setRenderHint(QPainter::SmoothPixmapTransform, false);
  // With a target image, dest already holds the finished pixels, so they replace the old ones;
  // blending would count half-transparent pixels twice. Without one, dest is only an overlay, and
  // its transparent pixels must leave the target alone.
  m_p->setCompositionMode(m_image ? QPainter::CompositionMode_Source : QPainter::CompositionMode_SourceOver);
  m_p->drawImage(area.topLeft(), dest);
  m_p->restore();
}

static QPolygonF RectPolygon(const QRectF& r) { return QPolygonF(r.normalized()); }

// Decodes a record's picture and counts what went wrong with it for the playback's result. An
// empty drawnSize decodes it at full size. Otherwise the image may be smaller than the record
// says, and *scale gets the ratio of decoded to whole size; the caller must apply it to the source
// rectangle (Scaled) before cropping. *scale is 1 by 1 when the decoding fails.
QImage CSCEMFdcRenderer::DibImage(const SCDib& dib, bool keepAlpha, QSizeF drawnSize, QRectF src,
                                  QSizeF* scale) const {
  // The whole picture is needed as many times larger than its drawn part
  // as the whole is larger than the part (the record's source rectangle).
  const auto needFor = [drawnSize, src](QSize whole) -> QSize {
    if (drawnSize.isEmpty() || whole.isEmpty()) return {};
    const QRectF part = src.normalized();
    // For a whole picture of 4000 by 3000 with a 1000 by 750 part drawn at 200 by 150, both
    // factors are 4 and 800 by 600 is needed. A part under one pixel, or an empty src, takes
    // factor 1.
    const double fx = part.width() >= 1 ? whole.width() / part.width() : 1.0;
    const double fy = part.height() >= 1 ? whole.height() / part.height() : 1.0;
    const double w = std::ceil(drawnSize.width() * fx), h = std::ceil(drawnSize.height() * fy);
    if (!std::isfinite(w) || !std::isfinite(h)) return {};
    // Held between one pixel and the whole size, so a picture drawn enlarged is not asked for
    // beyond its own pixels.
    return QSize(int(std::clamp(w, 1.0, double(whole.width()))), int(std::clamp(h, 1.0, double(whole.height()))));
  };
  QSize whole;
  ac::PictureState refusedNow = ac::PictureState::Whole;
  ac::PictureState leftOut = ac::PictureState::Whole;
  bool cut = false;
  QImage img = DecodeDib(dib, m_palette.empty() ? nullptr : &m_palette, nullptr, keepAlpha, m_deadline,
                         drawnSize.isEmpty() ? std::function<QSize(QSize)>() : needFor, &whole, &refusedNow, &cut,
                         &leftOut);
  // The two counts are kept apart: one is of pictures refused for the first time by this decoding,
  // the other of pictures left out whether refused now or earlier. Whole means there is nothing to
  // count.
  if (refusedNow != ac::PictureState::Whole) ++m_refusedAs[size_t(refusedNow)];
  if (leftOut != ac::PictureState::Whole) ++m_leftOutAs[size_t(leftOut)];
  if (cut) ++m_cutBitmaps;
  if (scale) {
    *scale = QSizeF(1, 1);
    if (!img.isNull() && !whole.isEmpty())
      *scale = QSizeF(double(img.width()) / whole.width(), double(img.height()) / whole.height());
  }
  return img;
}

// The size a rectangle of logical coordinates takes on the target, in pixels.
QSizeF CSCEMFdcRenderer::DeviceSize(const QRectF& logical) const {
  // For a rotated rectangle this is the size of its bounding box, which is at least as large as
  // the drawn picture needs. A non-finite size comes back empty, which makes DibImage decode in
  // full.
  const QRectF r = FullTransform().mapRect(logical.normalized());
  if (!std::isfinite(r.width()) || !std::isfinite(r.height())) return {};
  return QSizeF(std::min(r.width(), kPixelRange), std::min(r.height(), kPixelRange));
}

// The source rectangle in the pixels of a picture decoded at scale.
static QRectF Scaled(const QRectF& src, QSizeF scale) {
  if (scale == QSizeF(1, 1)) return src;
  return QRectF(src.x() * scale.width(), src.y() * scale.height(), src.width() * scale.width(),
                src.height() * scale.height());
}

// Operations that need no source are finished before anything is decoded. A source copy goes to
// DrawSource, and every other operation through RopBlt.
void CSCEMFdcRenderer::DibBlt(const U_RECTL& d, const U_RECTL& s, const SCDib& dib, uint32_t rop, const U_XFORM* xf) {
  if (m_s.path) return;
  // Widening to double before subtracting avoids integer overflow for extreme coordinates. A
  // negative width is kept on purpose: left 100 and right 40 give -60, which tells Crop to mirror.
  const QRectF dst(d.left, d.top, double(d.right) - d.left, double(d.bottom) - d.top);
  const uint8_t op = RopIndex(rop);
  QPainterPath area;
  area.addRect(dst.normalized());
  switch (op) {
    case kRopBlackness: FillDevice(area, qRgb(0, 0, 0)); return;
    case kRopWhiteness: FillDevice(area, qRgb(255, 255, 255)); return;
    case kRopPatCopy: {
      if (GetBrush()) FillPath(area);
      return;
    }
    default: break;
  }
  QSizeF scale;
  const QImage img = DibImage(dib, false, DeviceSize(dst), SourceRect(s, xf), &scale);
  if (img.isNull()) return;
  const QRectF src = Scaled(SourceRect(s, xf), scale);
  if (op == kRopSrcCopy) {
    DrawSource(img, dst, src, xf);
    return;
  }
  // Nothing of the picture may lie under the source rectangle. That ends an operation that uses
  // the source, while one of pattern and destination alone still runs with a null image.
  const QImage part = Crop(img, src, dst);
  if (part.isNull() && UsesSource(op)) return;
  RopBlt(RectPolygon(dst), &part, rop);
}

// The counterpart of DibBlt for records without a picture. A pattern copy without a brush draws
// nothing, while other operations take the missing brush as black.
void CSCEMFdcRenderer::PatBlt(const U_RECTL& d, uint32_t rop) {
  if (m_s.path) return;
  const QRectF dst(d.left, d.top, double(d.right) - d.left, double(d.bottom) - d.top);
  QPainterPath area;
  area.addRect(dst.normalized());
  switch (RopIndex(rop)) {
    case kRopBlackness: FillDevice(area, qRgb(0, 0, 0)); return;
    case kRopWhiteness: FillDevice(area, qRgb(255, 255, 255)); return;
    case kRopPatCopy:
      if (GetBrush()) FillPath(area);
      return;
    default: RopBlt(RectPolygon(dst), nullptr, rop);
  }
}

// The source with the mask's set bits opaque and its clear bits transparent;
// the mask is read from (mx, my), wrapping at its edges.
static QImage Masked(const QImage& src, const SCDib& maskDib, int32_t mx, int32_t my, QDeadlineTimer deadline) {
  const QImage mask = DecodeDib(maskDib, nullptr, nullptr, false, deadline);
  // The mask is tested by palette index, so only one decoded to Indexed8 serves. For any other the
  // result is null, and the callers draw nothing.
  if (mask.isNull() || mask.format() != QImage::Format_Indexed8) return {};
  QImage out = src.convertToFormat(QImage::Format_ARGB32);
  const int mw = mask.width(), mh = mask.height();
  // The remainder of a negative offset is negative in C++, so the size is added before a second
  // remainder: -3 in a mask 8 wide starts at column 5.
  const int ox = int(((int64_t(mx) % mw) + mw) % mw), oy = int(((int64_t(my) % mh) + mh) % mh);
  for (int y = 0; y < out.height(); ++y) {
    auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
    const uchar* m = mask.constScanLine((oy + y) % mh);
    for (int x = 0; x < out.width(); ++x)
      if (!m[(ox + x) % mw]) o[x] = 0;
  }
  return out;
}

void CSCEMFdcRenderer::MaskBlt(const U_RECTL& d, const U_RECTL& s, const SCDib& dib, uint32_t rop4,
                               const U_XFORM* xf, U_COLORREF, int32_t mx, int32_t my, const SCDib* mask) {
  if (m_s.path) return;
  // Only the low byte of the operation's upper word is kept, so 0xAACC0020 becomes 0x00CC0020, a
  // source copy; the background operation in the top byte is dropped.
  if (!mask || mask->Empty()) {
    // The foreground operation of the four-code operation.
    DibBlt(d, s, dib, (rop4 & 0x00FF0000u) | 0x20, xf);
    return;
  }
  // Decoded at full size, because Masked pairs the mask with the picture pixel by pixel.
  const QImage img = DibImage(dib);
  if (img.isNull()) return;
  const QRectF dst(d.left, d.top, double(d.right) - d.left, double(d.bottom) - d.top);
  const QImage part = Crop(img, QRectF(QPointF(s.left, s.top), QPointF(s.right, s.bottom)), dst);
  if (part.isNull()) return;
  const QImage masked = Masked(part, *mask, mx, my, m_deadline);
  if (!masked.isNull()) DrawSource(masked, dst, QRectF(0, 0, masked.width(), masked.height()), nullptr);
}

// Draws the source into a parallelogram. p must hold three points: where the picture's top-left,
// top-right and bottom-left corners go; the fourth corner follows from them.
void CSCEMFdcRenderer::PlgBlt(const U_POINTL* p, const U_RECTL& s, const SCDib& dib, const U_XFORM*, U_COLORREF,
                              int32_t mx, int32_t my, const SCDib* mask) {
  if (m_s.path || !m_p) return;
  const QRectF whole(QPointF(s.left, s.top), QPointF(s.right, s.bottom));
  // Without a mask the picture is needed no larger than the parallelogram's
  // sides on the target; a mask is laid over it pixel by pixel at its own size.
  QSizeF drawn;
  if (!mask || mask->Empty()) {
    const QTransform t = FullTransform();
    const QPointF o = t.map(QPointF(p[0].x, p[0].y));
    drawn = QSizeF(QLineF(o, t.map(QPointF(p[1].x, p[1].y))).length(),
                   QLineF(o, t.map(QPointF(p[2].x, p[2].y))).length());
    // An empty size makes DibImage decode the whole picture.
    if (!std::isfinite(drawn.width()) || !std::isfinite(drawn.height())) drawn = QSizeF();
  }
  QSizeF scale;
  const QImage img = DibImage(dib, false, drawn, whole, &scale);
  if (img.isNull()) return;
  const QRectF src = Scaled(whole, scale);
  // Given the source as its own destination, Crop finds equal signs and never mirrors; the three
  // points alone set the orientation.
  QImage part = Crop(img, src, src);
  if (part.isNull()) return;
  if (mask && !mask->Empty()) {
    part = Masked(part, *mask, mx, my, m_deadline);
    if (part.isNull()) return;
  }
  const double w = part.width(), h = part.height();
  // Takes (w, 0) to p[1] and (0, h) to p[2]. With p[0].x at 10, p[1].x at 110 and a part 50 wide,
  // the horizontal scale is 2. It is based on the decoded part's size, so a reduced decoding still
  // fills the parallelogram.
  const QTransform t((p[1].x - p[0].x) / w, (p[1].y - p[0].y) / w, (p[2].x - p[0].x) / h, (p[2].y - p[0].y) / h,
                     p[0].x, p[0].y);
  // A zero determinant means the three points lie on one line and enclose no area.
  if (!std::isfinite(t.determinant()) || t.determinant() == 0) return;
  m_p->save();
  // The picture's own mapping comes first and the logical-to-target transform second; in Qt the
  // left factor is applied first.
  m_p->setTransform(t * FullTransform());
  m_p->drawImage(QPointF(0, 0), part);
  m_p->restore();
}

void CSCEMFdcRenderer::TransparentBlt(const U_RECTL& d, const U_RECTL& s, const SCDib& dib, uint32_t transparent,
                                      const U_XFORM* xf, U_COLORREF) {
  if (m_s.path) return;
  // Decoded at full size, since a reduced picture could hold mixed colours that no longer equal
  // the key.
  QImage img = DibImage(dib).convertToFormat(QImage::Format_ARGB32);
  if (img.isNull()) return;
  // The key holds red in its lowest byte and blue in its third, so 0x0000FF means red. qRgb sets
  // alpha to 255, so only opaque pixels can match.
  const QRgb key = qRgb(transparent & 0xFF, (transparent >> 8) & 0xFF, (transparent >> 16) & 0xFF);
  for (int y = 0; y < img.height(); ++y) {
    auto* o = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if (o[x] == key) o[x] = 0;
  }
  const QRectF dst(d.left, d.top, double(d.right) - d.left, double(d.bottom) - d.top);
  // Nearest sampling keeps the transparent colour from bleeding into its neighbours.
  const bool smooth = m_p && m_p->testRenderHint(QPainter::SmoothPixmapTransform);
  if (m_p) m_p->setRenderHint(QPainter::SmoothPixmapTransform, false);
  DrawSource(img, dst, SourceRect(s, xf), xf);
  if (m_p) m_p->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

// Blends with the record's constant opacity (Global 128 is about 0.5) and, when the source alpha
// flag is set, with each pixel's alpha as well. The alpha is asked of the decoder only in that
// case.
void CSCEMFdcRenderer::AlphaBlend(const U_RECTL& d, const U_RECTL& s, const SCDib& dib, U_BLEND blend,
                                  const U_XFORM* xf, U_COLORREF) {
  if (m_s.path) return;
  const bool perPixel = (blend.Op & U_AC_SRC_ALPHA) != 0;
  const QRectF dst(d.left, d.top, double(d.right) - d.left, double(d.bottom) - d.top);
  QSizeF scale;
  QImage img = DibImage(dib, perPixel, DeviceSize(dst), SourceRect(s, xf), &scale);
  if (img.isNull()) return;
  if (perPixel && img.format() == QImage::Format_ARGB32) {
    // The bits are premultiplied already; keep each channel within its alpha.
    for (int y = 0; y < img.height(); ++y) {
      auto* o = reinterpret_cast<QRgb*>(img.scanLine(y));
      for (int x = 0; x < img.width(); ++x) {
        const int a = qAlpha(o[x]);
        // A premultiplied channel above its alpha would overflow when blended, so red 180 at alpha
        // 100 becomes 100.
        o[x] = qRgba(std::min(qRed(o[x]), a), std::min(qGreen(o[x]), a), std::min(qBlue(o[x]), a), a);
      }
    }
    // Only the label of the format changes. Converting instead would multiply the colours by alpha
    // a second time.
    img.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
  }
  DrawSource(img, dst, Scaled(SourceRect(s, xf), scale), xf, blend.Global / 255.0);
}

void CSCEMFdcRenderer::SetPixel(int32_t x, int32_t y, U_COLORREF c) {
  // The pixel is a square of one logical unit, so it grows and shrinks with the transform.
  if (m_p && !m_s.path) m_p->fillRect(QRectF(x, y, 1, 1), QColor(c.Red, c.Green, c.Blue));
}

// mesh must hold two vertex indices for each rectangle or three for each triangle. An entry that
// names a vertex beyond nv is skipped and the rest are still drawn.
void CSCEMFdcRenderer::GradientFill(const U_TRIVERTEX* v, uint32_t nv, const uint32_t* mesh, uint32_t nMesh,
                                    uint32_t mode) {
  if (!m_p || m_s.path) return;
  auto colour = [&](uint32_t i) { return QColor::fromRgba(ClampTriColour(v[i].Red, v[i].Green, v[i].Blue, v[i].Alpha)); };
  if (mode == U_GRADIENT_FILL_RECT_H || mode == U_GRADIENT_FILL_RECT_V) {
    for (uint32_t i = 0; i < nMesh; ++i) {
      const uint32_t a = mesh[2 * i], b = mesh[2 * i + 1];
      if (a >= nv || b >= nv) continue;
      const QPointF ul(v[a].x, v[a].y), lr(v[b].x, v[b].y);
      // The gradient runs along one axis only: the end point keeps the start's y for a horizontal
      // fill and its x for a vertical one.
      QLinearGradient g(ul, mode == U_GRADIENT_FILL_RECT_H ? QPointF(lr.x(), ul.y()) : QPointF(ul.x(), lr.y()));
      g.setColorAt(0, colour(a));
      g.setColorAt(1, colour(b));
      // The rectangle is grown by one logical unit on each side. The gradient pads beyond its
      // ends, so the extra edge takes the end colours.
      m_p->fillRect(QRectF(ul.x() - 1, ul.y() - 1, lr.x() - ul.x() + 2, lr.y() - ul.y() + 2), g);
    }
    return;
  }
  if (mode != U_GRADIENT_FILL_TRIANGLE) return;
  // Triangles are shaded per pixel of the target from their three vertex colours.
  const QTransform t = FullTransform();
  QRectF clipBounds = m_s.clip.path.boundingRect();
  if (m_callerClip) clipBounds &= m_callerClip->boundingRect();
  for (uint32_t i = 0; i < nMesh; ++i) {
    const uint32_t idx[3] = {mesh[3 * i], mesh[3 * i + 1], mesh[3 * i + 2]};
    if (idx[0] >= nv || idx[1] >= nv || idx[2] >= nv) continue;
    QPointF p[3];
    QRgb c[3];
    for (int k = 0; k < 3; ++k) {
      p[k] = t.map(QPointF(v[idx[k]].x, v[idx[k]].y));
      c[k] = ClampTriColour(v[idx[k]].Red, v[idx[k]].Green, v[idx[k]].Blue, v[idx[k]].Alpha);
    }
    // Twice the triangle's signed area. Zero means its corners lie on one line, and the weights
    // below could not be divided by it.
    const double den = (p[1].y() - p[2].y()) * (p[0].x() - p[2].x()) + (p[2].x() - p[1].x()) * (p[0].y() - p[2].y());
    if (den == 0 || !std::isfinite(den)) continue;
    QRect box = DevicePixels(QPolygonF({p[0], p[1], p[2]}).boundingRect()) & DevicePixels(clipBounds);
    if (m_image) box &= m_image->rect();
    if (box.isEmpty() || int64_t(box.width()) * box.height() > int64_t(8192) * 8192) continue;
    QImage out(box.size(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) continue;
    out.fill(Qt::transparent);
    for (int y = 0; y < box.height(); ++y) {
      auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
      // Sampled at the pixel's centre, hence the half.
      const double py = box.y() + y + 0.5;
      for (int x = 0; x < box.width(); ++x) {
        const double px = box.x() + x + 0.5;
        // The weights tell how near the point is to each corner, and sum to 1. For corners (0,0),
        // (10,0) and (0,10), den is 100, and the point (2.5, 2.5) gets 0.5, 0.25 and 0.25.
        const double w0 = ((p[1].y() - p[2].y()) * (px - p[2].x()) + (p[2].x() - p[1].x()) * (py - p[2].y())) / den;
        const double w1 = ((p[2].y() - p[0].y()) * (px - p[2].x()) + (p[0].x() - p[2].x()) * (py - p[2].y())) / den;
        const double w2 = 1 - w0 - w1;
        // A negative weight means the point is outside. The small tolerance keeps points on an
        // edge from being lost to rounding.
        if (w0 < -1e-9 || w1 < -1e-9 || w2 < -1e-9) continue;
        auto mix = [&](int (*ch)(QRgb)) { return std::clamp(int(w0 * ch(c[0]) + w1 * ch(c[1]) + w2 * ch(c[2]) + 0.5), 0, 255); };
        // Colour and alpha are mixed unpremultiplied and multiplied afterwards, as the format of
        // out requires.
        o[x] = qPremultiply(qRgba(mix(qRed), mix(qGreen), mix(qBlue), mix(qAlpha)));
      }
    }
    m_p->save();
    m_p->setTransform(QTransform());
    m_p->drawImage(box.topLeft(), out);
    m_p->restore();
  }
}

void CSCEMFdcRenderer::ExtFloodFill(const U_POINTL& pt, U_COLORREF c, uint32_t mode) {
  // Needs the target's pixels; a solid brush's colour or a hatch's background fills.
  const SCBrushFill* brush = GetBrush();
  if (!m_p || !m_image || !brush || m_s.path) return;
  const QRgb fill = brush->IsHatch() ? brush->hatchBack.rgb()
                                     : (brush->brush.style() == Qt::SolidPattern ? brush->brush.color().rgb() : 0);
  // Zero stands for a brush with no single colour, such as a texture. Black still passes, because
  // rgb() sets the alpha to 255.
  if (!fill) return;
  QRect area = m_image->rect() & DevicePixels(m_s.clip.path.boundingRect());
  if (m_callerClip) area &= DevicePixels(m_callerClip->boundingRect());
  const QPoint start = DevicePoint(FullTransform().map(QPointF(pt.x, pt.y)));
  if (!area.contains(start)) return;
  // The search reads this copy while the result goes to out, so filled pixels cannot affect the
  // test.
  const QImage src = m_image->copy(area).convertToFormat(QImage::Format_RGB32);
  const QRgb ref = qRgb(c.Red, c.Green, c.Blue);
  auto inside = [&](int x, int y) {
    const QRgb p = src.pixel(x, y) | 0xFF000000u;
    // In surface mode the fill spreads over pixels equal to c; otherwise it spreads until it meets
    // pixels of colour c.
    return mode == U_FLOODFILLSURFACE ? p == ref : p != ref;
  };
  QImage out(area.size(), QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  std::vector<uint8_t> seen(size_t(area.width()) * size_t(area.height()), 0);
  std::deque<QPoint> queue{start - area.topLeft()};
  while (!queue.empty()) {
    const QPoint q = queue.front();
    queue.pop_front();
    if (q.x() < 0 || q.y() < 0 || q.x() >= area.width() || q.y() >= area.height()) continue;
    // Neighbours are queued unchecked, so a pixel can be queued several times or lie outside the
    // area. The bounds and this mark are tested on removal, which fills each pixel once and ends
    // the loop.
    uint8_t& s = seen[size_t(q.y()) * size_t(area.width()) + size_t(q.x())];
    if (s || !inside(q.x(), q.y())) continue;
    s = 1;
    out.setPixel(q, fill | 0xFF000000u);
    queue.push_back(q + QPoint(1, 0)), queue.push_back(q - QPoint(1, 0));
    queue.push_back(q + QPoint(0, 1)), queue.push_back(q - QPoint(0, 1));
  }
  m_p->save();
  m_p->setTransform(QTransform());
  m_p->drawImage(area.topLeft(), out);
  m_p->restore();
}

// ---------------------------------------------------------------- regions

void CSCEMFdcRenderer::FillRgn(const SCGdiHandle& h, const uint8_t* data, uint32_t size) {
  // The brush comes from the record's own handle, not from the current selection as in PaintRgn.
  // The region is already in target pixels, hence the reset transform. A hatch's background goes
  // down first, if it is not transparent, and its lines over it.
  if (!m_p || !h || h->kind != SCGdiObject::Brush) return;
  const QPainterPath region = RegionPath(data, size);
  auto brush = BrushFrom(h);
  if (!brush || region.isEmpty()) return;
  m_p->save();
  m_p->setTransform(QTransform());
  if (brush->IsHatch() && brush->hatchBack.alpha()) m_p->fillPath(region, brush->hatchBack);
  m_p->fillPath(region, brush->brush);
  m_p->restore();
}

void CSCEMFdcRenderer::FrameRgn(const SCGdiHandle& h, int32_t w, int32_t hgt, const uint8_t* data, uint32_t size) {
  if (!m_p || !h || h->kind != SCGdiObject::Brush) return;
  const QPainterPath region = RegionPath(data, size);
  auto brush = BrushFrom(h);
  if (!brush || region.isEmpty()) return;
  // The stroke is in logical units; the region in target pixels.
  const QTransform t = FullTransform();
  // The stroke is measured as a transformed length, which holds under rotation too: a width of 3
  // at double scale gives 6 pixels.
  const double sw = QLineF(t.map(QPointF(0, 0)), t.map(QPointF(w, 0))).length();
  const double sh = QLineF(t.map(QPointF(0, 0)), t.map(QPointF(0, hgt))).length();
  const QRectF b = region.boundingRect();
  m_p->save();
  m_p->setTransform(QTransform());
  // The top and bottom bars are longer by both side bars, so that the corners are covered.
  for (const QRectF& bar : {QRectF(b.x() - sw, b.y(), sw, b.height()), QRectF(b.right(), b.y(), sw, b.height()),
                            QRectF(b.x() - sw, b.y() - sh, b.width() + 2 * sw, sh),
                            QRectF(b.x() - sw, b.bottom(), b.width() + 2 * sw, sh)})
    m_p->fillRect(bar, brush->brush);
  m_p->restore();
}

// Inverts the region's bounding rectangle with the clip narrowed to the region for the time, so
// only pixels within both the region and the earlier clip change.
void CSCEMFdcRenderer::InvertRgn(const uint8_t* data, uint32_t size) {
  const QPainterPath region = RegionPath(data, size);
  if (region.isEmpty()) return;
  const SCClip saved = m_s.clip;
  SetClip(region, U_RGN_AND);
  bool ok = false;
  const QTransform inv = FullTransform().inverted(&ok);
  // RopBlt expects logical coordinates and maps them to pixels itself, so the bounds are first
  // taken back through the inverse. Without an inverse nothing is inverted, but the clip is still
  // restored.
  if (ok) RopBlt(inv.map(QPolygonF(region.boundingRect())), nullptr, uint32_t(kRopDstInvert) << 16 | 0x0009);
  m_s.clip = saved;
  // Restoring m_s.clip alone would leave the painter with the narrowed clip, so it must be applied
  // again.
  ApplyClip();
}

// Fills the region with the current brush, and draws nothing without one.
void CSCEMFdcRenderer::PaintRgn(const uint8_t* data, uint32_t size) {
  const QPainterPath region = RegionPath(data, size);
  const SCBrushFill* brush = GetBrush();
  if (!m_p || region.isEmpty() || !brush) return;
  m_p->save();
  m_p->setTransform(QTransform());
  if (brush->IsHatch() && brush->hatchBack.alpha()) m_p->fillPath(region, brush->hatchBack);
  m_p->fillPath(region, brush->brush);
  m_p->restore();
}
