// Shipped files that come after the game has started (a browser fetches the screens' images and
// the sounds after the first data pack): the splash routes only once the routed screen's files
// are in place, a later screen waits the same way and the latest ask wins, a sound still on its
// way is skipped, and one preloaded early is decoded once it comes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/files.h"
#include "scenes/asset_names.h"
#include "scenes/navigation.h"
#include "tests/scenes/in_process_game.h"
#include "tests/scenes/startup_test_support.h"

namespace {

constexpr engine::Size kPhone{540, 960};

std::string assetPath(const std::string& relative) { return std::string(NINEFOLD_TEST_ASSETS) + "/" + relative; }

// Marks the files coming as a host does, by their paths under the assets root.
void markComing(engine::Files& files, const std::vector<std::string>& relative) {
  for (const auto& r : relative) files.markComing(files.assetsRoot() + r);
}
void markArrived(engine::Files& files, const std::vector<std::string>& relative) {
  for (const auto& r : relative) files.markArrived(files.assetsRoot() + r);
}

}  // namespace

TEST(LateFilesTest, TheSplashRoutesOnlyOnceTheRoutedScreensFilesHaveCome) {
  struct Case {
    const char* name;
    bool returning;
    std::vector<std::string> routeFiles;  // what the routed screen draws beyond the atlas
    std::vector<std::string> otherFiles;  // another screen's, never needed for this route
    const char* routed;
  };
  const std::vector<Case> cases = {
      {"first run", false, {"img4x/tutorial_2.png", "img4x/tutorial_3.png"}, {"img4x/btn_play.png"}, "TutorialScene"},
      {"returning", true, {"img4x/btn_play.png"}, {"img4x/tutorial_2.png", "img4x/tutorial_3.png"}, "MenuScene"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InProcessGame game;
    if (c.returning) game.writeSettings(startup_test::returningPlayer());
    game.start(kPhone);
    engine::Files& files = game.context().files();
    markComing(files, c.routeFiles);
    markComing(files, c.otherFiles);
    game.seconds(1.5);
    EXPECT_EQ(game.dump()["scene"], "SplashScene");
    // One of the route's files is not enough.
    markArrived(files, {c.routeFiles.front()});
    game.seconds(0.1);
    if (c.routeFiles.size() > 1) {
      game.seconds(1);
      EXPECT_EQ(game.dump()["scene"], "SplashScene");
    }
    markArrived(files, c.routeFiles);
    game.seconds(1);
    EXPECT_EQ(game.dump()["scene"], c.routed);  // the other screen's files still on their way
    EXPECT_TRUE(files.isComing(c.returning ? "tutorial_2.png" : asset_names::kPlayButton));
  }
}

TEST(LateFilesTest, ALaterScreenWaitsForItsFilesAndTheLatestAskWins) {
  InProcessGame game;
  game.writeSettings(startup_test::returningPlayer());
  game.start(kPhone);
  game.seconds(1);
  ASSERT_EQ(game.dump()["scene"], "MenuScene");
  engine::Files& files = game.context().files();
  markComing(files, {"img4x/tutorial_2.png"});

  // The tutorial waits; the game asked for after it is shown at once, and the tutorial's file
  // coming later does not take the player away from it.
  navigation::showTutorial(engine::FadeTransition{0.25f, engine::Color3B::BLACK});
  game.seconds(1);
  EXPECT_EQ(game.dump()["scene"], "MenuScene");
  navigation::showGame(false);
  game.seconds(0.1);
  EXPECT_EQ(game.dump()["scene"], "MainGame");
  markArrived(files, {"img4x/tutorial_2.png"});
  game.seconds(1);
  EXPECT_EQ(game.dump()["scene"], "MainGame");
}

TEST(LateFilesTest, ASoundStillOnItsWayIsSkippedAndPlaysOnceItHasCome) {
  InProcessGame game;
  game.start(kPhone);
  engine::Context& context = game.context();
  engine::Files& files = context.files();
  markComing(files, {"sfx_005.mp3"});
  // Found on the search paths as well as at the root: a name is coming wherever it resolves.
  EXPECT_TRUE(files.isComing("sfx_005.mp3"));
  EXPECT_TRUE(files.isComing(assetPath("sfx_005.mp3")));
  EXPECT_FALSE(files.isComing("sfx_006.mp3"));
  context.requests().sounds.clear();

  context.audio().preloadEffect("sfx_005.mp3");
  context.audio().playEffect("sfx_005.mp3");
  context.audio().playEffect("sfx_006.mp3");
  EXPECT_EQ(context.requests().sounds, std::vector<std::string>{"sfx_006.mp3"});
  EXPECT_EQ(context.audio().skippedEffects(), 1);

  markArrived(files, {"sfx_005.mp3"});
  context.audio().playEffect("sfx_005.mp3");
  EXPECT_EQ(context.requests().sounds, (std::vector<std::string>{"sfx_006.mp3", "sfx_005.mp3"}));
  EXPECT_EQ(context.audio().skippedEffects(), 1);
}

TEST(LateFilesTest, AWaiterRunsOnceWhenTheLastOfItsFilesHasCome) {
  InProcessGame game;
  game.start(kPhone);
  engine::Files& files = game.context().files();
  markComing(files, {"a.png", "b.png"});
  int both = 0, onlyA = 0, none = 0, again = 0;
  files.whenArrived({"a.png", "b.png"}, [&] { ++both; });
  files.whenArrived({"a.png"}, [&] {
    ++onlyA;
    // Asked from inside a callback: b is still coming, so this waits too.
    files.whenArrived({"b.png"}, [&] { ++again; });
  });
  files.whenArrived({"c.png"}, [&] { ++none; });
  EXPECT_EQ(none, 1);  // nothing coming: at once
  markArrived(files, {"a.png"});
  EXPECT_EQ(std::vector<int>({both, onlyA, again}), std::vector<int>({0, 1, 0}));
  markArrived(files, {"a.png"});  // marked twice: nothing more
  EXPECT_EQ(onlyA, 1);
  markArrived(files, {"b.png"});
  EXPECT_EQ(std::vector<int>({both, onlyA, again}), std::vector<int>({1, 1, 1}));
  EXPECT_FALSE(files.isComing("a.png"));
}
