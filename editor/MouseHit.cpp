/*
 * Finds what lies under a point of the page by walking the layers in PageLayer order and each
 * layer's list from its end to its start. An object that answers a nonzero hit code is offered to
 * the caller's visitor, which ends the walk by returning true or lets it go on to what lies below.
 * The selected object is tested apart from this walk, by the same HitTest in its other picture
 * mode.
 */
#include "editor/MouseHit.h"

namespace ac {

namespace {

// The hit code of a picture object without its buttons; 0 when it shows no picture.
int PlainHit(const IEditorView* view, const CImageObj* obj, float zoom, POINT p) {
  if (!HasPicture(obj)) return 0;
  int pictureMode = 0;
  return obj->HitTest(view, zoom, &pictureMode, p.x, p.y);
}

// The layer decides the cast, so obj must come from the list that belongs to that layer.
int HitCode(const IEditorView* view, PageLayer layer, const CObjControl* obj, float zoom, POINT p) {
  switch (layer) {
    case PageLayer::QRCode: return PlainHit(view, static_cast<const CImageObj*>(obj), zoom, p);
    case PageLayer::Text: return CTextObj::HitTestHandle(static_cast<const CTextObj*>(obj), zoom, p.x, p.y);
    case PageLayer::ClipArt: {
      // A transparent pixel lets the mouse through to what lies below.
      const int code = PlainHit(view, static_cast<const CImageObj*>(obj), zoom, p);
      return code == CImageObj::HIT_TRANSPARENT ? 0 : code;
    }
    // Photos skip the picture check, so an empty frame can still be hit and filled.
    case PageLayer::Photo: {
      int pictureMode = 0;
      return static_cast<const CImageObj*>(obj)->HitTest(view, zoom, &pictureMode, p.x, p.y);
    }
  }
  return 0;
}

template <class List>
bool VisitLayer(const IEditorView* view, const List& list, PageLayer layer, float zoom, POINT p,
                const std::function<bool(const LayerHit&)>& visit) {
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    CObjControl* obj = it->get();
    const int code = HitCode(view, layer, obj, zoom, p);
    // After a true answer the iterator is not used again, so a visitor that reorders or removes
    // objects of this list must return true.
    if (code && visit(LayerHit{layer, obj, code})) return true;
  }
  return false;
}

}  // namespace

bool IsQR(const CObjControl* obj) { return obj && (obj->m_dwImageType & IMAGETYPE_QRCODE); }
bool IsClipArt(const CObjControl* obj) { return obj && (obj->m_dwImageType & IMAGETYPE_CLIPART); }
bool HasPicture(const CImageObj* obj) { return obj && obj->m_pbmAdjust && !obj->m_pbmAdjust->isNull(); }

bool VisitHits(const IEditorView* view, CCartItem& page, float zoom, POINT p, PageLayer first, PageLayer last,
               const std::function<bool(const LayerHit&)>& visit) {
  // The loop counts through the enum's values, so the order of declaration in PageLayer is the hit
  // order; a first beyond last visits nothing.
  for (int l = int(first); l <= int(last); ++l) {
    const auto layer = PageLayer(l);
    bool done = false;
    switch (layer) {
      case PageLayer::QRCode: done = VisitLayer(view, page.m_QRCodeList, layer, zoom, p, visit); break;
      case PageLayer::Text: done = VisitLayer(view, page.m_TextObjList, layer, zoom, p, visit); break;
      case PageLayer::ClipArt: done = VisitLayer(view, page.m_ClipArtList, layer, zoom, p, visit); break;
      case PageLayer::Photo: done = VisitLayer(view, page.m_ImageObjList, layer, zoom, p, visit); break;
    }
    if (done) return true;
  }
  return false;
}

int SelectionHit(const IEditorView* view, const CImageObj* obj, float zoom, POINT p) {
  // Mode 1 asks for the handles and buttons too, where the walk over the layers passes 0. The
  // object must not be null.
  int pictureMode = 1;
  return obj->HitTest(view, zoom, &pictureMode, p.x, p.y);
}

}  // namespace ac
