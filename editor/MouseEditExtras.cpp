// The right button's object of the mouse editing: what a right click on the
// page concerns, found before the edit menu opens; a hover-outlined photo is
// brought forward as a click would bring it, recorded as a drawing-order step.
#include "editor/MouseEdit.h"

namespace ac {

namespace {

// Whether a hit code of the selection counts for the right click.
bool CountsForContext(const CImageObj& obj, int code) {
  if (obj.m_dwImageType == IMAGETYPE_QRCODE) return code == 4 || code == 8;
  if (obj.m_dwImageType & IMAGETYPE_CLIPART) return code == 4 || code == 8 || code == 256;
  switch (code) {
    case 4: case 8: case 16: case 32: case 64: case 1024: case 2048: return true;
    default: return false;
  }
}

}  // namespace

CObjControl* MouseEdit::GetContextObject(POINT client) {
  EditorState& e = Editor();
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
        CObjControl* before = Predecessor(page->m_ImageObjList, obj);
        page->ReorderImageObj(obj, e.Frame().Width(), e.Frame().Height());
        if (Predecessor(page->m_ImageObjList, obj) != before) m_Gesture.RecordZOrder(before, obj);
      }
      target = obj;
    } else if (hover->m_nObjKind == OBJKIND_TEXT) {
      e.SetEditLayout(nullptr);
      e.SetEditText(static_cast<CTextObj*>(hover));
      target = hover;
    }
    Host().Repaint();
  } else if (e.GetZoom() > 0.0f) {
    // The selection under the point, tested at zoom 1 in page points.
    const POINT p{int(float(client.x - e.Frame().left) / e.GetZoom()),
                  int(float(client.y - e.Frame().top) / e.GetZoom())};
    if (CImageObj* obj = e.EditLayout()) {
      if (CountsForContext(*obj, SelectionHit(&e, obj, 1.0f, p))) target = obj;
    } else if (CTextObj* text = e.EditText()) {
      const int code = CTextObj::HitTestHandle(text, 1.0f, p.x, p.y);
      if (code == 4 || code == 8) target = text;
    }
  }
  e.SetTargetObject(target);
  return target;
}

}  // namespace ac
