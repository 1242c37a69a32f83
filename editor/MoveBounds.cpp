/*
 * Works out how far objects may go on a page and brings them back within it. MoveLimitsOf gathers
 * a page's limits, TextMoveArea narrows them for texts, and KeepWithinMoveLimits applies them to
 * an object according to its kind.
 */
#include "editor/MoveBounds.h"

#include "editor/EditKeys.h"
#include "model/page/ImageObj.h"
#include "model/page/CartItem.h"
#include "services/catalog/BookGeometry.h"

namespace ac {

MoveLimits MoveLimitsOf(int bookType, int coverType, int pageKind, int w, int h) {
  MoveLimits limits;
  limits.pageKind = pageKind;
  limits.editArea = EditAreaOf(pageKind, w, h);
  // Taken at scale 1 so that the bleed is in the same page pixels as the edit area.
  GetBleedRect(bookType, pageKind, coverType, 1.0f, &limits.bleed);
  return limits;
}

RECT TextMoveArea(const MoveLimits& limits) {
  // The inner edge of an inside cover's printed half is no outer edge: no bleed there.
  RECT safe = limits.editArea;
  if (limits.pageKind != PAGETYPE_INSIDE_FRONT) safe.left += limits.bleed.left;
  if (limits.pageKind != PAGETYPE_INSIDE_BACK) safe.right -= limits.bleed.right;
  safe.top += limits.bleed.top;
  safe.bottom -= limits.bleed.bottom;
  // With an edit area from 0 to 1000, a bleed of 10 on both sides and a band of 47, a text may
  // stand from 57 to 943.
  return RECT{safe.left + kSnapBand, safe.top + kSnapBand, safe.right - kSnapBand, safe.bottom - kSnapBand};
}

RECT KeepTextInMoveArea(RECT rc, float angle, const RECT& safe) {
  if (angle == 0.0f) return ShiftedInside(rc, safe);
  // Only the centre of a turned text is held, so its corners may reach past the area: a centre at
  // 20 with the left edge at 57 shifts the text by 37.
  const POINT c{rc.left + rc.Width() / 2, rc.top + rc.Height() / 2};
  int dx = 0, dy = 0;
  if (c.x > safe.right)
    dx = safe.right - c.x;
  else if (c.x < safe.left)
    dx = safe.left - c.x;
  if (c.y > safe.bottom)
    dy = safe.bottom - c.y;
  else if (c.y < safe.top)
    dy = safe.top - c.y;
  return ShiftedRect(rc, dx, dy);
}

bool KeepWithinMoveLimits(CObjControl& obj, const MoveLimits& limits) {
  if (obj.m_nObjKind == OBJKIND_TEXT) {
    const RECT kept = KeepTextInMoveArea(obj.m_rtText, obj.m_fAngle, TextMoveArea(limits));
    if (kept == obj.m_rtText) return false;
    obj.m_rtText = kept;
    return true;
  }
  auto* image = dynamic_cast<CImageObj*>(&obj);
  // A move by nothing still applies the limits; an object that is neither text nor image is left
  // alone and gives false.
  return image && image->MoveObject(0, 0, 0, limits.editArea, limits.bleed) != 0;
}

}  // namespace ac
