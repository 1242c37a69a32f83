/*
 * Adds a half and truncates, so -1.6 becomes -1.
 */
#include "model/graphics/Rounding.h"

#include <cmath>

namespace ac {
int RoundHalfUp(double x) { return int(std::trunc(x + 0.5)); }
}  // namespace ac
