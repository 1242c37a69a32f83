#pragma once
// Where the editor window's page buttons stand for the current page, without
// widgets: beside the page (hidden where no page follows on that side), or,
// while the zoom navigator is up, side by side at the bottom centre of the
// window (disabled where no page follows). The tip under the page stands
// below its left corner. Also whether the dock's Page button may be used on
// the current page.
#include "editor/EditorState.h"
#include "platform/Rect.h"

#include <QRect>
#include <QSize>

#include <optional>

namespace ac {

struct PageButtonPlaces {
  bool navigator = false;  // the bottom-centre form
  QRect prev;
  QRect next;
  bool prevShown = false;
  bool nextShown = false;
  bool prevEnabled = false;
  bool nextEnabled = false;
  RECT pageGuide{};  // the tip under the page
};

// The tip under the page: shown until its close box (its right 30 pixels) is clicked.
struct PageGuide {
  bool shown = true;
  RECT rect{};
  bool HitsClose(POINT client) const;
};

// Nothing while the window, the page frame or the current page is empty.
std::optional<PageButtonPlaces> PlacePageButtons(const EditorState& editor, QSize client, bool navigator);

// The dock's Page button: not on end papers, nor on the cover of a leather book.
bool PageToolAllowed(const EditorState& editor);

}  // namespace ac
