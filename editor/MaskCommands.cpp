/*
 * Forces outline values into the ranges the constants and style numbers allow.
 */
#include "editor/MaskCommands.h"

#include <algorithm>
#include <cmath>

namespace ac {

namespace {

float Clamped(float value, float fallback) {
  // Must precede the clamp, which would hand NaN back unchanged; 450 becomes 300, infinity the
  // fallback.
  if (!std::isfinite(value)) return fallback;
  return std::clamp(value, kMinOutlineValue, kMaxOutlineValue);
}

}  // namespace

OutlineValues ClampOutline(OutlineValues values) {
  values.lineDepth = Clamped(values.lineDepth, 10.0f);
  values.linePadding = Clamped(values.linePadding, 20.0f);
  values.lineStyle = std::clamp(values.lineStyle, 0, 2);
  values.linePos = values.linePos ? 1 : 0;
  return values;
}

}  // namespace ac
