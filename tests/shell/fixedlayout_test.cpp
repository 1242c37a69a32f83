// The fixed-pane arithmetic of the main window's splitters.
#include "keepsake/shell/FixedLayout.h"

#include <gtest/gtest.h>

namespace {

// Checks the splitter arithmetic on plain numbers, without a window: one size per pane goes in,
// and position, size and visibility come out. A size of -1 shares what the fixed panes leave, and
// 0 hides the pane. For 20, 70, 0, -1 in 600 the last pane starts at 90 and gets 510.
struct Case {
  const char* name;
  std::vector<int> sizes;
  int extent;
  std::vector<int> pos, size;
  std::vector<bool> visible;
};

TEST(FixedLayout, Cases) {
  const Case cases[] = {
      {"rows 20, 70, 0, -1: the third hidden, the fourth takes the rest", {20, 70, 0, -1}, 600,
       {0, 20, 90, 90}, {20, 70, 0, 510}, {true, true, false, true}},
      {"columns 198, -1, 26: the middle gets all between", {198, -1, 26}, 1024, {0, 198, 998}, {198, 800, 26},
       {true, true, true}},
      {"two shared columns: half rounded down, then the rest", {-1, -1}, 101, {0, 50}, {50, 51}, {true, true}},
      {"collapsed side column", {0, -1, 198}, 1024, {0, 0, 826}, {0, 826, 198}, {false, true, true}},
      {"fixed sizes larger than the window: the shared pane is hidden", {600, -1, 600}, 1000, {0, 600, 600},
       {600, 0, 600}, {true, false, true}},
      {"all fixed", {20, 70, 106, 300}, 400, {0, 20, 90, 196}, {20, 70, 106, 300}, {true, true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto panes = ac::FixedPaneLayout(c.sizes, c.extent);
    // Stops the case on a wrong count, as the loop below indexes the expected vectors by the
    // result's size.
    ASSERT_EQ(panes.size(), c.sizes.size());
    for (size_t i = 0; i < panes.size(); ++i) {
      EXPECT_EQ(panes[i].pos, c.pos[i]) << i;
      EXPECT_EQ(panes[i].size, c.size[i]) << i;
      EXPECT_EQ(panes[i].visible, c.visible[i]) << i;
    }
  }
}

TEST(FixedLayout, Border) {
  // A border of 3 counts on both sides: the second pane starts at 3 + 10 = 13 and gets 100 - 6 -
  // 10 = 84.
  const auto panes = ac::FixedPaneLayout({10, -1}, 100, 3);
  EXPECT_EQ(panes[0].pos, 3);
  EXPECT_EQ(panes[1].pos, 13);
  EXPECT_EQ(panes[1].size, 84);
}

}  // namespace
