/*
 * Works out pane positions in one pass from first to last, so a pane's place depends on the panes
 * before it.
 */
#include "keepsake/shell/FixedLayout.h"

#include <algorithm>

namespace ac {

std::vector<PaneSpan> FixedPaneLayout(const std::vector<int>& sizes, int extent, int border) {
  std::vector<PaneSpan> out(sizes.size());
  int pos = border;
  for (size_t i = 0; i < sizes.size(); ++i) {
    int size = sizes[i];
    if (size == -1) {
      int fixedLater = 0;
      int sharedLater = 0;
      for (size_t j = i + 1; j < sizes.size(); ++j) {
        if (sizes[j] == -1) ++sharedLater;
        else if (sizes[j] > 0) fixedLater += sizes[j];
      }
      // Sizes 100, -1, -1 over 401: 301 / 2 gives 150, then 151, so the last shared pane takes the
      // remainder.
      size = std::max(0, (extent - border - pos - fixedLater) / (1 + sharedLater));
    }
    out[i].pos = pos;
    out[i].size = size;
    out[i].visible = size > 0;
    if (out[i].visible) pos += size;
  }
  return out;
}

}  // namespace ac
