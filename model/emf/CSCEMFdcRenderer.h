#pragma once
// The drawing side of the metafile playback: keeps a GDI-like drawing state
// (pen, brush, font, path, modes, colours, window/viewport mapping, world
// transform, clip, saved states) and draws every record with QPainter.
#include "model/emf/I_EMFRenderer.h"
#include "services/image/PictureDecode.h"

#include <QDeadlineTimer>
#include <QRegion>
#include <QTransform>
#include <array>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>

// Device capabilities of the reference device the metafile was recorded on.
struct SCDeviceCaps {
  int horzSize = 0, vertSize = 0;  // millimetres
  int horzRes = 0, vertRes = 0;    // pixels
};

// The clip in output device coordinates; no value: no clip.
struct SCClip {
  bool on = false;
  QPainterPath path;
};

// One saved drawing state.
struct CSCGDIState {
  SCRefdObjHolder<SCPenFill>* pen = nullptr;
  SCRefdObjContainer* brush = nullptr;
  SCRefdObjHolder<SCFont>* font = nullptr;
  SCRefdObjHolder<SCPath>* path = nullptr;
  QPointF cur;
  QTransform world;
  uint32_t mapMode = 1, bkMode = 2, polyFillMode = 1, stretchMode = 3, textAlign = 0, rop2 = 13;
  QRgb bkColor = 0xFFFFFFFF, textColor = 0xFF000000;
  uint32_t arcDirection = 1;
  float miterLimit = 10.0f;
  QSizeF windowExt{1, 1}, viewportExt{1, 1};
  QPointF windowOrg, viewportOrg;
  SCClip clip;
  QPointF brushOrigin;
  CSCGDIState() = default;
  CSCGDIState(const CSCGDIState&) = delete;  // the holders are counted
  CSCGDIState& operator=(const CSCGDIState&) = delete;
  ~CSCGDIState();
};

class CSCEMFdcRenderer : public I_EMFRenderer, public I_SCDCGraphics {
public:
  CSCEMFdcRenderer();
  ~CSCEMFdcRenderer() override;

  // What the playback knows before the first record: where the picture goes
  // (metafile device units to the target), the reference device, the clip the
  // caller set, and whether to anti-alias.
  void Setup(const QTransform& base, const SCDeviceCaps& caps, const QRectF& outputRect, bool antialias);
  // When the playback's time is up: a bitmap still decoding then stops, so
  // that one record never runs far past it.
  void SetDeadline(QDeadlineTimer deadline) { m_deadline = deadline; }

  // I_EMFRenderer
  bool Begin(QPainter* ref, QPainter* target) override;
  void EndOfFile() override {}
  void Polyline(const U_POINTL* pts, uint32_t n) override;
  void Polyline16(const U_POINT16* pts, uint32_t n) override;
  void PolylineTo(const U_POINTL* pts, uint32_t n) override;
  void PolylineTo16(const U_POINT16* pts, uint32_t n) override;
  void PolyBezier(const U_POINTL* pts, uint32_t n) override;
  void PolyBezierTo(const U_POINTL* pts, uint32_t n) override;
  void PolyBezier16(const U_POINT16* pts, uint32_t n) override;
  void PolyBezierTo16(const U_POINT16* pts, uint32_t n) override;
  void Polygon(const U_POINTL* pts, uint32_t n) override;
  void Polygon16(const U_POINT16* pts, uint32_t n) override;
  void PolyPolygon(const U_POINTL* pts, uint32_t total, const uint32_t* counts, uint32_t nPolys) override;
  void PolyPolygon16(const U_POINT16* pts, uint32_t total, const uint32_t* counts, uint32_t nPolys) override;
  void PolyPolyline(const U_POINTL* pts, uint32_t total, const uint32_t* counts, uint32_t nPolys) override;
  void PolyPolyline16(const U_POINT16* pts, uint32_t total, const uint32_t* counts, uint32_t nPolys) override;
  void PolyDraw(const U_POINTL* pts, uint32_t n, const uint8_t* types) override;
  void PolyDraw16(const U_POINT16* pts, uint32_t n, const uint8_t* types) override;
  void Rectangle(const U_RECTL& box) override;
  void RoundRect(const U_RECTL& box, int32_t w, int32_t h) override;
  void Ellipse(const U_RECTL& box) override;
  void AngleArc(const U_POINTL& centre, uint32_t r, float start, float sweep) override;
  void Arc(const U_RECTL& box, const U_POINTL& start, const U_POINTL& end) override;
  void Chord(const U_RECTL& box, const U_POINTL& start, const U_POINTL& end) override;
  void Pie(const U_RECTL& box, const U_POINTL& start, const U_POINTL& end) override;
  void ArcTo(const U_RECTL& box, const U_POINTL& start, const U_POINTL& end) override;

  void DibBlt(const U_RECTL& dst, const U_RECTL& src, const SCDib& dib, uint32_t rop, const U_XFORM* xf) override;
  void PlgBlt(const U_POINTL* dst3, const U_RECTL& src, const SCDib& dib, const U_XFORM* xf, U_COLORREF bk,
              int32_t mx, int32_t my, const SCDib* mask) override;
  void MaskBlt(const U_RECTL& dst, const U_RECTL& src, const SCDib& dib, uint32_t rop4, const U_XFORM* xf,
               U_COLORREF bk, int32_t mx, int32_t my, const SCDib* mask) override;
  void TransparentBlt(const U_RECTL& dst, const U_RECTL& src, const SCDib& dib, uint32_t transparent,
                      const U_XFORM* xf, U_COLORREF bk) override;
  void AlphaBlend(const U_RECTL& dst, const U_RECTL& src, const SCDib& dib, U_BLEND blend, const U_XFORM* xf,
                  U_COLORREF bk) override;
  void SetPixel(int32_t x, int32_t y, U_COLORREF c) override;
  void PatBlt(const U_RECTL& dst, uint32_t rop) override;
  void GradientFill(const U_TRIVERTEX* v, uint32_t nv, const uint32_t* mesh, uint32_t nMesh, uint32_t mode) override;
  void ExtFloodFill(const U_POINTL& pt, U_COLORREF c, uint32_t mode) override;

  void BeginPath() override;
  void CloseFigure() override;
  void EndPath() override;
  void ApplyPath(int what, uint32_t mode) override;
  void FlattenPath() override;
  void WidenPath() override;
  void AbortPath() override;

  void SelectPen(const SCGdiHandle& h) override;
  void SelectExtPen(const SCGdiHandle& h) override;
  void SelectBrush(const SCGdiHandle& h) override;
  void SelectFont(const SCGdiHandle& h) override;
  void SelectPalette(const SCGdiHandle& h) override;

  void IntersectClipRect(const U_RECTL& r) override;
  void ExcludeClipRect(const U_RECTL& r) override;
  void OffsetClipRgn(const U_POINTL& off) override;
  void ExtSelectClipRgn(const uint8_t* data, uint32_t size, uint32_t mode) override;
  void SetMetaRgn() override;
  void FillRgn(const SCGdiHandle& brush, const uint8_t* data, uint32_t size) override;
  void FrameRgn(const SCGdiHandle& brush, int32_t w, int32_t h, const uint8_t* data, uint32_t size) override;
  void InvertRgn(const uint8_t* data, uint32_t size) override;
  void PaintRgn(const uint8_t* data, uint32_t size) override;

  void SaveDC() override;
  void RestoreDC(int32_t n) override;
  void MoveTo(const U_POINTL& pt) override;
  void SetMapMode(uint32_t mode) override;
  void SetBkMode(uint32_t mode) override;
  void SetPolyFillMode(uint32_t mode) override { m_s.polyFillMode = mode; }
  void SetStretchBltMode(uint32_t mode) override { m_s.stretchMode = mode; }
  void SetTextAlign(uint32_t align) override { m_s.textAlign = align; }
  void SetROP2(uint32_t rop) override { m_s.rop2 = rop; }
  void SetBkColor(U_COLORREF c) override;
  void SetArcDirection(uint32_t dir) override { m_s.arcDirection = dir; }
  void SetMiterLimit(float limit) override;
  void SetBrushOrg(const U_POINTL& pt) override;
  void SetWorldTransform(const U_XFORM& xf) override;
  void ModifyWorldTransform(const U_XFORM& xf, uint32_t mode) override;
  void SetWindowOrg(int32_t x, int32_t y) override;
  void SetViewportOrg(int32_t x, int32_t y) override;
  void SetWindowExt(int32_t cx, int32_t cy) override;
  void SetViewportExt(int32_t cx, int32_t cy) override;
  void ScaleWindowExt(int32_t xNum, int32_t xDenom, int32_t yNum, int32_t yDenom) override;
  void ScaleViewportExt(int32_t xNum, int32_t xDenom, int32_t yNum, int32_t yDenom) override;
  void SetTextColor(U_COLORREF c) override;
  bool BeginPlain(QPainter* target) override;
  void TextOut(const SCTextRun& run) override;

  // I_SCDCGraphics
  const SCBrushFill* GetBrush() const override { return m_s.brush ? m_s.brush->Get() : nullptr; }
  QRgb MapColor(U_COLORREF c) const override;

  // Bitmap records this playback was the first to find too large or broken
  // (drawn as missing).
  int RefusedBitmaps() const { return std::accumulate(m_refusedAs.begin(), m_refusedAs.end(), 0); }
  // Of those, the ones refused for why, as CheckDibWhole judges a record:
  // TooLarge, Unreadable (broken before any row of it), or Cut (far too
  // short for the picture it declares; CutBitmaps counts it too).
  int RefusedBitmaps(ac::PictureState why) const { return m_refusedAs[size_t(why)]; }
  // Bitmap records this playback drew without, refused for why by this or
  // an earlier playback (a refusal is told once, but every drawing of the
  // record leaves it out).
  int LeftOutBitmaps(ac::PictureState why) const { return m_leftOutAs[size_t(why)]; }
  // The picture records this playback drew from a picture file cut short, as
  // far as it goes (nothing of one far too short for its picture).
  int CutBitmaps() const { return m_cutBitmaps; }

  // For tests: the current state.
  const QPen* CurrentPen() const { return m_s.pen && m_s.pen->Get() ? &m_s.pen->Get()->pen : nullptr; }
  const SCFont* CurrentFont() const { return m_s.font ? m_s.font->Get() : nullptr; }
  bool HasPath() const { return m_s.path != nullptr; }
  QSizeF WindowExt() const { return m_s.windowExt; }
  QSizeF ViewportExt() const { return m_s.viewportExt; }
  QTransform Transform() const { return FullTransform(); }
  size_t SavedStates() const { return m_saved.size(); }

  // Saved states a picture may stack; a further save is refused (real
  // pictures nest a few levels, a hostile one could stack millions).
  static constexpr size_t kMaxSavedStates = 1024;
  bool SaveRefused() const { return m_saved.size() >= kMaxSavedStates; }
  QPointF CurrentPosition() const { return m_s.cur; }

  // Brush-conversion context (see EMFConvert.cpp).
  struct BrushContext {
    int rop2 = 13;
    QRgb textColor = 0xFF000000, bkColor = 0xFFFFFFFF;
    int bkMode = 2;
    const std::vector<QRgb>* palette = nullptr;
    QDeadlineTimer deadline{QDeadlineTimer::Forever};
    bool colourDependent = false;  // out
  };
  BrushContext MakeBrushContext() const;
  // A brush made from a brush object with the current context.
  std::unique_ptr<SCBrushFill> BrushFrom(const SCGdiHandle& h) const;

private:
  // Transform of logical coordinates to the target: world, then the
  // window/viewport mapping, then the picture's placement.
  QTransform MappingTransform() const;
  QTransform FullTransform() const { return m_s.world * MappingTransform() * m_base; }
  void ApplyTransform();
  void ApplyClip();
  void SetClip(const QPainterPath& devicePath, int combine);  // combine: RGN_* codes
  QPainterPath DefaultClip() const;
  QPainterPath RegionPath(const uint8_t* data, uint32_t size) const;  // in target device coordinates

  // Drawing helpers.
  bool InPath() const { return m_s.path && !m_s.path->Get()->ended; }
  SCPath* Path() const { return m_s.path ? m_s.path->Get() : nullptr; }
  Qt::FillRule FillRule() const { return m_s.polyFillMode == 1 ? Qt::OddEvenFill : Qt::WindingFill; }
  const QPen* Pen() const { return (m_s.pen && m_s.pen->Get()) ? &m_s.pen->Get()->pen : nullptr; }
  void StrokePath(const QPainterPath& path);
  void FillPath(const QPainterPath& path, const SCBrushFill* brush = nullptr);
  void FillAndStroke(const QPainterPath& path);
  void AddOrStroke(const QPainterPath& figure, bool connect);
  void AddOrFillStroke(const QPainterPath& figure);
  void SetCurrentPosition(const QPointF& p) { m_s.cur = p; }
  QPainterPath ArcPath(const U_RECTL& box, const U_POINTL& start, const U_POINTL& end, int kind) const;
  void DoPolyline(std::vector<QPointF> pts, bool to);
  void DoPolyBezier(std::vector<QPointF> pts, bool to);
  void DoPolygon(const std::vector<QPointF>& pts);
  void DoPolyPolygon(const std::vector<QPointF>& pts, const uint32_t* counts, uint32_t nPolys);
  void DoPolyPolyline(const std::vector<QPointF>& pts, const uint32_t* counts, uint32_t nPolys);
  void DoPolyDraw(const std::vector<QPointF>& pts, const uint8_t* types);

  // Bitmap helpers (EMFBitmap.cpp).
  void FillDevice(const QPainterPath& logicalArea, QRgb colour);
  void RopBlt(const QPolygonF& dstLogical, const QImage* src, uint32_t rop);
  void DrawSource(const QImage& img, const QRectF& dst, const QRectF& src, const U_XFORM* xf, qreal opacity = 1.0);
  void ApplyBrushTransform(QBrush& b) const;
  // A record's bitmap with the selected palette, decoded within the playback's
  // time; a PNG or JPEG picture no larger than drawnSize needs (the device
  // size its source rectangle src is drawn at; empty: whole). *scale gets
  // the picture's size against the coordinates of the record's source.
  QImage DibImage(const SCDib& dib, bool keepAlpha = false, QSizeF drawnSize = QSizeF(), QRectF src = QRectF(),
                  QSizeF* scale = nullptr) const;
  QSizeF DeviceSize(const QRectF& logical) const;

  QPainter* m_p = nullptr;
  QImage* m_image = nullptr;  // the target's pixels when it is an image (raster operations read them)
  QTransform m_base;
  QTransform m_callerTransform;
  SCDeviceCaps m_caps;
  QRectF m_outputRect;
  bool m_antialias = true;
  std::optional<QPainterPath> m_callerClip;
  CSCGDIState m_s;  // current state (holders owned)
  std::vector<std::unique_ptr<CSCGDIState>> m_saved;
  std::vector<QRgb> m_palette;  // selected logical palette
  QDeadlineTimer m_deadline{QDeadlineTimer::Forever};
  mutable std::array<int, ac::kPictureStates> m_refusedAs{};  // by ac::PictureState
  mutable std::array<int, ac::kPictureStates> m_leftOutAs{};  // by ac::PictureState
  mutable int m_cutBitmaps = 0;
};

// The family a LOGFONTW face name resolves to: the program's font alias map,
// then installed families and Qt's substitutions, then a stand-in by character
// set and family bits (cached process-wide behind a lock). Thread-safe.
QString ResolveEMFFontFamily(const QString& face, uint8_t pitchAndFamily, uint8_t charSet);

// Decodes a DIB (header, colour table, bits) into an image; a null image when
// the DIB is malformed or too large. palette: the selected palette for
// DIB_PAL_COLORS; monoColours: colours for one-bit bitmaps instead of their table.
// Every bitmap is decoded within the decode budget shared with the photos
// (services/image/DecodeLimits.h); a PNG or JPEG file in its bits goes
// through the photos' decoder and its header limits, and stops at the deadline.
//
// A PNG or JPEG picture is decoded at the size needFor asks of its whole size
// (the size it is drawn at; empty: whole), within a bound of its own, and
// kept for later playbacks (a few records, the least recently used dropped):
// the same record drawn again at no larger size is not decoded again, and a
// record refused once (too large, broken) is drawn as missing from then on
// without another try; only its first refusal is logged and sets
// *refusedNow to why, as CheckDibWhole judges it (TooLarge; Unreadable:
// broken before any row; Cut: far too short for its picture; Whole
// otherwise). A picture file that ends before its picture does is drawn as
// far as it goes (nothing of one far too short) and sets *cut, on every
// playback that meets it; *leftOut gets why a refused picture file is left
// out (Whole otherwise), on every playback that meets it, so that each
// drawing knows what it drew without. *fileSize gets the picture's whole size in the file, the
// coordinates its record's source rectangle is given in. The picture is
// decoded beside the playback (ac::PostAwaitedTask: never behind the page
// drawings on the workers) and waited for until the deadline; a decode
// still under way then is not given up but goes on to its end, kept for the
// next playback (which waits for it in turn), and this one gets null.
QImage DecodeDib(const SCDib& dib, const std::vector<QRgb>* palette = nullptr,
                 const QRgb* monoColours = nullptr, bool keepAlpha = false,
                 QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever),
                 const std::function<QSize(QSize)>& needFor = {}, QSize* fileSize = nullptr,
                 ac::PictureState* refusedNow = nullptr, bool* cut = nullptr,
                 ac::PictureState* leftOut = nullptr);
// Whether a record's bitmap holds the whole picture its header declares, as
// DecodeDib would draw it: a PNG or JPEG file in its bits read through at a
// thumbnail's size within the bound a drawing holds it to (cut by
// DecodedPicture::cut), uncompressed bits holding every row, run-length
// bits reaching their last row. Decodes nothing else, keeps nothing, tells
// nothing; reason gets the fault in words for the log. Any thread. A decode
// still running at deadline (or at the bound a drawing's decode has, if
// sooner) is refused as too large.
ac::PictureState CheckDibWhole(const SCDib& dib, QString* reason = nullptr,
                                   QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));
// Forgets the pictures kept from bitmap records, once the decodes under way
// have ended (tests).
void ClearDibCache();
// Tests: hook runs on the worker at the start of every record picture's
// decode (a decode made slower than a playback's time); empty: none.
void SetRecordDecodeHookForTesting(std::function<void()> hook);
// The target pixels under a rectangle, clamped to a range where integer pixel
// arithmetic cannot overflow (outside data can put coordinates anywhere).
QRect DevicePixels(const QRectF& r);
QPoint DevicePoint(const QPointF& p);
// Ternary raster operation on 24-bit colours.
uint32_t EvalRop3(uint8_t rop, uint32_t p, uint32_t s, uint32_t d);
