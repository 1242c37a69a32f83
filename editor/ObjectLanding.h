#pragma once
// Where an object brought to a page of another kind or size of the open book
// stands: dropped on that page's thumbnail (a move or a Ctrl copy) or pasted
// there (the cover and a spread). The one rule: the object keeps its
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
#include "model/page/EditorView.h"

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

}  // namespace ac
