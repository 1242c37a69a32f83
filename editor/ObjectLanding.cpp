#include "editor/ObjectLanding.h"

#include "editor/BookResize.h"
#include "editor/MoveBounds.h"
#include "editor/TextObjects.h"
#include "model/graphics/Geometry.h"
#include "model/graphics/Rounding.h"
#include "model/page/CartItem.h"
#include "model/page/TextObj.h"

#include <algorithm>

namespace ac {

namespace {

// The size of the upright box a rectangle turned by angle about its centre covers.
QSizeF TurnedSize(const RECT& r, float angle) { return TurnedHalfExtents(r.Width(), r.Height(), angle) * 2.0; }

// Whether the rectangle, turned by angle about its centre, lies whole in the area.
bool StandsWholeIn(const RECT& r, float angle, const RECT& area) {
  const QSizeF size = TurnedSize(r, angle);
  return size.width() <= area.Width() && size.height() <= area.Height() && KeepTurnedBoxInArea(r, angle, area) == r;
}

RECT ScaledAbout(const RECT& r, double cx, double cy, double f) {
  const int left = RoundHalfUp(cx + (r.left - cx) * f), top = RoundHalfUp(cy + (r.top - cy) * f);
  return RECT{left, top, left + int(r.Width() * f), top + int(r.Height() * f)};
}

// A photo frame, clip art or QR code brought whole onto the area: its frame
// (turned as the page draws it) and picture made smaller together where it is
// larger, then moved just inside.
Landing BringImageInside(CObjControl& obj, const RECT& area) {
  Landing how = Landing::Kept;
  const RECT frame = obj.m_rtLayout;
  const QSizeF size = TurnedSize(frame, obj.m_fAngle);
  const double w = size.width(), h = size.height();
  const double f = std::min({1.0, w > 0 ? area.Width() / w : 1.0, h > 0 ? area.Height() / h : 1.0});
  if (f < 1.0) {
    // The picture with its frame: the crop stays what it was.
    const double cx = (frame.left + frame.right) / 2.0, cy = (frame.top + frame.bottom) / 2.0;
    obj.m_rtLayout = ScaledAbout(frame, cx, cy, f);
    if (!IsRectEmpty(obj.m_rtImage)) obj.m_rtImage = ScaledAbout(obj.m_rtImage, cx, cy, f);
    how = Landing::Shrunk;
  }
  const RECT inside = KeepTurnedBoxInArea(obj.m_rtLayout, obj.m_fAngle, area);
  const int dx = inside.left - obj.m_rtLayout.left, dy = inside.top - obj.m_rtLayout.top;
  if (dx != 0 || dy != 0) {
    obj.m_rtLayout = ShiftedRect(obj.m_rtLayout, dx, dy);
    if (!IsRectEmpty(obj.m_rtImage)) obj.m_rtImage = ShiftedRect(obj.m_rtImage, dx, dy);
    if (how == Landing::Kept) how = Landing::Moved;
  }
  return how;
}

}  // namespace

Landing LandObject(CCartItem& page, CObjControl& obj, int w, int h, const BookSettings& book, IResizeHost& host) {
  const MoveLimits limits = MoveLimitsOf(book.nBookType, book.nCoverType, page.m_PageType, w, h);
  if (obj.m_nObjKind == OBJKIND_TEXT) {
    auto& text = static_cast<CTextObj&>(obj);
    // A text's page is the area it is printed uncut in: its move's area.
    if (StandsWholeIn(text.m_rtText, text.m_fAngle, TextMoveArea(limits))) return Landing::Kept;
    LayText(page, text, w, h, book, host);
    KeepWithinMoveLimits(text, limits);
    return Landing::Moved;
  }
  Landing how = BringImageInside(obj, limits.editArea);
  if (KeepWithinMoveLimits(obj, limits) && how == Landing::Kept) how = Landing::Moved;
  return how;
}

}  // namespace ac
