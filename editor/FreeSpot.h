#pragma once
// Where a new text or QR code goes on a page without covering what the
// customer put there before: the first free spot for a box in an area, and
// the boxes of a page's texts and QR codes that a new object keeps clear of.
#include "model/page/CartItem.h"
#include "platform/Rect.h"

#include <optional>
#include <vector>

namespace ac {

// The gap kept between a new object and the boxes it keeps clear of (page pixels).
inline constexpr int kFreeSpotGap = 20;

// The first spot for a box of w x h inside the area, from its top-left corner
// down, then column by column to the right, that overlaps none of the boxes
// (kept at least gap from them). None when no spot of the area is free.
std::optional<RECT> FreeSpot(const RECT& area, int w, int h, const std::vector<RECT>& boxes, int gap = kFreeSpotGap);

// The boxes of the page's texts (the spine title aside) and QR codes, but for
// the object skip (the one being placed); a turned text counts with the box
// its turned shape covers.
std::vector<RECT> PageTextAndCodeBoxes(const CCartItem& page, const CObjControl* skip = nullptr, bool codes = true);

}  // namespace ac
