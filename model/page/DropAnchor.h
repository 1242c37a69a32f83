#pragma once
// How CImageObj::SetBitmap puts a new free picture (a stamp, a photo dropped
// beside the frames) at its drop point: the bits of its dropAnchor.

namespace ac {

inline constexpr int kDropCentreAcross = 1;  // centred on the point across
inline constexpr int kDropRightEdge = 2;     // its right edge on the point
inline constexpr int kDropCentreDown = 4;    // centred on the point down
inline constexpr int kDropBottomEdge = 8;    // its bottom edge on the point
// Kept at the point, moved only as far as the safe area needs, instead of
// starting again at the area's left or top edge as a cascade does.
inline constexpr int kDropKeepInside = 16;

}  // namespace ac
