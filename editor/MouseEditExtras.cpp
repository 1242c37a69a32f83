// Two helpers of the mouse editing: the right button's object (what a right
// click on the page concerns, found before the edit menu opens; a
// hover-outlined photo is brought forward as a click would bring it, recorded
// as a drawing-order step), and the measuring of a text's content while it is
// moved, so that its rectangle keeps the whole text.
#include "editor/MouseEdit.h"

#include "platform/Log.h"

#include <algorithm>

namespace ac {

namespace {

CObjControl* PhotoBefore(const ImageObjList& list, const CObjControl* obj) {
  for (std::size_t i = 1; i < list.size(); ++i)
    if (list[i].get() == obj) return list[i - 1].get();
  return nullptr;
}

// Whether a hit code of the selection counts for the right click.
bool CountsForContext(const CImageObj& obj, int code) {
  if (obj.m_dwImageType == IMAGETYPE_QRCODE) return code == 4 || code == 8;
  if (obj.m_dwImageType & IMAGETYPE_CLIPART) return code == 4 || code == 8 || code == 256;
  switch (code) {
    case 4: case 8: case 16: case 32: case 64: case 1024: case 2048: return true;
    default: return false;
  }
}

RECT Union(const RECT& a, const RECT& b) {
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}
RECT Intersection(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

}  // namespace

RECT MouseEdit::MeasuredTextRect(CTextObj* text, const RECT& rc, const RECT& safe) {
  if (!text || !Page()) return rc;
  text->m_rtText = rc;
  const RECT limit{safe.left - kSnapBand, safe.top - kSnapBand, safe.right + kSnapBand, safe.bottom + kSnapBand};
  RECT extent = rc;
  const int fits = m_pHost->MeasureText(text, Page()->m_PageType, limit, &extent);
  if (fits < 0 || IsRectEmpty(extent)) return rc;
  if (fits) return Union(rc, extent);
  const RECT inside = Intersection(extent, safe);
  return IsRectEmpty(inside) ? rc : Union(rc, inside);
}

CObjControl* MouseEdit::GetContextObject(POINT client) {
  EditorState& e = m_Editor;
  e.SetTargetObject(nullptr);
  CCartItem* page = Page();
  if (!page) return nullptr;
  CObjControl* target = nullptr;
  if (CObjControl* hover = e.HoverObject()) {
    if (hover->m_nObjKind == OBJKIND_IMAGE) {
      auto* obj = static_cast<CImageObj*>(hover);
      e.SetEditText(nullptr);
      e.SetEditLayout(obj);
      if (!(obj->m_dwImageType & IMAGETYPE_NOT_PHOTO)) {
        CObjControl* before = PhotoBefore(page->m_ImageObjList, obj);
        page->ReorderImageObj(obj, e.Frame().Width(), e.Frame().Height());
        if (PhotoBefore(page->m_ImageObjList, obj) != before) RecordZOrder(before, obj);
      }
      target = obj;
    } else if (hover->m_nObjKind == OBJKIND_TEXT) {
      e.SetEditLayout(nullptr);
      e.SetEditText(static_cast<CTextObj*>(hover));
      target = hover;
    }
    m_pHost->Repaint();
  } else if (e.GetZoom() > 0.0f) {
    // The selection under the point, tested at zoom 1 in page points.
    const POINT p{int(float(client.x - e.Frame().left) / e.GetZoom()),
                  int(float(client.y - e.Frame().top) / e.GetZoom())};
    if (CImageObj* obj = e.EditLayout()) {
      int pictureMode = 1;
      if (CountsForContext(*obj, obj->HitTest(&e, 1.0f, &pictureMode, p.x, p.y))) target = obj;
    } else if (CTextObj* text = e.EditText()) {
      const int code = CTextObj::HitTestHandle(text, 1.0f, p.x, p.y);
      if (code == 4 || code == 8) target = text;
    }
  }
  e.SetTargetObject(target);
  return target;
}

}  // namespace ac
