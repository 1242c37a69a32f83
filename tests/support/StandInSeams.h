#pragma once
// Included by tests that look at the page layers alone: the page model then
// draws with plain stand-ins for the photo, text and metafile code (those have
// tests of their own).
#include "model/render/PendingSeams.h"

namespace ac::test {
inline const bool kStandInSeams = [] {
  SetSeams(DefaultSeams());
  return true;
}();
}  // namespace ac::test
