/*
 * Converts between scroll positions and thumb offsets through one shared scale, ThumbScale, whose
 * 0 stands for a bar that cannot scroll.
 */
#include "ui/skin/ScrollThumb.h"

#include <algorithm>
#include <cmath>

namespace ac::skin {

double ThumbScale(int length, int limit) {
  const int track = length - 2 * kArrowLength;
  if (track <= 0 || limit <= 0) return 0.0;
  return double(track) / double(limit);
}

int ClampThumb(int thumb, int length) {
  if (thumb + kThumbLength > length - kArrowLength) thumb = length - kArrowLength - kThumbLength;
  // Tested last so the start wins on a bar too short for the thumb: length 60 gives 7 above, then
  // 14 here.
  if (thumb < kArrowLength) thumb = kArrowLength;
  return thumb;
}

int ThumbPosition(int length, int limit, int position) {
  const double scale = ThumbScale(length, limit);
  const int clampedPos = std::clamp(position, 0, std::max(limit, 0));
  // scale * position <= track, so the product always fits an int
  return ClampThumb(int(scale * clampedPos) + kArrowLength, length);
}

int DragScrollDelta(int thumb, int length, int limit, int position) {
  const double scale = ThumbScale(length, limit);
  if (scale <= 0.0) return 0;
  const double wanted = (double(thumb) - kArrowLength) / scale;
  if (!std::isfinite(wanted)) return 0;
  // With length 128, limit 200 and position 30, thumb 64 means (64 - 14) / 0.5 = 100, so the delta
  // is 70.
  const int target = int(std::clamp(wanted, 0.0, double(limit)));
  return target - position;
}

}  // namespace ac::skin
