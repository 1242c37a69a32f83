// Page labels and drag permission of the thumbnail list.
#include "editor/ThumbList.h"

#include "editor/EditCommandIds.h"
#include "editor/EditorState.h"
#include "services/core/StringTable.h"

namespace ac {

// Starts from an empty label and fills only the parts the page kind calls for, so a part still
// empty on return has no text.
ThumbLabel ThumbLabelFor(int pageKind, int coverType, int item) {
  ThumbLabel label;
  switch (pageKind) {
    case PAGETYPE_FRONT_COVER:
      if (coverType == kCoverLeather) {
        label.centre = LoadFormatString(282);
      } else {
        label.left = LoadFormatString(180);
        label.right = QStringLiteral(" ") + LoadFormatString(179);
      }
      return label;
    case PAGETYPE_INSIDE_FRONT:
      // With any other cover type the label goes back empty.
      if (coverType == kCoverHard) label.centre = LoadFormatString(455);
      return label;
    case PAGETYPE_INSIDE_BACK:
      if (coverType == kCoverHard) label.centre = LoadFormatString(456);
      return label;
    default: {
      // With inside covers the first spread is item 2, else item 1.
      const int first = coverType == kCoverHard ? 2 * item - 3 : 2 * item - 1;
      // In a hard-cover book item 2 gives 2 * 2 - 3 = 1, so pages 1 and 2; in other books item 1
      // gives 2 * 1 - 1 = 1, the same pair.
      label.left = QString::number(first);
      label.right = QString::number(first + 1);
      label.centredInHalves = true;
      return label;
    }
  }
}

bool CanStartPageDrag(int item, int pageKind, int coverType) {
  // Item 0 of a leather-cover book gets past this test but must still be a spread to be dragged.
  if (item < 0 || (item == 0 && coverType != kCoverLeather)) return false;
  return pageKind == PAGETYPE_SPREAD;
}

bool IsThumbListCommand(int command) {
  switch (command) {
    case kCmdPageAdd:
    case kCmdPageDelete:
    case kCmdPageCopy:
    case kCmdPagePaste:
    case kCmdPaste:
    case kCmdUndo:
    case kCmdRedo: return true;
    default: return false;
  }
}

}  // namespace ac
