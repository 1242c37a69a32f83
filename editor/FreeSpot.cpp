/*
 * Finds room for a new box by trying spots column by column and jumping past whatever blocks them.
 * PageTextAndCodeBoxes turns a page's texts and QR codes into upright rectangles, the form in
 * which FreeSpot takes the boxes to avoid. Neither function keeps state or changes the page.
 */
#include "editor/FreeSpot.h"

#include "model/graphics/Geometry.h"
#include "model/page/QRCodeObj.h"
#include "model/page/TextObj.h"

#include <algorithm>
#include <cmath>

namespace ac {

namespace {

bool Overlaps(const RECT& a, const RECT& b, int gap) {
  return a.left < b.right + gap && b.left < a.right + gap && a.top < b.bottom + gap && b.top < a.bottom + gap;
}

// The upright box a rectangle turned by the angle about its centre covers.
RECT TurnedBox(const RECT& r, float angle) {
  if (angle == 0.0f) return r;
  const QSizeF half = TurnedHalfExtents(r.Width(), r.Height(), angle);
  const double hw = half.width(), hh = half.height();
  const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
  // Rounding outward keeps the whole turned shape inside: centre 50.5 with half width 30.2 gives
  // 20 to 81.
  return RECT{int(std::floor(cx - hw)), int(std::floor(cy - hh)), int(std::ceil(cx + hw)), int(std::ceil(cy + hh))};
}

}  // namespace

std::optional<RECT> FreeSpot(const RECT& area, int w, int h, const std::vector<RECT>& boxes, int gap) {
  if (w <= 0 || h <= 0) return std::nullopt;
  for (int x = area.left; x + w <= area.right;) {
    int nextX = area.right;  // the column after this one starts right of the nearest box met
    for (int y = area.top; y + h <= area.bottom;) {
      const RECT r{x, y, x + w, y + h};
      int below = -1;
      for (const RECT& b : boxes) {
        if (IsRectEmpty(b) || !Overlaps(r, b, gap)) continue;
        // Spots between y and the lowest bottom met would still hit that box, so the jump skips no
        // free place: with gap 20, a box ending at 100 sends y to 120, where the strict comparison
        // in Overlaps no longer counts it.
        below = std::max(below, b.bottom + gap);
        nextX = std::min(nextX, b.right + gap);
      }
      if (below < 0) return r;
      y = std::max(below, y + 1);
    }
    x = std::max(nextX, x + 1);
  }
  return std::nullopt;
}

std::vector<RECT> PageTextAndCodeBoxes(const CCartItem& page, const CObjControl* skip, bool codes) {
  std::vector<RECT> boxes;
  for (const auto& text : page.m_TextObjList)
    if (text && text.get() != skip && !text->m_strRTF.isEmpty()) boxes.push_back(TurnedBox(text->m_rtText, text->m_fAngle));
  if (codes)
    for (const auto& qr : page.m_QRCodeList)
      if (qr && qr.get() != skip) boxes.push_back(TurnedBox(qr->m_rtLayout, qr->m_fAngle));
  return boxes;
}

}  // namespace ac
