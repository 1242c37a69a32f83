#pragma once
// Drawing one picture object (photo, frame, clip art, background) onto a
// painter in page coordinates: from the prepared screen picture on the edit
// screen, from the file at full resolution for the preview and the output.
// Drawing only reads the object, except the edit screen's caches (mask,
// translucent copy, empty-frame brush), which only the GUI thread fills.
#include "model/page/ImageObj.h"

class IEditorView;
class QPainter;

// flags: DRAW_EDIT, DRAW_COMPOSITION, DRAW_ZOOM1 (model/PageEditor.h).
// selectedDraw leaves out the page clip (the selected object may show beyond it).
// 1 on success; off screen every failure gives 0, on the edit screen only a
// metafile's failure does.
int DrawImageObj(CImageObj& obj, QPainter* dc, int quality, int flags, int pageKind, int width, int height,
                 const IEditorView* view, bool selectedDraw);

// The picture the preview and the output draw of an object: loaded from its
// file (only the frame's part of a turned photo, whose picture rectangle then
// is the frame) and adjusted. Touches only the object's own load and mask
// slots, so the objects of a page may be loaded on several threads at once.
struct DrawBitmap {
  BitmapPtr bitmap;  // null on failure (logged)
  RECT pic{};        // where it goes on the page
};
DrawBitmap LoadDrawBitmap(CImageObj& obj);
// The same drawing with the picture loaded beforehand by LoadDrawBitmap
// (taken out of *loaded); off the edit screen only, null loads it here.
int DrawImageObj(CImageObj& obj, QPainter* dc, int quality, int flags, int pageKind, int width, int height,
                 const IEditorView* view, bool selectedDraw, DrawBitmap* loaded);
// A metafile clip art into its picture rectangle, turned and flipped.
int DrawMetafile(const CImageObj& obj, QPainter* dc, int quality);
// The light-grey, 80 % opaque copy of the working picture (m_pbmAlpha).
int CreateAlphaImageObj(CImageObj& obj);
// The translucent whole picture of the selected photo, inside the page.
int DrawAlphaImageObj(CImageObj& obj, QPainter* dc);
// The same over the whole window: dc is at screen scale, offset is the page origin in the window.
int DrawAlphaImageObj(CImageObj& obj, QPainter* dc, float zoom, const RECT& client, POINT offset);
// White dash-dot lines every 50 pixels from the frame's centre.
void DrawGrid(const CImageObj& obj, QPainter* dc, const RECT& frame);
// The label over a photo whose file failed the check before an order.
void DrawBrokenLabel(const CImageObj& obj, QPainter* dc, int pageKind, const IEditorView* view, const RECT& frame);
