// Leaving and entering the foreground reaches the game layer (tag 101) and nothing else.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "app/game_application.h"
#include "app/game_layer.h"
#include "app/session.h"
#include "engine/audio.h"
#include "engine/context.h"
#include "engine/director.h"
#include "engine/scene.h"

namespace {

// Derives from both classes because the scene can only hold it as a Layer, while the application
// has to reach saveGameData() and backFromBackground() through GameLayer.
class CountingGameLayer : public engine::Layer, public GameLayer {
 public:
  void saveGameData() override { ++saves; }
  void backFromBackground() override { ++returns; }
  int saves = 0, returns = 0;
};

// Stands in for the screens: the application only runs whatever first scene it is given.
std::unique_ptr<engine::Scene> markedFirstScene() {
  auto scene = engine::Scene::create();
  scene->setName("first");
  return scene;
}

// The session and the context are declared before the application, so they exist when it is built
// and are destroyed after it.
struct Fixture {
  Session session;
  engine::Context context;
  GameApplication app{7u, markedFirstScene};
  Fixture() {
    context.director().setView(std::make_unique<engine::View>("test", engine::Size{540, 960}));
    app.applicationDidFinishLaunching();
    // A scene change waits in the director until it is applied, and no main loop runs here to do
    // that.
    context.director().applyPendingChanges();
  }
  // Replaces the running scene with one that holds just this layer. The scene owns the layer, so
  // the returned pointer is good only until the next show(); it keeps the type L so that a test
  // can read the counters.
  template <class L>
  L* show(std::unique_ptr<L> layer, int tag) {
    auto scene = engine::Scene::create();
    L* raw = scene->addChild(std::move(layer), 0, tag);
    context.director().replaceScene(std::move(scene));
    context.director().applyPendingChanges();
    return raw;
  }
};

}  // namespace

TEST(GameApplicationTest, LaunchSetsTheFrameIntervalAndAFirstScene) {
  Fixture f;
  EXPECT_DOUBLE_EQ(f.context.director().getAnimationInterval(), 1.0 / 60.0);
  EXPECT_NE(f.context.director().getRunningScene(), nullptr);
}

TEST(GameApplicationTest, ContextAttributesGoToTheEngine) {
  Session session;
  engine::Context context;
  // Starts from values that all differ from the expected ones. The 4 matters most: the expected
  // multisampling count is 0, so a call that left that field alone would otherwise pass unnoticed.
  context.director().setViewAttributes(engine::ContextAttributes{0, 0, 0, 0, 0, 0, 4});
  GameApplication app;
  app.initContextAttributes();
  const engine::ContextAttributes& a = context.director().viewAttributes();
  EXPECT_EQ((std::array<int, 7>{a.redBits, a.greenBits, a.blueBits, a.alphaBits, a.depthBits, a.stencilBits,
                                a.multisamplingCount}),
            (std::array<int, 7>{8, 8, 8, 8, 24, 8, 0}));
}

TEST(GameApplicationTest, LaunchRunsTheGivenFirstScene) {
  Fixture f;
  EXPECT_EQ(f.context.director().getRunningScene()->getName(), "first");
}

TEST(GameApplicationTest, WithoutAFirstSceneLaunchRunsAnEmptyOne) {
  const struct {
    const char* why;
    GameApplication::FirstSceneMaker maker;
  } cases[] = {
      {"no maker", {}},
      {"a maker that makes nothing", [] { return std::unique_ptr<engine::Scene>(); }},
  };
  // Session and context are local to the loop body, so the second case does not find the first
  // one's scene still running.
  for (const auto& c : cases) {
    Session session;
    engine::Context context;
    context.director().setView(std::make_unique<engine::View>("test", engine::Size{540, 960}));
    GameApplication app{7u, c.maker};
    EXPECT_TRUE(app.applicationDidFinishLaunching()) << c.why;
    context.director().applyPendingChanges();
    engine::Scene* running = context.director().getRunningScene();
    ASSERT_NE(running, nullptr) << c.why;
    EXPECT_TRUE(running->getChildren().empty()) << c.why;
  }
}

// Follows one full trip to the background and back, with the running state checked after each
// half, so that a save or a return run twice would show as a count of 2.
TEST(GameApplicationTest, BackgroundSavesTheGameLayerAndStopsTheLoop) {
  Fixture f;
  CountingGameLayer* game = f.show(std::make_unique<CountingGameLayer>(), GameLayer::kTag);
  f.app.applicationDidEnterBackground();
  EXPECT_EQ(game->saves, 1);
  EXPECT_FALSE(f.context.director().isAnimating());
  EXPECT_TRUE(f.context.audio().isBackgroundMusicPaused());
  f.app.applicationWillEnterForeground();
  EXPECT_EQ(game->returns, 1);
  EXPECT_TRUE(f.context.director().isAnimating());
  EXPECT_FALSE(f.context.audio().isBackgroundMusicPaused());
}

TEST(GameApplicationTest, OtherLayersAreLeftAlone) {
  Fixture f;
  // A game layer under another tag, and a plain layer under tag 101: neither is the game layer.
  CountingGameLayer* untagged = f.show(std::make_unique<CountingGameLayer>(), 5);
  f.app.applicationDidEnterBackground();
  f.app.applicationWillEnterForeground();
  // Read before the next show(), which replaces the scene that owns this layer.
  EXPECT_EQ(untagged->saves, 0);
  EXPECT_EQ(untagged->returns, 0);
  // The tag matches but the type does not, so finding a layer under the tag is not enough: the
  // application has to check that it is a GameLayer too.
  f.show(engine::Layer::create(), GameLayer::kTag);
  f.app.applicationDidEnterBackground();  // must not crash or save
  EXPECT_FALSE(f.context.director().isAnimating());
  f.app.applicationWillEnterForeground();
}
