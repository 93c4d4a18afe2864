// The three fitting bands and the layout flags they lead to.
#include <gtest/gtest.h>

#include <memory>

#include "app/core_utility.h"
#include "app/screen_resolution.h"
#include "app/session.h"
#include "engine/context.h"
#include "engine/director.h"
#include "engine/files.h"

namespace {

struct Band {
  int width, height;
  engine::ResolutionPolicy policy;
  float visibleWidth, visibleHeight;
  bool tablet, tall;
  float artworkScale;  // the praise page is decoded ahead at this scale
};

class ScreenResolutionTest : public ::testing::TestWithParam<Band> {};

}  // namespace

TEST_P(ScreenResolutionTest, PicksTheRuleAndFlagsForTheFrameShape) {
  const Band b = GetParam();
  Session session;
  engine::Context context;
  context.director().setView(
      std::make_unique<engine::View>("test", engine::Size{static_cast<float>(b.width), static_cast<float>(b.height)}));
  EXPECT_FALSE(CoreUtility::isTablet() || CoreUtility::isIphoneXRatio());  // a fresh session: not set yet
  ScreenResolution::getInstance()->setupScreenResolution();
  CoreUtility::updateScreenSize();

  EXPECT_EQ(context.director().getResolutionPolicy(), b.policy);
  EXPECT_NEAR(context.director().getVisibleSize().width, b.visibleWidth, 0.01);
  EXPECT_NEAR(context.director().getVisibleSize().height, b.visibleHeight, 0.01);
  EXPECT_EQ(CoreUtility::isTablet(), b.tablet);
  EXPECT_EQ(CoreUtility::isIphoneXRatio(), b.tall);
  EXPECT_FLOAT_EQ(context.director().getContentScaleFactor(), 2.0f);
  EXPECT_EQ(context.files().searchPaths(), (std::vector<std::string>{"img4x/", "9patch/", "fonts/"}));
  EXPECT_NEAR(ScreenResolution::getInstance()->artworkScaleOnScreen(), b.artworkScale, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    Ratios, ScreenResolutionTest,
    ::testing::Values(
        // 1.33: a tablet shows the whole 768 x 1024 area, its artwork at full size (2 x 1024 /
        // 1024 would be 1, never more).
        Band{1536, 2048, engine::ResolutionPolicy::SHOW_ALL, 768, 1024, true, false, 1.0f},
        // exactly 1.45 still counts as wide.
        Band{1000, 1450, engine::ResolutionPolicy::SHOW_ALL, 768, 1024, true, false, 1000.0f / 768 / 2},
        // 1.78: fixed height, the width follows the shape (1080 * 1136 / 1920 = 639).
        Band{1080, 1920, engine::ResolutionPolicy::FIXED_HEIGHT, 639, 1136, false, false, 1920.0f / 1136 / 2},
        // The desktop's default window: the artwork at 0.42 of its size.
        Band{540, 960, engine::ResolutionPolicy::FIXED_HEIGHT, 540.0f * 1136 / 960, 1136, false, false,
             960.0f / 1136 / 2},
        // exactly 2.0: fixed width.
        Band{1080, 2160, engine::ResolutionPolicy::FIXED_WIDTH, 640, 1280, false, true, 1080.0f / 640 / 2},
        // 2.17: fixed width, the height grows.
        Band{1080, 2340, engine::ResolutionPolicy::FIXED_WIDTH, 640, 1386.667f, false, true, 1080.0f / 640 / 2}));
