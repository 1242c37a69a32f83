#pragma once
// Drawing a whole page unit, layer by layer, onto a painter in page
// coordinates (the painter's transform carries the zoom): the edit screen, a
// thumbnail, the preview or the print-size bitmap of an order.
class CCartItem;
class CObjControl;
class IPageEditor;
class IProgressWindow;
class QPainter;

// Draws the page: background colours, background pictures, photos, clip art,
// texts (and the spine title on a front cover), QR codes, then the barcode
// mark of a front cover. flags: DRAW_EDIT, DRAW_COMPOSITION, DRAW_PROGRESS.
// With DRAW_EDIT a failing layer never stops the page; without it the first
// failure ends the drawing with 0, and with DRAW_COMPOSITION a cancel request
// of the editor is honoured before each layer. selected and selectMode are the
// editor's selected object and its state (4: being dragged, drawn by the editor).
// The page is only read: one page may be drawn from several threads at once.
int DrawFrame(IPageEditor* editor, const CCartItem* page, QPainter* dc, int width, int height, int quality, int flags,
              IProgressWindow* progress, const CObjControl* selected = nullptr, int selectMode = 0);
