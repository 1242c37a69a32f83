#pragma once
// The one rounding of scaled sizes: page objects scaled to another book size
// and the derived pictures of an order.

namespace ac {
// x + 0.5 cut toward zero.
int RoundHalfUp(double x);
}  // namespace ac
