#pragma once
// One case of a table of readers given a pipe, a device or a file too large
// where their file should be: the reader refuses it (its check says so), at
// once, and within a small growth of memory. A reader that waits on the
// pipe (a PipeReleaser lets it go) or reads on fails by its time instead of
// hanging the run.
#include "tests/support/ResidentPeak.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>

namespace ac::test {

template <typename Refused>
void ExpectRefusedAtOnce(Refused&& refused) {
  const ResidentPeak peak;
  QElapsedTimer clock;
  clock.start();
  EXPECT_TRUE(refused());
  EXPECT_LT(clock.elapsed(), 4000) << "waited on the pipe or read the device or the file on";
  EXPECT_LT(peak.GrowthMb(), 64.0);
}

}  // namespace ac::test
