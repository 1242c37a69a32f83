/*
 * Holds a rich text in a page rectangle and handles its copying, its handles and its resizing. The
 * rectangle is stored unrotated; hit testing, drawing and resizing apply the angle about its
 * centre. MarkRect places the marks for both HitTestHandle, which works in page units, and
 * DrawHandles, which works in screen pixels, so what is seen and what can be hit stay together.
 * ResizeByHandle works out a new rectangle, limits it, and stores it only when it differs from the
 * old one.
 */
#include "model/page/TextObj.h"

#include "model/graphics/Geometry.h"
#include "platform/Art.h"
#include "services/catalog/BookGeometry.h"

#include <QPainter>

#include <algorithm>

CTextObj::CTextObj() {
  m_strRTF.clear();
  m_bShadow = 0;
  m_bExtend = 1;
  m_nObjKind = OBJKIND_TEXT;
}

int CTextObj::CopyFrom(CTextObj* dst, const CObjControl* src) {
  if (!src || !dst) return 0;
  CObjControl::Copy(src, dst, false);
  dst->m_strRTF = src->m_strRTF;
  dst->m_bShadow = src->m_bShadow;
  dst->m_bExtend = src->m_bExtend;
  return 1;
}

namespace {

// Whole-number halves: a width of 101 puts the centre 50 from the left.
POINT Centre(const RECT& rc) { return POINT{rc.left + rc.Width() / 2, rc.top + rc.Height() / 2}; }

}  // namespace

RECT CTextObj::MarkRect(int mark, const RECT& r, float zoom) {
  if (zoom <= 0.0f) return RECT{};
  // Turns screen pixels into page units. At zoom 0.5, 14 pixels become 28 units, which show as 14
  // pixels again.
  auto px = [zoom](int n) { return int(float(n) / zoom); };
  switch (mark) {
    case TEXTHIT_RESIZE: return RECT{r.right + px(1), r.bottom + px(1), r.right + px(14), r.bottom + px(14)};
    case TEXTHIT_ROTATE: return RECT{r.left - px(17), r.bottom + px(1), r.left - px(1), r.bottom + px(17)};
    case TEXTHIT_CLOSE: return RECT{r.right + px(2), r.top - px(19), r.right + px(19), r.top - px(2)};
    default: return RECT{};
  }
}

int CTextObj::HitTestHandle(const CTextObj* obj, float zoom, int x, int y) {
  if (!obj || zoom <= 0.0f) return 0;
  const RECT& r = obj->m_rtText;
  // The marks turn about the text's centre, not their own, so this one point serves all the tests.
  const POINT c = Centre(r);
  const POINT pt{x, y};
  // The marks are tested before the body, so a mark wins where the two meet.
  for (const int mark : {TEXTHIT_RESIZE, TEXTHIT_ROTATE, TEXTHIT_CLOSE})
    if (PtInRotateRect(obj->m_fAngle, MarkRect(mark, r, zoom), pt, c)) return mark;
  if (PtInRotateRect(obj->m_fAngle, r, pt, c)) return TEXTHIT_BODY;
  return 0;
}

void CTextObj::DrawHandles(const CTextObj* obj, float zoom, QPainter* dc) {
  if (!obj || !dc || obj->m_strRTF.isEmpty() || IsRectEmpty(obj->m_rtText)) return;
  const RECT& t = obj->m_rtText;
  // Scaled to screen pixels first, so MarkRect is called with zoom 1 below. Scaling there again
  // would change the size of the marks.
  const RECT r{int(float(t.left) * zoom), int(float(t.top) * zoom), int(float(t.right) * zoom),
               int(float(t.bottom) * zoom)};
  SavedTransform saved;
  SetRotateTransform(dc, &saved, obj->m_fAngle, float(r.left) + float(r.Width()) / 2.0f,
                     float(r.top) + float(r.Height()) / 2.0f);
  dc->save();
  dc->setRenderHint(QPainter::SmoothPixmapTransform, true);
  const RECT resize = MarkRect(TEXTHIT_RESIZE, r, 1.0f);
  dc->drawImage(QRectF(resize.left, resize.top, 12, 11), ac::art::Bitmap(416));
  dc->drawImage(ToQRectF(MarkRect(TEXTHIT_ROTATE, r, 1.0f)), ac::art::Bitmap(417));
  dc->drawImage(ToQRectF(MarkRect(TEXTHIT_CLOSE, r, 1.0f)), ac::art::Bitmap(411));
  dc->restore();
  // Undone in reverse order: the painter's own state first, then the rotation set before it was
  // saved.
  ResetRotateTransform(saved, dc);
}

int CTextObj::ResizeByHandle(CTextObj* obj, int handle, POINT pt, const RECT& area, int bookType, int pageKind,
                             int coverType) {
  if (!obj) return 0;
  const RECT old = obj->m_rtText;
  const POINT c = Centre(old);
  // The drag is measured from the bottom-right corner as turned on the page, whichever handle is
  // dragged.
  POINT corner{old.right, old.bottom};
  RotatePoint(obj->m_fAngle, c.x, c.y, &corner);
  const int dx = pt.x - corner.x;
  const int dy = pt.y - corner.y;

  RECT n = old;
  switch (handle) {
    case 1: n.left += dx; n.top += dy; break;
    case 2: n.top += dy; break;
    // Handles 3 and 7 move opposite sides by equal amounts, so the centre stays put; dy changes
    // the width and dx the height. For handle 3, dx 10 and dy -6 widen the text by 6 and heighten
    // it by 10.
    case 3: n.right -= dy / 2; n.bottom += dx / 2; n.top -= dx / 2; n.left += dy / 2; break;
    case 4: n.right += dx; break;
    case 5: n.right += dx; n.bottom += dy; break;
    case 6: n.bottom += dy; break;
    case 7: n.right += dy / 2; n.bottom -= dx / 2; n.top += dx / 2; n.left -= dy / 2; break;
    case 8: n.left += dx; break;
    default: return 0;
  }
  const bool corners37 = handle == 3 || handle == 7;
  // Brings the width to size by moving the dragged side and leaving the opposite one. Handles 3
  // and 7 go back to the old width instead, which keeps their centre.
  auto limitWidth = [&](bool tooBig, int size) {
    if (!tooBig) return;
    if (handle == 1 || handle == 8) n.left = n.right - size;
    else if (handle == 4 || handle == 5) n.right = n.left + size;
    else if (corners37) { n.left = old.left; n.right = old.right; }
  };
  auto limitHeight = [&](bool tooBig, int size, bool minimum) {
    if (!tooBig) return;
    if (handle == 1 || handle == 2) n.top = n.bottom - size;
    else if (handle == 5 || handle == 6 || (minimum && handle == 4)) n.bottom = n.top + size;
    else if (corners37) { n.top = old.top; n.bottom = old.bottom; }
  };
  limitWidth(n.Width() > area.Width(), area.Width());
  limitHeight(n.Height() > area.Height(), area.Height(), false);
  limitWidth(n.Width() < obj->m_nMinWidth, obj->m_nMinWidth);
  limitHeight(n.Height() < obj->m_nMinHeight, obj->m_nMinHeight, true);

  if (obj->m_fAngle == 0.0f) {
    RECT bleed;
    GetBleedRect(bookType, pageKind, coverType, 1.0f, &bleed);
    // An unrotated text is held inside the bleed plus the snap band. Each side is clamped by
    // itself, so the text is cut back rather than moved.
    RECT safe{area.left + bleed.left + kSnapBand, area.top + bleed.top + kSnapBand,
              area.right - bleed.right - kSnapBand, area.bottom - bleed.bottom - kSnapBand};
    if (pageKind == 2) safe.left = area.left;
    if (pageKind == 3) safe.right = area.right;
    n = RECT{std::max(n.left, safe.left), std::max(n.top, safe.top), std::min(n.right, safe.right),
             std::min(n.bottom, safe.bottom)};
  } else {
    // For a turned text only the centre has to stay in the area. If the full change takes it out,
    // the horizontal part is tried alone, then the vertical part, and otherwise the drag is
    // refused.
    auto centreInside = [&](const RECT& r) { return PtInRect(area, Centre(r)); };
    if (!centreInside(n)) {
      const RECT horizontal{n.left, old.top, n.right, old.bottom};
      const RECT vertical{old.left, n.top, old.right, n.bottom};
      if (centreInside(horizontal)) n = horizontal;
      else if (centreInside(vertical)) n = vertical;
      else return 0;
    }
  }
  if (n == old) return 0;
  obj->m_rtText = RECT{n.left, n.top, std::min(n.right, n.left + area.Width()), std::min(n.bottom, n.top + area.Height())};
  return 1;
}

std::unique_ptr<CObjControl> CTextObj::Clone() const {
  auto text = std::make_unique<CTextObj>();
  if (!CopyFrom(text.get(), this)) return nullptr;
  return text;
}
