// The praise page is shipped at the sizes the game's frames show it, so none of them shrinks it
// as it loads: the copy a frame loads is, pixel for pixel, the shrink of the page it used to make.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "app/screen_resolution.h"
#include "app/session.h"
#include "engine/context.h"
#include "engine/detail/asset_loads.h"
#include "engine/detail/skeleton_atlas.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/sdl/sdl_backend.h"
#include "scenes/asset_names.h"
#include "scenes/clear_effects.h"

namespace {

struct Frame {
  int width, height;
  bool shownWhole;  // the page at its own size: no copy
};

class PraisePageTest : public ::testing::TestWithParam<Frame> {};

TEST_P(PraisePageTest, TheFrameLoadsTheCopyItsOwnShrinkWouldHaveMade) {
  const Frame f = GetParam();
  Session session;
  engine::Context context;
  const engine::Size frame{static_cast<float>(f.width), static_cast<float>(f.height)};
  context.director().setView(std::make_unique<engine::View>("test", frame));
  context.files().setAssetsRoot(NINEFOLD_TEST_ASSETS);
  ScreenResolution::getInstance()->setupScreenResolution();
  const float scale = clear_effects::praisePageScale();

  const std::optional<engine::SkeletonAtlas> atlas = engine::loadSkeletonAtlas(asset_names::kEffectAtlas);
  ASSERT_TRUE(atlas && atlas->pages.size() == 1u);
  const engine::AtlasPage& page = atlas->pages[0];
  const engine::SmallerPage* copy = engine::smallestPageFor(page, scale);
  if (f.shownWhole) {
    EXPECT_FLOAT_EQ(scale, 1.0f);
    EXPECT_EQ(copy, nullptr);
    return;
  }
  ASSERT_NE(copy, nullptr) << "no copy for scale " << scale;
  EXPECT_EQ(copy->width, static_cast<int>(std::ceil(page.width * scale)));
  EXPECT_EQ(copy->height, static_cast<int>(std::ceil(page.height * scale)));

  engine::BackendOptions options;
  options.frameSize = frame;
  std::string error;
  auto backend = engine::SdlBackend::create(options, &error);
  ASSERT_TRUE(backend) << error;
  const std::string folder =
      std::filesystem::path(context.files().fullPathForFilename(asset_names::kEffectAtlas)).parent_path().string();
  const std::optional<engine::ImageData> shipped = backend->decodeFile(folder + "/" + copy->fileName);
  const std::optional<engine::ImageData> shrunk = backend->decodeFileAtScale(folder + "/" + page.fileName, scale);
  ASSERT_TRUE(shipped && shrunk);
  EXPECT_EQ(shipped->width, shrunk->width);
  EXPECT_EQ(shipped->height, shrunk->height);
  EXPECT_TRUE(shipped->rgba == shrunk->rgba) << "the copy's pixels differ from the page shrunk at run time";
}

INSTANTIATE_TEST_SUITE_P(Devices, PraisePageTest,
                         ::testing::Values(Frame{540, 960, false}, Frame{1080, 1920, false}, Frame{1080, 2340, false},
                                           Frame{1536, 2048, true}));

// A browser's frame can be any size: whatever the scale from a half up, the copy it loads (and
// fetches) is at most an eighth of the page wider than the page shown.
TEST(PraisePage, AnyFrameFromHalfTheArtworkUpLoadsACopyAtMostAnEighthWider) {
  Session session;
  engine::Context context;
  context.files().setAssetsRoot(NINEFOLD_TEST_ASSETS);
  context.files().setSearchPaths({"img4x"});
  const std::optional<engine::SkeletonAtlas> atlas = engine::loadSkeletonAtlas(asset_names::kEffectAtlas);
  ASSERT_TRUE(atlas && atlas->pages.size() == 1u);
  const engine::AtlasPage& page = atlas->pages[0];
  for (float scale = 0.5f; scale <= 1.0f; scale += 0.0025f) {
    SCOPED_TRACE(scale);
    const engine::SmallerPage* copy = engine::smallestPageFor(page, scale);
    const int loaded = copy ? copy->width : page.width;
    EXPECT_LE(loaded - std::ceil(page.width * scale), std::ceil(page.width / 8.0));
  }
}

// Any other frame loads the smallest page that holds the page at its scale, never a shrink.
TEST(PraisePage, OtherFramesLoadTheSmallestPageThatHoldsIt) {
  engine::AtlasPage page;
  page.width = 2316;
  page.height = 2288;
  page.smaller = {{"effect-979.png", 979, 967}, {"effect-1958.png", 1958, 1934}, {"effect-1955.png", 1955, 1931}};
  const auto chosen = [&](float scale) {
    const engine::SmallerPage* p = engine::smallestPageFor(page, scale);
    return p ? p->fileName : page.fileName;
  };
  page.fileName = "effect.png";
  EXPECT_EQ(chosen(0.2f), "effect-979.png");
  EXPECT_EQ(chosen(0.4225f), "effect-979.png");  // 978.5 pixels wide: the copy of 979 holds it
  EXPECT_EQ(chosen(0.43f), "effect-1955.png");
  EXPECT_EQ(chosen(0.6f), "effect-1955.png");
  EXPECT_EQ(chosen(0.845f), "effect-1958.png");
  EXPECT_EQ(chosen(0.9f), "effect.png");
  EXPECT_EQ(chosen(1.0f), "effect.png");
}

}  // namespace
