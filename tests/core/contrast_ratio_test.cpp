#include "core/contrast_ratio.h"

#include <gtest/gtest.h>

namespace {

// Figures the guidelines' own examples and any checker give for these pairs.
TEST(ContrastRatio, KnownPairs) {
  struct Case {
    core::Rgb a, b;
    double ratio;
  };
  const Case cases[] = {
      {{0, 0, 0}, {255, 255, 255}, 21.0},       {{255, 255, 255}, {255, 255, 255}, 1.0},
      {{119, 119, 119}, {255, 255, 255}, 4.48},  // #777 on white, just short of 4.5
      {{255, 0, 0}, {0, 0, 0}, 5.25},           {{0, 0, 255}, {255, 255, 255}, 8.59},
      {{253, 187, 49}, {225, 225, 225}, 1.30},  // the yellow block on the day's edge zone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ratio);
    EXPECT_NEAR(core::contrastRatio(c.a, c.b), c.ratio, 0.005);
    EXPECT_NEAR(core::contrastRatio(c.b, c.a), c.ratio, 0.005);
  }
  // The low end of the sRGB curve is linear: channel 10 is 10 / 255 / 12.92 of white.
  EXPECT_NEAR(core::relativeLuminance({10, 10, 10}), 10 / 255.0 / 12.92, 1e-9);
}

}  // namespace
