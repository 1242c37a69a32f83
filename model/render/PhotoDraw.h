#pragma once
// Drawing one picture object (photo, frame, clip art, background) onto a
// painter in page coordinates: from the prepared screen picture on the edit
// screen, from the file (photos decoded at the size they are drawn at) for the
// preview and the output.
// Drawing only reads the object and writes only into the painter: a page may
// be drawn from several threads at once. The edit screen's prepared pictures
// (the mask overlay, the translucent copy, the empty-frame brush) are filled
// by the steps that load and adjust the picture; where one is missing, the
// drawing makes its own for the moment.
#include "model/page/ImageObj.h"

#include <QSize>
#include <QString>

class IEditorView;
class QPainter;

// flags: DRAW_EDIT, DRAW_COMPOSITION, DRAW_ZOOM1 (model/page/PageEditor.h).
// selectedDraw leaves out the page clip (the selected object may show beyond it).
// picture, when given, is where the whole picture lies instead of m_rtImage
// (the page backgrounds, placed by the page's width).
// A metafile photo is played into its picture rectangle on every road (the
// edit screen, the strip, the preview and the print), cut to its frame and
// mask as a photo of any other kind; metafile clip art is played whole
// (DrawMetafile).
// 1 on success; off screen every failure gives 0, on the edit screen only a
// metafile's failure does. Every view draws a picture by one verdict: its
// state (CImageObj::State), or what the drawing's own read or playback
// finds of its file now. A picture shown as missing (ac::ShownAsMissing)
// is drawn as missing alike on the edit screen, in the page strip and in
// the preview (a background leaves its side to its colour), told once a
// file; only the order's drawing fails on it. A picture not whole (cut
// short) is drawn as far as it goes with the broken label, in every view
// alike.
int DrawImageObj(const CImageObj& obj, QPainter* dc, int quality, int flags, int pageKind, int width, int height,
                 const IEditorView* view, bool selectedDraw, const RECT* picture = nullptr);

// The picture the preview and the output draw of an object: loaded from its
// file and adjusted, as a value of its own. A photo is decoded only as large
// as its picture rectangle needs (only the frame's part of a turned photo,
// whose picture rectangle then is the frame), clip art and a background only
// as large as the rectangle they are drawn into (picture, else m_rtImage). The object is only read, so the
// objects of a page may be loaded on several threads while it is painted.
// A photo whose file is missing or cannot be read is not told here (its
// drawing tells it, once a file): its bitmap is null and failure says why.
struct DrawBitmap {
  BitmapPtr bitmap;     // null on failure (logged)
  int failure = 0;      // a photo's decoder status when its file could not be read
  ac::PictureState state = ac::PictureState::Whole;  // what the file gave this load
  RECT pic{};           // where it goes on the page
  bool opaque = false;  // every pixel is opaque (a JPEG file as decoded): drawn as plain RGB
  QSize natural;        // clip art and backgrounds: the picture's size in its file (the bitmap may be smaller)
};
DrawBitmap LoadDrawBitmap(const CImageObj& obj, const RECT* picture = nullptr);
// The same drawing with the picture loaded beforehand by LoadDrawBitmap
// (taken out of *loaded); off the edit screen only, null loads it here.
int DrawImageObj(const CImageObj& obj, QPainter* dc, int quality, int flags, int pageKind, int width, int height,
                 const IEditorView* view, bool selectedDraw, const RECT* picture, DrawBitmap* loaded);
// A metafile clip art into its picture rectangle (or picture), turned and
// flipped. A file gone or no longer playing since the picture was placed is
// reported as the object's picture (PictureReportOf: the clip art's or the
// photo's words, once a file) and *fault gets its state (Missing,
// Unreadable; Whole otherwise).
int DrawMetafile(const CImageObj& obj, QPainter* dc, int quality, const RECT* picture = nullptr,
                 ac::PictureState* fault = nullptr);
// The light-grey, 80 % opaque copy of the working picture (m_pbmAlpha).
int CreateAlphaImageObj(CImageObj& obj);
// The translucent whole picture of the selected photo, inside the page.
int DrawAlphaImageObj(const CImageObj& obj, QPainter* dc);
// The same over the whole window: dc is at screen scale, offset is the page origin in the window.
int DrawAlphaImageObj(const CImageObj& obj, QPainter* dc, float zoom, const RECT& client, POINT offset);
// White dash-dot lines every 50 pixels from the frame's centre.
void DrawGrid(const CImageObj& obj, QPainter* dc, const RECT& frame);
// The label over a picture not whole (its state; state: what a drawing
// found of its file), drawn alike on the edit screen, in the page strip and
// in the preview.
void DrawBrokenLabel(const CImageObj& obj, ac::PictureState state, QPainter* dc, int pageKind,
                     const IEditorView* view, const RECT& frame);
