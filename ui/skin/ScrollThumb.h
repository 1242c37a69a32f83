#pragma once
// The arithmetic of a skinned scroll bar, apart from any window: where its
// thumb stands for a scroll position, and how far a dragged thumb scrolls.
//
// A bar is kBarThickness pixels thick, has an arrow of kArrowLength at each
// end and a thumb of kThumbLength; the track between the arrows is the bar's
// length - 2 * kArrowLength. Every division is guarded: a bar without a
// track or a list without a scroll range gives no thumb movement and no
// scrolling, never a division by zero or a conversion of an infinite value.
namespace ac::skin {

inline constexpr int kBarThickness = 13;
inline constexpr int kArrowLength = 14;
inline constexpr int kThumbLength = 39;
// The cursor holds the thumb at its middle while dragging.
inline constexpr int kThumbGrip = 19;

// Pixels of track per unit of scroll range; 0 when the track or the range is
// empty (or negative).
double ThumbScale(int length, int limit);

// The thumb's offset from the bar's start for a scroll position, kept
// between the arrows: from kArrowLength to length - kArrowLength - kThumbLength.
int ThumbPosition(int length, int limit, int position);
int ClampThumb(int thumb, int length);

// How far the list scrolls when the thumb is dragged to `thumb` (not yet
// clamped) while the list stands at `position`: the distance to the scroll
// position that the thumb stands for, kept inside 0 .. limit. 0 when the
// scale is 0.
int DragScrollDelta(int thumb, int length, int limit, int position);

}  // namespace ac::skin
