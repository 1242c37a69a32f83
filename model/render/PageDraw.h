#pragma once
// Drawing a whole page unit, layer by layer, onto a painter in page
// coordinates (the painter's transform carries the zoom): the edit screen, a
// thumbnail, the preview or the print-size bitmap of an order.
class CCartItem;
class CObjControl;
class IPageEditor;
class IProgressWindow;
class QPainter;

#include <memory>

namespace ac {

// The background pictures and photos of a page loading ahead of its drawing,
// on the worker pool, in the order they are drawn, all of them as the memory
// shared by the pages loading ahead
// allows (each held until it is drawn): a print-size page starts loading
// them while it still waits for a canvas, and its drawing takes them as
// they are ready (or loads one itself that no worker has begun). Made off the GUI thread for
// a drawing without DRAW_EDIT; the page must outlive it and stay unchanged.
// Dropping it stops the loading (it waits for the pictures under way).
class PagePictures {
public:
  explicit PagePictures(const CCartItem& page);
  ~PagePictures();
  PagePictures(const PagePictures&) = delete;
  PagePictures& operator=(const PagePictures&) = delete;

  // Waits until every picture is loaded, or until the next one waits for room
  // in the memory the pages loading ahead share (it then comes as it is
  // drawn): a print-size page takes its canvas once its photos are there.
  void WaitLoaded();

  class Feeder;
  Feeder* feeder() const { return m_feeder.get(); }

private:
  std::unique_ptr<Feeder> m_feeder;
};

}  // namespace ac

// Draws the page: background colours, background pictures, photos, clip art,
// texts (and the spine title on a front cover), QR codes, then the barcode
// mark of a front cover. flags: DRAW_EDIT, DRAW_COMPOSITION, DRAW_PROGRESS.
// With DRAW_EDIT a failing layer never stops the page; without it the first
// failure ends the drawing with 0, and with DRAW_COMPOSITION a cancel request
// of the editor is honoured before each layer. selected and selectMode are the
// editor's selected object and its state (4: being dragged, drawn by the editor).
// The page is only read: one page may be drawn from several threads at once.
// ahead, when given, holds the page's photos loading ahead of this drawing
// (made for this page; see below).
int DrawFrame(IPageEditor* editor, const CCartItem* page, QPainter* dc, int width, int height, int quality, int flags,
              IProgressWindow* progress, const CObjControl* selected = nullptr, int selectMode = 0,
              ac::PagePictures* ahead = nullptr);

// The place of the printer's barcode on the back of a front cover drawn
// width x height (painter in the cover's pixels): shown on the edit screen
// and on the order's reduced pictures of the cover, never in its print file.
// Nothing for a book whose cover type has no printed cover (1).
void DrawBarcodePlace(QPainter& dc, int bookType, int coverType, int width, int height);
