#pragma once
// The fixed-pane layout of the main window's splitters: each pane has a
// fixed size, or -1 to share what the fixed panes leave, or 0 to be hidden.
#include <vector>

namespace ac {

struct PaneSpan {
  int pos = 0;          // offset along the splitter
  int size = 0;         // extent along the splitter
  bool visible = false; // a pane of size 0 or less is hidden
};

// The panes along one splitter of the given extent, first to last. A -1 pane
// gets the space from its start to the end (less the border) minus the fixed
// sizes of the later panes, divided by one plus the number of later -1 panes
// (never below 0); each visible pane starts where the previous visible pane
// ended (the first at border).
std::vector<PaneSpan> FixedPaneLayout(const std::vector<int>& sizes, int extent, int border = 0);

}  // namespace ac
