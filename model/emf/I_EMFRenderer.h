/*
 * Defines what the playback and the renderer say to each other. A caller hands over one record's
 * geometry, bitmap or text at a time, while pens, colours, alignment and transforms arrive through
 * separate calls and stay in force for later drawing. The order of calls is therefore part of the
 * picture: TextOut, for instance, takes its font, colours and alignment from the state at that
 * moment, not from the run. The second interface goes the other way and lets drawing code ask for
 * the current brush and a mapped colour.
 */
#pragma once
// The two interfaces of the metafile renderer: the record-level operations the
// rasterizer calls, and the services the bitmap operations use.
#include "model/emf/EMFObjects.h"

#include <QPainter>
#include <QString>

// Text as a text record gives it (after decoding): where, what, and how.
struct SCTextRun {
  // Ignored when the alignment has U_TA_UPDATECP: the text then starts at the current position and
  // moves its x on by the text's width.
  U_POINTL reference{};
  QString text;
  // Both flags act only with hasRect set; TextOut does not look at them otherwise.
  uint32_t options = 0;       // ETO_OPAQUE 2, ETO_CLIPPED 4
  bool hasRect = false;
  U_RECTL rect{};
  // Indexed by UTF-16 unit, so a surrogate pair takes two entries. With fewer entries than the
  // text needs, TextOut ignores them all and measures the font instead.
  std::vector<int32_t> dx;    // advance of each character (logical), or empty
  // Three characters then need six entries; TextOut steps by two and uses the dx of each pair.
  bool pdy = false;           // dx holds (dx, dy) pairs
};

class I_EMFRenderer {
public:
  virtual bool Begin(QPainter* ref, QPainter* target) = 0;
  virtual void EndOfFile() = 0;
  virtual void Polyline(const U_POINTL* pts, uint32_t n) = 0;
  virtual void Polyline16(const U_POINT16* pts, uint32_t n) = 0;
  virtual void PolylineTo(const U_POINTL* pts, uint32_t n) = 0;
  virtual void PolylineTo16(const U_POINT16* pts, uint32_t n) = 0;
  // The first point starts the curve and each further three make one segment, so 7 points give
  // two; the To forms start at the current position and take 6.
  virtual void PolyBezier(const U_POINTL* pts, uint32_t n) = 0;
  virtual void PolyBezierTo(const U_POINTL* pts, uint32_t n) = 0;
  virtual void PolyBezier16(const U_POINT16* pts, uint32_t n) = 0;
  virtual void PolyBezierTo16(const U_POINT16* pts, uint32_t n) = 0;
  virtual void Polygon(const U_POINTL* pts, uint32_t n) = 0;
  virtual void Polygon16(const U_POINT16* pts, uint32_t n) = 0;
  // The polygons lie end to end in pts: counts {3, 4} with total 7 means points 0-2, then 3-6. The
  // counts must not add up to more than total.
  virtual void PolyPolygon(const U_POINTL* pts, uint32_t total, const uint32_t* counts, uint32_t nPolys) = 0;
  virtual void PolyPolygon16(const U_POINT16* pts, uint32_t total, const uint32_t* counts, uint32_t nPolys) = 0;
  virtual void PolyPolyline(const U_POINTL* pts, uint32_t total, const uint32_t* counts, uint32_t nPolys) = 0;
  virtual void PolyPolyline16(const U_POINT16* pts, uint32_t total, const uint32_t* counts, uint32_t nPolys) = 0;
  // One type byte goes with each point; Bézier points come in threes, and a close-figure bit may
  // be added to a line or Bézier type.
  virtual void PolyDraw(const U_POINTL* pts, uint32_t n, const uint8_t* types) = 0;
  virtual void PolyDraw16(const U_POINT16* pts, uint32_t n, const uint8_t* types) = 0;
  virtual void Rectangle(const U_RECTL& box) = 0;
  virtual void RoundRect(const U_RECTL& box, int32_t w, int32_t h) = 0;
  virtual void Ellipse(const U_RECTL& box) = 0;
  virtual void AngleArc(const U_POINTL& centre, uint32_t r, float start, float sweep) = 0;
  // start and end need not lie on the ellipse: the rays from its centre through them mark where
  // the arc begins and stops.
  virtual void Arc(const U_RECTL& box, const U_POINTL& start, const U_POINTL& end) = 0;
  virtual void Chord(const U_RECTL& box, const U_POINTL& start, const U_POINTL& end) = 0;
  virtual void Pie(const U_RECTL& box, const U_POINTL& start, const U_POINTL& end) = 0;
  virtual void ArcTo(const U_RECTL& box, const U_POINTL& start, const U_POINTL& end) = 0;

  // The bits of dib may be a view into the playing record, so an implementation has to finish with
  // them or copy them before it returns.
  virtual void DibBlt(const U_RECTL& dst, const U_RECTL& src, const SCDib& dib, uint32_t rop, const U_XFORM* xf) = 0;
  // dst3 holds the upper left, upper right and lower left corners; the fourth follows as B + C -
  // A, so (0,0), (10,2), (3,8) give (13,10).
  virtual void PlgBlt(const U_POINTL* dst3, const U_RECTL& src, const SCDib& dib, const U_XFORM* xf,
                      U_COLORREF bk, int32_t mx, int32_t my, const SCDib* mask) = 0;
  virtual void MaskBlt(const U_RECTL& dst, const U_RECTL& src, const SCDib& dib, uint32_t rop4, const U_XFORM* xf,
                       U_COLORREF bk, int32_t mx, int32_t my, const SCDib* mask) = 0;
  virtual void TransparentBlt(const U_RECTL& dst, const U_RECTL& src, const SCDib& dib, uint32_t transparent,
                              const U_XFORM* xf, U_COLORREF bk) = 0;
  virtual void AlphaBlend(const U_RECTL& dst, const U_RECTL& src, const SCDib& dib, U_BLEND blend,
                          const U_XFORM* xf, U_COLORREF bk) = 0;
  virtual void SetPixel(int32_t x, int32_t y, U_COLORREF c) = 0;
  virtual void PatBlt(const U_RECTL& dst, uint32_t rop) = 0;
  virtual void GradientFill(const U_TRIVERTEX* v, uint32_t nv, const uint32_t* mesh, uint32_t nMesh, uint32_t mode) = 0;
  virtual void ExtFloodFill(const U_POINTL& pt, U_COLORREF c, uint32_t mode) = 0;

  // While a path is being recorded TextOut adds glyph outlines to it instead of painting; with a
  // path present but not recording, it draws nothing.
  virtual void BeginPath() = 0;
  virtual void CloseFigure() = 0;
  virtual void EndPath() = 0;
  virtual void ApplyPath(int what, uint32_t mode) = 0;
  virtual void FlattenPath() = 0;
  virtual void WidenPath() = 0;
  virtual void AbortPath() = 0;

  // The handles are shared pointers to const objects: a copy keeps the object alive after the
  // handle table drops it, and a selection cannot alter it.
  virtual void SelectPen(const SCGdiHandle& h) = 0;
  virtual void SelectExtPen(const SCGdiHandle& h) = 0;
  virtual void SelectBrush(const SCGdiHandle& h) = 0;
  virtual void SelectFont(const SCGdiHandle& h) = 0;
  virtual void SelectPalette(const SCGdiHandle& h) = 0;

  virtual void IntersectClipRect(const U_RECTL& r) = 0;
  virtual void ExcludeClipRect(const U_RECTL& r) = 0;
  virtual void OffsetClipRgn(const U_POINTL& off) = 0;
  virtual void ExtSelectClipRgn(const uint8_t* data, uint32_t size, uint32_t mode) = 0;
  virtual void SetMetaRgn() = 0;
  virtual void FillRgn(const SCGdiHandle& brush, const uint8_t* data, uint32_t size) = 0;
  virtual void FrameRgn(const SCGdiHandle& brush, int32_t w, int32_t h, const uint8_t* data, uint32_t size) = 0;
  virtual void InvertRgn(const uint8_t* data, uint32_t size) = 0;
  virtual void PaintRgn(const uint8_t* data, uint32_t size) = 0;

  virtual void SaveDC() = 0;
  // A negative n counts back from the newest saved state, so -1 is the last SaveDC.
  virtual void RestoreDC(int32_t n) = 0;
  virtual void MoveTo(const U_POINTL& pt) = 0;
  virtual void SetMapMode(uint32_t mode) = 0;
  virtual void SetBkMode(uint32_t mode) = 0;
  virtual void SetPolyFillMode(uint32_t mode) = 0;
  virtual void SetStretchBltMode(uint32_t mode) = 0;
  virtual void SetTextAlign(uint32_t align) = 0;
  virtual void SetROP2(uint32_t rop) = 0;
  virtual void SetBkColor(U_COLORREF c) = 0;
  virtual void SetArcDirection(uint32_t dir) = 0;
  virtual void SetMiterLimit(float limit) = 0;
  virtual void SetBrushOrg(const U_POINTL& pt) = 0;
  virtual void SetWorldTransform(const U_XFORM& xf) = 0;
  // mode decides whether xf is multiplied on the left or the right of the current transform, or
  // whether the transform is reset to identity; the two products differ.
  virtual void ModifyWorldTransform(const U_XFORM& xf, uint32_t mode) = 0;
  // Window and viewport together map x to (x - window origin) * viewport extent / window extent +
  // viewport origin: with origins 100 and 0 and extents 1000 and 500, x 300 lands on 100.
  virtual void SetWindowOrg(int32_t x, int32_t y) = 0;
  virtual void SetViewportOrg(int32_t x, int32_t y) = 0;
  virtual void SetWindowExt(int32_t cx, int32_t cy) = 0;
  virtual void SetViewportExt(int32_t cx, int32_t cy) = 0;
  virtual void ScaleWindowExt(int32_t xNum, int32_t xDenom, int32_t yNum, int32_t yDenom) = 0;
  virtual void ScaleViewportExt(int32_t xNum, int32_t xDenom, int32_t yNum, int32_t yDenom) = 0;
  virtual ~I_EMFRenderer() = default;
  virtual void SetTextColor(U_COLORREF c) = 0;
  virtual bool BeginPlain(QPainter* target) = 0;
  // Text output (the records GDI used to play).
  virtual void TextOut(const SCTextRun& run) = 0;
};

class I_SCDCGraphics {
public:
  virtual ~I_SCDCGraphics() = default;
  // The caller does not own the result.
  virtual const SCBrushFill* GetBrush() const = 0;
  // The two types order their bytes differently: U_COLORREF has red in its lowest byte, QRgb has
  // blue there.
  virtual QRgb MapColor(U_COLORREF c) const = 0;
};
