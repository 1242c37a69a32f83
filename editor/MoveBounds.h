#pragma once
// The limits the editor's own move keeps an object to on a page: how far the
// mouse drag lets each kind of object go. A photo frame or clip art keeps its
// centre inside the page's edit area, a QR code stays kSnapBand inside the
// edit area less the bleed margins (CImageObj::MoveObject); a text stays in
// the text move's area, the edit area less the bleed of the page's outer
// edges, kSnapBand in: an upright text's rectangle whole, a turned text's
// centre. The mouse's moves and every road that lays an object on a page (a
// drop on another page, a paste, a change of book) keep to these limits; a
// paste measures by them where it would stand past the page and starts
// again from the page's top or left there (LandPasted, ObjectLanding.h).
#include "platform/Rect.h"

class CObjControl;

namespace ac {

// A page's limits: its kind, edit area and bleed margins at zoom 1.
struct MoveLimits {
  int pageKind = 0;
  RECT editArea{};
  RECT bleed{};
};

// The limits on a page of a kind of w x h page pixels in a book of the
// types (the application's bleed tables, as the mouse takes them).
MoveLimits MoveLimitsOf(int bookType, int coverType, int pageKind, int w, int h);

// The area a text's move keeps it in.
RECT TextMoveArea(const MoveLimits& limits);
// A text rectangle brought into the text move's area: an upright one shifted
// back inside (its left edge before its right, its top before its bottom), a
// turned one moved, its size kept, until its centre is on the area.
RECT KeepTextInMoveArea(RECT rc, float angle, const RECT& area);

// The object brought within the limits as the move brings it (a move by
// nothing): a photo frame, clip art or QR code by CImageObj::MoveObject, a
// text by KeepTextInMoveArea. True when it had to move.
bool KeepWithinMoveLimits(CObjControl& obj, const MoveLimits& limits);

}  // namespace ac
