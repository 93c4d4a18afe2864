// The decode's slice at the end of a browser frame: what the frame's budget leaves after the
// frame's own work, so that the two together stay under the budget (a still screen's, a margin
// under the browser's long-task line; any other's, a display frame's share), and never nothing.
#include "host/web/slice_budget.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kMs = 0.001;

TEST(SliceBudget, TheSliceIsWhatTheFramesOwnWorkLeaves) {
  struct Case {
    const char* what;
    bool still;
    double frameSoFarMs;
    double sliceMs;
  };
  const Case cases[] = {
      {"the splash waiting for the atlas, a light frame", true, 1, 39},
      {"the same after a heavier frame", true, 25, 15},
      {"a moving screen's light frame", false, 1, 9},
      {"a moving screen's busy frame still decodes", false, 14, 2},
      {"a still frame that took longer than its budget", true, 60, 2},
      {"a clock that ran backwards counts as no work", true, -5, 40},
      {"a clock that jumped gives the least", true, INFINITY, 2},
      {"and so does no clock", false, NAN, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(slice_budget::sliceSeconds(c.still, c.frameSoFarMs * kMs), c.sliceMs * kMs, 1e-9);
  }
}

}  // namespace
