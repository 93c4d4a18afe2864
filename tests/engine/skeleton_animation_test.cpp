#include "engine/skeleton_animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include <unistd.h>

#include "engine/detail/skeleton_atlas.h"
#include "engine/detail/skeleton_data.h"
#include "engine/detail/skeleton_pose.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/texture_cache.h"
#include "engine_fixture.h"
#include "parser_fixtures.h"

namespace {

namespace fs = std::filesystem;
using engine::SkeletonAnimation;
using engine::Vec2;

// Textures that only know their size, decoded from files that only need to exist.
class SizedTexture final : public engine::Texture {
 public:
  SizedTexture(int w, int h) : Texture(w, h) {}
};

class SizeOnlyBackend final : public engine::TextureBackend {
 public:
  std::optional<engine::ImageData> decodeFile(const std::string& path) const override {
    const auto it = sizes.find(fs::path(path).filename().string());
    if (it == sizes.end() || !fs::exists(path)) return std::nullopt;
    engine::ImageData image;
    image.width = it->second.first;
    image.height = it->second.second;
    return image;
  }
  std::shared_ptr<engine::Texture> createTexture(const engine::ImageData& image) override {
    return std::make_shared<SizedTexture>(image.width, image.height);
  }
  bool updateTexture(engine::Texture&, int, int, const engine::ImageData&) override { return false; }
  // The size a shrinking decode gives (there are no pixels to shrink here).
  std::optional<engine::ImageData> decodeFileAtScale(const std::string& path, float scale) const override {
    std::optional<engine::ImageData> image = decodeFile(path);
    if (image && scale < 1) {
      image->width = static_cast<int>(std::ceil(image->width * scale));
      image->height = static_cast<int>(std::ceil(image->height * scale));
    }
    return image;
  }
  std::map<std::string, std::pair<int, int>> sizes{{"effect.png", {128, 64}}, {"extra.png", {8, 8}}};
};

class SkeletonAnimationTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::setLogEnabled(false);
    dir_ = fs::temp_directory_path() / ("nf-skeleton-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_ / "img");
    write("img/fixture.atlas", fixtures::kAtlasOld);
    write("img/fixture.json", fixtures::kSkeleton38);
    write("img/effect.png", "png");
    write("img/extra.png", "png");
    context_->files().setAssetsRoot(dir_.string());
    context_->files().setSearchPaths({"img"});
    context_->textures().setBackend(&backend_);
  }
  void TearDown() override {
    EngineTest::TearDown();
    engine::setLogEnabled(true);
    fs::remove_all(dir_);
  }

  void write(const std::string& name, std::string_view text) { std::ofstream(dir_ / name, std::ios::binary) << text; }

  // A node of the fixture, placed at (200, 300), scaled 0.75, on the scene.
  SkeletonAnimation* addFixture() {
    auto node = SkeletonAnimation::createWithJsonFile("fixture.json", "fixture.atlas", 1.0f);
    node->setPosition(200, 300);
    node->setScale(0.75f);
    return scene()->addChild(std::move(node), 100);
  }

  engine::RenderQueue render() {
    engine::RenderQueue queue;
    director().render(queue);
    return queue;
  }

  fs::path dir_;
  SizeOnlyBackend backend_;
};

// The fixture's corners in skeleton space (see skeleton_pose_test.cpp for the working), here
// at t = 0.25: bottom-left (89, 8.9375), top-right (69, 138.3125), alpha 0.25.
constexpr Vec2 kBottomLeftAtQuarter{89, 8.9375f};
constexpr Vec2 kTopRightAtQuarter{69, 138.3125f};

void expectNear(Vec2 got, Vec2 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 2e-3) << what;
  EXPECT_NEAR(got.y, want.y, 2e-3) << what;
}

TEST_F(SkeletonAnimationTest, PlaysThePoseThroughTheNodeTransformIntoTheFrame) {
  SkeletonAnimation* node = addFixture();
  ASSERT_FALSE(node->isEmpty());
  ASSERT_TRUE(node->setAnimation(0, "pop", false));
  step(5, 0.05f);
  EXPECT_NEAR(node->getAnimationTime(), 0.25f, 1e-5);

  ASSERT_EQ(node->getRegionQuads().size(), 1u);
  const auto& quad = node->getRegionQuads()[0];
  const engine::AffineTransform toWorld = node->getNodeToWorldTransform();
  const Vec2 place{200, 300};
  expectNear(toWorld.apply(quad.corners[0]), place + kBottomLeftAtQuarter * 0.75f, "bottom-left");
  expectNear(toWorld.apply(quad.corners[2]), place + kTopRightAtQuarter * 0.75f, "top-right");

  // What reaches the renderer: the same corners in frame pixels, the page texture, the alpha.
  const engine::RenderQueue queue = render();
  ASSERT_EQ(queue.batches().size(), 1u);
  ASSERT_EQ(queue.vertices().size(), 4u);
  EXPECT_EQ(queue.batches()[0].texture, context_->textures().getTextureForKey((dir_ / "img" / "effect.png").string()));
  const engine::AffineTransform toFrame = director().designToFrameTransform();
  const auto& v = queue.vertices();
  expectNear({v[0].x, v[0].y}, toFrame.apply(place + kBottomLeftAtQuarter * 0.75f), "frame bottom-left");
  expectNear({v[2].x, v[2].y}, toFrame.apply(place + kTopRightAtQuarter * 0.75f), "frame top-right");
  EXPECT_EQ(v[0].color.a, 64);  // 0.25 of 255
  EXPECT_FLOAT_EQ(v[0].u, 2.0f / 128);
  EXPECT_FLOAT_EQ(v[0].v, 22.0f / 64);
}

TEST_F(SkeletonAnimationTest, SlotColourTimesNodeColourAndOpacity) {
  SkeletonAnimation* node = addFixture();
  node->setAnimation(0, "pop", false);
  node->setColor({255, 128, 0});
  node->setOpacity(128);
  step(5, 0.05f);
  const engine::RenderQueue queue = render();
  ASSERT_EQ(queue.vertices().size(), 4u);
  for (const auto& v : queue.vertices()) {
    EXPECT_EQ(v.color, (engine::Color4B{255, 128, 0, 32}));  // alpha 0.25 × 128
  }
}

TEST_F(SkeletonAnimationTest, PlayedOnceItReportsTheEndOnceAndHoldsTheLastPose) {
  SkeletonAnimation* node = addFixture();
  std::vector<std::string> completed;
  node->setCompleteListener([&](const std::string& name) { completed.push_back(name); });
  node->setAnimation(0, "pop", false);
  step(19, 0.05f);  // 0.95 s
  EXPECT_TRUE(completed.empty());
  step(1, 0.05f);
  EXPECT_EQ(completed, std::vector<std::string>{"pop"});
  step(40, 0.05f);
  EXPECT_EQ(completed.size(), 1u);
  EXPECT_EQ(node->getCurrentAnimationName(), "pop");
  EXPECT_FLOAT_EQ(node->getAnimationTime(), 1.0f);
  const engine::BonePose& word = node->getPose().bones[1];
  EXPECT_FLOAT_EQ(word.x, 90);
  EXPECT_FLOAT_EQ(word.rotation, 90);
  EXPECT_FLOAT_EQ(word.scaleX, 3);
  EXPECT_FLOAT_EQ(node->getPose().slots[0].color.a, 1);
}

TEST_F(SkeletonAnimationTest, LoopingReportsEveryRoundAndStartsOver) {
  SkeletonAnimation* node = addFixture();
  int rounds = 0;
  node->setCompleteListener([&](const std::string&) { ++rounds; });
  node->setAnimation(0, "pop", true);
  step(45, 0.05f);  // 2.25 s
  EXPECT_EQ(rounds, 2);
  EXPECT_NEAR(node->getAnimationTime(), 0.25f, 1e-4);
  ASSERT_EQ(node->getRegionQuads().size(), 1u);
  expectNear(node->getRegionQuads()[0].corners[0], kBottomLeftAtQuarter, "bottom-left");
}

TEST_F(SkeletonAnimationTest, PausedNodesDoNotAdvance) {
  SkeletonAnimation* node = addFixture();
  node->setAnimation(0, "pop", false);
  step(2, 0.05f);
  node->pause();
  step(10, 0.05f);
  EXPECT_NEAR(node->getAnimationTime(), 0.1f, 1e-5);
}

TEST_F(SkeletonAnimationTest, AListenerMayStartAnotherRoundOrRemoveTheNode) {
  SkeletonAnimation* node = addFixture();
  int ends = 0;
  node->setCompleteListener([&](const std::string& name) {
    if (++ends == 1) {
      node->setAnimation(0, name, false);  // once more from the start
    } else {
      node->removeFromParent();
    }
  });
  node->setAnimation(0, "pop", false);
  step(20, 0.05f);
  EXPECT_EQ(ends, 1);
  EXPECT_NEAR(node->getAnimationTime(), 0, 1e-6);
  step(20, 0.05f);
  EXPECT_EQ(ends, 2);
  EXPECT_EQ(scene()->getChildrenCount(), 0u);
  step(2, 0.05f);
}

TEST_F(SkeletonAnimationTest, UnknownAnimationsAndTracksShowNothing) {
  SkeletonAnimation* node = addFixture();
  EXPECT_FALSE(node->setAnimation(1, "pop", false));
  EXPECT_TRUE(node->hasAnimation("pop"));
  EXPECT_FALSE(node->hasAnimation("wow_light"));
  EXPECT_FALSE(node->setAnimation(0, "wow_light", false));
  EXPECT_EQ(node->getCurrentAnimationName(), "");
  step(5, 0.05f);
  EXPECT_TRUE(node->getRegionQuads().empty());
  EXPECT_TRUE(render().vertices().empty());
  // A known name brings it back.
  EXPECT_TRUE(node->setAnimation(0, "pop", false));
  EXPECT_EQ(node->getRegionQuads().size(), 1u);
}

TEST_F(SkeletonAnimationTest, UnreadableFilesGiveAnEmptyNode) {
  write("img/broken.json", std::string(fixtures::kSkeleton38.substr(0, 300)));
  const struct {
    const char* json;
    const char* atlas;
  } cases[] = {{"broken.json", "fixture.atlas"},
               {"missing.json", "fixture.atlas"},
               {"fixture.json", "missing.atlas"},
               {"fixture.json", "fixture.json"}};
  for (const auto& c : cases) {
    auto node = SkeletonAnimation::createWithJsonFile(c.json, c.atlas);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->isEmpty()) << c.json << " " << c.atlas;
    SkeletonAnimation* added = scene()->addChild(std::move(node));
    EXPECT_FALSE(added->setAnimation(0, "pop", false));
    step(3, 0.05f);
    EXPECT_TRUE(render().vertices().empty());
    added->removeFromParent();
  }
}

TEST_F(SkeletonAnimationTest, AMissingPageImageLeavesOnlyItsRegionsOut) {
  fs::remove(dir_ / "img" / "effect.png");
  SkeletonAnimation* node = addFixture();
  ASSERT_FALSE(node->isEmpty());
  node->setAnimation(0, "pop", false);
  step(5, 0.05f);
  EXPECT_EQ(node->getRegionQuads().size(), 1u);  // posed all the same
  EXPECT_TRUE(render().vertices().empty());
}

}  // namespace

TEST_F(SkeletonAnimationTest, NodesOfTheSameTextShareItsDataButPlayOnTheirOwn) {
  SkeletonAnimation* first = addFixture();
  SkeletonAnimation* second = addFixture();
  EXPECT_EQ(first->getSkeletonData(), second->getSkeletonData());
  first->setAnimation(0, "pop", false);
  step(5, 0.05f);
  second->setAnimation(0, "pop", false);
  step(1, 0.05f);
  EXPECT_NEAR(first->getAnimationTime(), 0.3f, 1e-5);
  EXPECT_NEAR(second->getAnimationTime(), 0.05f, 1e-5);

  // Another scale, or a file that changed, is read afresh.
  auto scaled = SkeletonAnimation::createWithJsonFile("fixture.json", "fixture.atlas", 0.5f);
  EXPECT_NE(scaled->getSkeletonData(), first->getSkeletonData());
  EXPECT_FLOAT_EQ(scaled->getSkeletonData()->bones[0].x, 50);
  std::string changed(fixtures::kSkeleton38);
  changed.replace(changed.find("\"x\": 100"), 8, "\"x\": 7");
  write("img/fixture.json", changed);
  auto fresh = SkeletonAnimation::createWithJsonFile("fixture.json", "fixture.atlas");
  EXPECT_FLOAT_EQ(fresh->getSkeletonData()->bones[0].x, 7);
  EXPECT_FLOAT_EQ(first->getSkeletonData()->bones[0].x, 100);
}

// A page decoded ahead is shrunk only when the atlas states its size: regions are placed in
// fractions of that size, so a shrunk page draws the same. A page without one is measured by its
// image, and shrinking it would move every region on it.
// A kept skeleton outlives every node made from it: the next node takes it as it is, unparsed.
TEST_F(SkeletonAnimationTest, AKeptSkeletonOutlivesItsNodes) {
  std::weak_ptr<const engine::SkeletonData> kept = SkeletonAnimation::keepSkeleton("fixture.json", 0.375f);
  ASSERT_FALSE(kept.expired());
  scene()->addChild(SkeletonAnimation::createWithJsonFile("fixture.json", "fixture.atlas", 0.375f))->removeFromParent();
  step(1);
  ASSERT_FALSE(kept.expired()) << "the skeleton went with its last node";
  auto again = SkeletonAnimation::createWithJsonFile("fixture.json", "fixture.atlas", 0.375f);
  EXPECT_EQ(again->getSkeletonData(), kept.lock().get());
  EXPECT_EQ(SkeletonAnimation::keepSkeleton("missing.json"), nullptr);
}

TEST_F(SkeletonAnimationTest, PagesDecodedAheadShrinkOnlyWhenTheAtlasStatesTheirSize) {
  std::string atlas(fixtures::kAtlasOld);
  const std::string extraSize = "size: 8,8\n";
  atlas.erase(atlas.find(extraSize), extraSize.size());
  write("img/unsized.atlas", atlas);
  SkeletonAnimation::preloadPages("unsized.atlas", 0.5f);
  engine::Texture* sized = context_->textures().addImage((dir_ / "img" / "effect.png").string());
  engine::Texture* unsized = context_->textures().addImage((dir_ / "img" / "extra.png").string());
  ASSERT_NE(sized, nullptr);
  ASSERT_NE(unsized, nullptr);
  EXPECT_EQ(sized->pixelsWide(), 64);
  EXPECT_EQ(sized->pixelsHigh(), 32);
  EXPECT_EQ(unsized->pixelsWide(), 8) << "a page that states no size was shrunk";
  EXPECT_EQ(unsized->pixelsHigh(), 8);
}

// A smaller copy the atlas names but the build left out, with the page there, gives way to the
// page itself, shrunk as it decodes.
TEST_F(SkeletonAnimationTest, ACopyLeftOutOfTheBuildFallsBackToThePageShrunk) {
  std::string atlas(fixtures::kAtlasOld);
  const std::string size = "size: 128,64\n";
  atlas.insert(atlas.find(size) + size.size(), "smaller: effect-64.png, 64, 32\n");
  write("img/copies.atlas", atlas);
  SkeletonAnimation::preloadPages("copies.atlas", 0.5f);
  engine::Texture* page = context_->textures().addImage((dir_ / "img" / "effect.png").string());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->pixelsWide(), 64);
  EXPECT_EQ(page->pixelsHigh(), 32);
}

// A build that holds only some of a page's files (the browser fetches the one its frame needs)
// loads the best one it has, whole; with none of them there it queues nothing, and a file that
// comes later is loaded by the next preload.
TEST_F(SkeletonAnimationTest, APageLoadsTheBestOfItsFilesThere) {
  std::string atlas(fixtures::kAtlasOld);
  const std::string size = "size: 128,64\n";
  atlas.insert(atlas.find(size) + size.size(),
               "smaller: effect-32.png, 32, 16\nsmaller: effect-64.png, 64, 32\nsmaller: effect-96.png, 96, 48\n");
  write("img/copies.atlas", atlas);
  backend_.sizes.insert({{"effect-32.png", {32, 16}}, {"effect-64.png", {64, 32}}, {"effect-96.png", {96, 48}}});
  const std::string page = (dir_ / "img" / "effect.png").string();
  const struct {
    std::vector<std::string> there;
    int width;  // of the texture loaded at scale 0.5; 0: none
  } cases[] = {
      {{"effect.png", "effect-32.png", "effect-64.png", "effect-96.png"}, 64},
      {{"effect.png", "effect-32.png", "effect-96.png"}, 96},
      {{"effect.png", "effect-32.png"}, 64},  // the page, shrunk as it decodes
      {{"effect-32.png"}, 32},
      {{}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    for (const char* name : {"effect.png", "effect-32.png", "effect-64.png", "effect-96.png"})
      fs::remove(dir_ / "img" / name);
    for (const std::string& name : c.there) write("img/" + name, "png");
    context_->textures().pollAsyncLoads();  // the last case's decode is done with
    context_->textures().removeAllTextures();
    SkeletonAnimation::preloadPages("copies.atlas", 0.5f);
    engine::Texture* texture = context_->textures().addImage(page);
    EXPECT_EQ(texture ? texture->pixelsWide() : 0, c.width);
  }
  // Nothing was there: the copy that comes is loaded by the next preload.
  write("img/effect-96.png", "png");
  SkeletonAnimation::preloadPages("copies.atlas", 0.5f);
  engine::Texture* late = context_->textures().addImage(page);
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->pixelsWide(), 96);
}

// The praise effect the asset generator writes must play every word with this runtime.
TEST_F(SkeletonAnimationTest, TheShippedPraiseEffectPlaysEveryWord) {
  context_->files().setAssetsRoot(NINEFOLD_TEST_ASSETS);
  context_->files().setSearchPaths({"img4x"});
  backend_.sizes = {{"effect.png", {2316, 2288}}};
  engine::setLogEnabled(true);  // a complaint about the shipped files should be seen
  for (const char* word : {"wow", "cool", "great", "nice", "lovely"}) {
    for (const char* theme : {"_light", "_night"}) {
      const std::string name = std::string(word) + theme;
      auto created = SkeletonAnimation::createWithJsonFile("effect.json", "effect.atlas", 1.0f);
      ASSERT_FALSE(created->isEmpty());
      SkeletonAnimation* node = scene()->addChild(std::move(created), 100);
      node->setScale(0.75f);
      int completions = 0;
      node->setCompleteListener([&](const std::string& done) {
        EXPECT_EQ(done, name);
        ++completions;
      });
      ASSERT_TRUE(node->setAnimation(0, name, false)) << name;
      step(12);  // 0.2 s: the word is in
      ASSERT_EQ(node->getRegionQuads().size(), 1u) << name;
      const auto& quad = node->getRegionQuads()[0];
      EXPECT_EQ(node->getPose().slots[static_cast<size_t>(quad.slot)].attachment, quad.attachment);
      EXPECT_GT(quad.color.a, 0.5f) << name;
      EXPECT_EQ(render().vertices().size(), 4u) << name;
      step(600);  // 10 s: long past its end
      EXPECT_EQ(completions, 1) << name;
      node->removeFromParent();
    }
  }
  engine::setLogEnabled(false);
}
