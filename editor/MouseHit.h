#pragma once
// The hit test of the mouse editing, one for every kind of page object: what
// a point of the page meets, layer by layer from the top (QR codes, texts,
// clip art, photo frames; within a layer the topmost object first), with the
// hit code each kind answers, and the hit code of the selection (its handles
// and buttons).
#include "model/page/CartItem.h"

#include <functional>

class IEditorView;

namespace ac {

// The layers of a page as the mouse meets them, from the top.
enum class PageLayer { QRCode, Text, ClipArt, Photo };

struct LayerHit {
  PageLayer layer = PageLayer::Photo;
  CObjControl* obj = nullptr;
  int code = 0;  // CImageObj::HIT_* for pictures, TEXTHIT_* for texts; never 0
};

// Calls visit for each object of the layers from first to last under p (page
// points at the zoom), in the order the mouse meets them, until visit returns
// true; returns whether it did. A QR code or clip art without its picture is
// not hit, nor clip art where its picture is transparent.
bool VisitHits(const IEditorView* view, CCartItem& page, float zoom, POINT p, PageLayer first, PageLayer last,
               const std::function<bool(const LayerHit&)>& visit);

// The hit code of the selected picture object at p, its handles and buttons included.
int SelectionHit(const IEditorView* view, const CImageObj* obj, float zoom, POINT p);

bool IsQR(const CObjControl* obj);
bool IsClipArt(const CObjControl* obj);
bool HasPicture(const CImageObj* obj);

// The object that obj follows in its list (null when it is first or absent):
// a photo's neighbour below it in the drawing order.
template <class List>
CObjControl* Predecessor(const List& list, const CObjControl* obj) {
  for (std::size_t i = 1; i < list.size(); ++i)
    if (list[i].get() == obj) return list[i - 1].get();
  return nullptr;
}

}  // namespace ac
