#pragma once
// What the page thumbnail list shows and allows, without widgets: the page
// labels under each thumbnail per cover type, and which items may be dragged.
#include <QString>

namespace ac {

// The labels under a thumbnail: a centred one, or a left and a right one
// (the left one stands right-aligned in the left half, the right one
// left-aligned in the right half; a spread's page numbers stand centred under
// their halves, so that "11" and "12" never run together as "1112").
struct ThumbLabel {
  QString centre;
  QString left;
  QString right;
  bool centredInHalves = false;
};

// The labels of item for a page of pageKind in a book of coverType.
ThumbLabel ThumbLabelFor(int pageKind, int coverType, int item);

// Whether a drag may start on the item: spreads only, never item 0 unless
// the cover type is 1.
bool CanStartPageDrag(int item, int pageKind, int coverType);

// Whether an accelerator's command acts while the thumbnail list has the
// keyboard: page add, delete, copy and paste, paste, undo and redo (the
// others do nothing there).
bool IsThumbListCommand(int command);

}  // namespace ac
