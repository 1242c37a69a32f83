#pragma once
// Where an object brought to a page stands.
//
// Dropped on a page's thumbnail (a move or a Ctrl copy onto a page of
// another kind or size of the open book): the object keeps its
// coordinates -- its rectangles, frame, crop and shape exactly -- when at
// those coordinates it stands whole on the page and within the limits the
// editor's own move keeps there (MoveBounds.h); a text's page is the area it
// prints uncut in, its move's area, where its turned box stands whole. Only
// an object that would stand past the page is brought inside: moved just inside, whole and at its
// size (made smaller in proportion, about its centre, only when it is larger
// than the page; a text laid by LayText, its letters' size kept), and then
// held within the move's limits, where the customer can reach it with the
// mouse and where it prints as the editor allows. A change of book lays its
// pages by its own scaling rule (ResizeAllPages) and holds what it lays
// within the same limits.
//
// Pasted (Ctrl+V, on any page: its own, one of its kind, the cover and a
// spread): the object goes to the page's paste position -- a step from its
// own corner -- and is held within the move's limits. Where there the
// limits would pull it back from the page's right or bottom (it would stand
// past where the move lets it: a photo frame or clip art with its centre
// past the page, a QR code inside the band, a text's box, turned as it is
// drawn, past its move's area), it starts again along that edge at the wrap
// place the paste gives (the bleed margin and an inset), held within the
// limits there too. So each paste stands where the mouse could put it and
// one step on from the paste before it, whatever the zoom. Only a picture
// larger than the page is made smaller first, as the drop does; a turned
// text is fitted to its words first, a text larger than its page's area is
// laid by LayText.
#include "model/page/EditorView.h"
#include "platform/Rect.h"

class CCartItem;
class CObjControl;

namespace ac {

class IResizeHost;

// How the object came to stand on its page.
enum class Landing {
  Kept,    // at its coordinates, untouched
  Moved,   // moved inside, at its size
  Shrunk,  // larger than the page: made smaller in proportion and moved inside
};

// The object (on page, of w x h page pixels, of the book's types) laid by the
// rule above; a text's fit asks host (FitText).
Landing LandObject(CCartItem& page, CObjControl& obj, int w, int h, const BookSettings& book, IResizeHost& host);

// A photo frame, clip art or QR code (turned as the page draws it) larger
// than the area made smaller in proportion about its centre, its picture
// with it (the crop kept). True when it was.
bool ShrinkIntoArea(CObjControl& obj, const RECT& area);

// Where a paste put the object: its own corner (once made to fit the page),
// the corner it landed at, and whether it was made smaller.
struct PastedPlace {
  POINT corner{};
  POINT landed{};
  bool shrunk = false;
};
// The pasted object (on page, of w x h page pixels, of the book's types)
// laid by the paste's rule above: its corner step from where it stands,
// wrap the place along an edge it would stand past.
PastedPlace LandPasted(CCartItem& page, CObjControl& obj, POINT step, POINT wrap, int w, int h,
                       const BookSettings& book, IResizeHost& host);

}  // namespace ac
