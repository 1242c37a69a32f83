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

// The corner a pasted object is placed by: its text box, else its frame.
POINT CornerOf(const CObjControl& obj) {
  const RECT& r = obj.m_nObjKind == OBJKIND_TEXT ? obj.m_rtText : obj.m_rtLayout;
  return POINT{r.left, r.top};
}

// The object moved so that its corner is at; a picture with its frame.
void MoveCornerTo(CObjControl& obj, POINT at) {
  const POINT c = CornerOf(obj);
  const int dx = at.x - c.x, dy = at.y - c.y;
  if (obj.m_nObjKind == OBJKIND_TEXT) {
    obj.m_rtText = ShiftedRect(obj.m_rtText, dx, dy);
    return;
  }
  obj.m_rtLayout = ShiftedRect(obj.m_rtLayout, dx, dy);
  if (!IsRectEmpty(obj.m_rtImage)) obj.m_rtImage = ShiftedRect(obj.m_rtImage, dx, dy);
}

// A photo frame, clip art or QR code brought whole onto the area: made
// smaller where it is larger (ShrinkIntoArea), then moved just inside.
Landing BringImageInside(CObjControl& obj, const RECT& area) {
  const Landing how = ShrinkIntoArea(obj, area) ? Landing::Shrunk : Landing::Kept;
  const RECT inside = KeepTurnedBoxInArea(obj.m_rtLayout, obj.m_fAngle, area);
  if (inside == obj.m_rtLayout) return how;
  MoveCornerTo(obj, POINT{inside.left, inside.top});
  return how == Landing::Kept ? Landing::Moved : how;
}

// A pasted object held within the limits: a picture as the move holds it, a
// text with its box, turned as the page draws it, whole in its move's area
// (there it prints uncut, and its centre is where the move keeps it).
void HoldPasted(CObjControl& obj, const MoveLimits& limits) {
  if (obj.m_nObjKind != OBJKIND_TEXT) {
    KeepWithinMoveLimits(obj, limits);
    return;
  }
  obj.m_rtText = KeepTurnedBoxInArea(obj.m_rtText, obj.m_fAngle, TextMoveArea(limits));
}

}  // namespace

bool ShrinkIntoArea(CObjControl& obj, const RECT& area) {
  const RECT frame = obj.m_rtLayout;
  const QSizeF size = TurnedSize(frame, obj.m_fAngle);
  const double w = size.width(), h = size.height();
  const double f = std::min({1.0, w > 0 ? area.Width() / w : 1.0, h > 0 ? area.Height() / h : 1.0});
  if (f >= 1.0) return false;
  // The picture with its frame: the crop stays what it was.
  const double cx = (frame.left + frame.right) / 2.0, cy = (frame.top + frame.bottom) / 2.0;
  obj.m_rtLayout = ScaledAbout(frame, cx, cy, f);
  if (!IsRectEmpty(obj.m_rtImage)) obj.m_rtImage = ScaledAbout(obj.m_rtImage, cx, cy, f);
  return true;
}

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

PastedPlace LandPasted(CCartItem& page, CObjControl& obj, POINT step, POINT wrap, int w, int h, const BookSettings& book,
                       IResizeHost& host) {
  const MoveLimits limits = MoveLimitsOf(book.nBookType, book.nCoverType, page.m_PageType, w, h);
  auto* text = obj.m_nObjKind == OBJKIND_TEXT ? static_cast<CTextObj*>(&obj) : nullptr;
  PastedPlace place;
  // Its size on this page first: a turned text's box fitted to its words
  // where they stand, a picture larger than the page made smaller.
  if (text && IsTurned(*text))
    host.FitText(page, *text, w, h, book);
  else if (!text)
    place.shrunk = ShrinkIntoArea(obj, limits.editArea);
  place.corner = CornerOf(obj);
  const POINT at{place.corner.x + step.x, place.corner.y + step.y};
  MoveCornerTo(obj, at);
  HoldPasted(obj, limits);
  // Pulled back from the right or the bottom: there it would stand past
  // where the move lets it, so along that edge it starts again at wrap.
  const POINT held = CornerOf(obj);
  if (held.x < at.x || held.y < at.y) {
    MoveCornerTo(obj, POINT{held.x < at.x ? wrap.x : at.x, held.y < at.y ? wrap.y : at.y});
    HoldPasted(obj, limits);
  }
  // A text larger than its page's area is laid as a drop lays it: whole
  // where it can be, its letters' size kept.
  if (text && !StandsWholeIn(text->m_rtText, text->m_fAngle, TextMoveArea(limits))) {
    LayText(page, *text, w, h, book, host);
    KeepWithinMoveLimits(*text, limits);
  }
  place.landed = CornerOf(obj);
  return place;
}

}  // namespace ac
