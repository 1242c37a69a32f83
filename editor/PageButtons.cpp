/*
 * Turns the page frame, zoom and cover type into window rectangles for the page buttons and the
 * tip, tests clicks on the tip's close box, and decides whether the page tool is allowed. The
 * results are plain values that keep no link to the editor, so they must be computed again once
 * the zoom, page or window size changes.
 */
#include "editor/PageButtons.h"

#include "editor/PagePainter.h"
#include "model/page/CartItem.h"

namespace ac {

namespace {
constexpr double kHardCoverMargin = 82.67716535433071;  // 7 mm at 300 dpi
}

std::optional<PageButtonPlaces> PlacePageButtons(const EditorState& e, QSize client, bool navigator) {
  const RECT& f = e.Frame();
  const CCartItem* page = e.EditCartItem();
  if (client.isEmpty() || IsRectEmpty(f) || !page) return std::nullopt;
  const float z = e.GetZoom();
  const int left = f.left, top = f.top;
  // Only the frame's corner is used as is; its size is scaled here. Left 100, width 1000 and zoom
  // 0.5 give right 600.
  const int right = left + int(f.Width() * z), bottom = top + int(f.Height() * z);
  const int coverType = e.CoverType();
  const int margin =
      (coverType == kCoverHard && page->m_PageType == PAGETYPE_FRONT_COVER) ? int(z * kHardCoverMargin + 0.5) : 0;
  const auto& pages = e.Pages();
  const bool first = !pages.empty() && pages.front().get() == page;
  // Without a hard cover, a null last page counts as being on the last page, so next is hidden or
  // disabled.
  const bool last = coverType == kCoverHard ? (!pages.empty() && pages.back().get() == page)
                                            : (!e.GetLastPage() || e.GetLastPage() == page);
  PageButtonPlaces places;
  places.navigator = navigator;
  places.pageGuide = RECT{left, bottom, left + 326, bottom + 41};
  if (navigator) {
    // The buttons stand in the label tabs: longer labels widen the tabs outwards.
    const int grow = PagePainter::NavigatorTabWidth(e, page) - PagePainter::kNavigatorTab;
    const int centre = client.width() / 2, y = client.height() - 34;
    places.prev = QRect(centre - 129 - grow, y, 19, 19);
    places.next = QRect(centre + 10 + grow, y, 19, 19);
    places.prevShown = places.nextShown = true;
    places.prevEnabled = !first;
    places.nextEnabled = !last;
  } else {
    const int y = top + ((bottom - top) - 19) / 2;
    // Both side buttons keep a 10 pixel gap: this one ends at left - margin - 10.
    places.prev = QRect(left - margin - 33, y, 23, 38);
    places.next = QRect(right + margin + 10, y, 23, 38);
    places.prevShown = !first;
    places.nextShown = !last;
    places.prevEnabled = places.nextEnabled = true;
  }
  return places;
}

bool PageGuide::HitsClose(POINT client) const {
  if (!shown || IsRectEmpty(rect)) return false;
  // PtInRect leaves out the right and bottom edges: with right at 426, x from 396 to 425 hits.
  return PtInRect(RECT{rect.right - 30, rect.top, rect.right, rect.bottom}, client);
}

bool PageToolAllowed(const EditorState& e) {
  const CCartItem* page = e.EditCartItem();
  // With no current page both flags are false, so the tool is allowed.
  const bool endPaper = page && (page->m_PageType == PAGETYPE_INSIDE_FRONT || page->m_PageType == PAGETYPE_INSIDE_BACK);
  const bool leather = page && page->m_PageType == PAGETYPE_FRONT_COVER && e.CoverType() == kCoverLeather;
  return !endPaper && !leather;
}

}  // namespace ac
