// The game's frame loop as a host runs it: fixed steps on the host's clock, quiet frames that
// only move the clock, presents skipped while nothing changed, the graphics reset, and the
// relayout once a resize has settled (not before, and not while the game says not yet, when the
// frame on screen is left as it is).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/frame_loop.h"
#include "engine/director.h"
#include "engine/texture_cache.h"
#include "host/headless_game.h"
#include "tests/scenes/game_test_support.h"
#include "tests/scenes/in_process_game.h"

using namespace game_test;
using nlohmann::json;
using P = engine::Director::TouchPhase;

namespace {

constexpr engine::Size kPhone{540, 960};
constexpr engine::Size kTall{1080, 2340};
constexpr double kStep = 1.0 / 60;

// The game on the real headless backend, at the menu, with a loop of the given pacing.
class LoopedGame {
 public:
  // Without `decodeOnWorker`, images decode between frames, so that no worker's decode is in
  // flight when the graphics device is made again.
  explicit LoopedGame(FrameLoop::Pacing pacing, bool decodeOnWorker = true) {
    std::filesystem::create_directories(dataDir_.dir());
    std::ofstream(dataDir_.dir() + "settings.json") << R"({"completedTutorial": true, "isOldFormatData": false})";
    GameDef def = host::headlessGameDef(NINEFOLD_TEST_ASSETS, dataDir_.dir(), 1, kPhone);
    def.textureWorkerThread = decodeOnWorker;
    std::string error;
    backend_ = host::headlessBackend(def.frameSize, &error);
    EXPECT_TRUE(backend_) << error;
    game_ = startGame(*backend_, def);
    FrameLoop::Options options = host::headlessLoopOptions();
    options.pacing = pacing;
    loop_ = std::make_unique<FrameLoop>(*game_, options);
    loop_->steps(loop_->stepsFor(1.5));  // past the splash
  }
  ~LoopedGame() {
    loop_.reset();
    game_.reset();
  }
  FrameLoop& loop() { return *loop_; }
  engine::SdlBackend& backend() { return *backend_; }
  engine::Director& director() { return game_->context().director(); }
  engine::TextureCache& textures() { return game_->context().textures(); }
  double time() { return director().getTotalTime(); }

 private:
  // A data dir of its own, removed at the end.
  struct DataDir {
    std::string dir() const { return path.string() + "/"; }
    ~DataDir() { std::filesystem::remove_all(path); }
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("ninefold-loop-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    static int& counter() {
      static int n = 0;
      return n;
    }
  } dataDir_;
  std::unique_ptr<engine::SdlBackend> backend_;
  std::unique_ptr<Game> game_;
  std::unique_ptr<FrameLoop> loop_;
};

}  // namespace

TEST(FrameLoopTest, AFrameIsPresentedOnlyWhenItChangedOrTheWindowLostIt) {
  LoopedGame game(FrameLoop::Pacing::OneStepAFrame);
  FrameLoop& loop = game.loop();
  EXPECT_TRUE(loop.presentIfChanged()) << "the first frame";
  EXPECT_FALSE(loop.presentIfChanged()) << "the same draw list and textures";
  loop.redraw();
  EXPECT_TRUE(loop.presentIfChanged()) << "asked to draw again";
  EXPECT_TRUE(loop.windowEvent({engine::WindowEvent::Kind::Redraw, {}}));
  EXPECT_TRUE(loop.presentIfChanged()) << "the window lost its content";
  EXPECT_FALSE(loop.windowEvent({engine::WindowEvent::Kind::TouchDown, {}})) << "input is the host's";
  EXPECT_FALSE(loop.presentIfChanged());
  // A node hidden: the draw list is another.
  game.director().getRunningScene()->getChildren().front()->setVisible(false);
  EXPECT_TRUE(loop.presentIfChanged()) << "the frame changed";
}

TEST(FrameLoopTest, AGraphicsResetFillsTheTexturesAgainBeforeTheNextFrameIsDrawn) {
  LoopedGame game(FrameLoop::Pacing::OneStepAFrame, false);
  FrameLoop& loop = game.loop();
  loop.presentIfChanged();
  const engine::Size frame = game.backend().frameSize();
  // The centre row of the menu, where its buttons' images are.
  std::vector<engine::Color4B> before;
  for (int x = 0; x < frame.width; x += 9) before.push_back(game.backend().pixelAt(x, frame.height / 2));
  std::string error;
  ASSERT_TRUE(game.backend().recreateRenderer(&error)) << error;
  bool reset = false;
  for (const engine::WindowEvent& e : game.backend().pollEvents())
    reset = (loop.windowEvent(e) && e.kind == engine::WindowEvent::Kind::GraphicsReset) || reset;
  ASSERT_TRUE(reset);
  ASSERT_TRUE(loop.presentIfChanged()) << "drawn again, though its draw list is the same";
  int same = 0, i = 0;
  for (int x = 0; x < frame.width; x += 9, ++i) {
    const engine::Color4B p = game.backend().pixelAt(x, frame.height / 2);
    same += p.r == before[i].r && p.g == before[i].g && p.b == before[i].b;
  }
  EXPECT_EQ(same, static_cast<int>(before.size())) << "a texture left transparent";
}

TEST(FrameLoopTest, DisplayFramesTakeTheStepsDueOnTheirTimestamps) {
  struct Case {
    const char* name;
    double at;  // seconds after the clock started
    bool input;
    long steps;  // steps of game time the frame takes
  };
  const Case cases[] = {
      {"one display frame at 60 Hz", kStep, false, 1},
      {"a frame a little early still stands for its step", kStep * 0.6, false, 1},
      {"a 120 Hz display's frame between steps, without input", kStep * 0.4, false, 0},
      {"input between steps runs in a frame of no time", kStep * 0.4, true, 0},
      {"three frames late", 4 * kStep, false, 4},
      {"a second late catches up fifteen steps, no more", 1.0, false, FrameLoop::kMaxCatchUpSteps},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopedGame game(FrameLoop::Pacing::DisplayFrames);
    game.loop().restartClock(100);
    game.loop().presentIfChanged();  // the first frame is on screen
    const double before = game.time();
    const FrameLoop::Frame f = game.loop().runFrame(100 + c.at, c.input);
    // Run or, when they would change nothing, skipped: game time is the same.
    EXPECT_NEAR(game.time() - before, c.steps * kStep, 1e-4);
    if (c.input) {
      EXPECT_TRUE(f.ran && !f.quiet) << "input runs at once";
    }
    if (c.steps == 0 && !c.input) {
      EXPECT_FALSE(f.ran);
    }
  }
}

TEST(FrameLoopTest, AFrameBetweenStepsWithALoadUnderWayTicksInNoTime) {
  // Without a worker the decode runs in the frames' ticks: a frame with no step due (the one
  // after a long slice, whose time the clock left out) must still take its part.
  LoopedGame game(FrameLoop::Pacing::DisplayFrames, false);
  game.loop().restartClock(100);
  game.loop().presentIfChanged();
  bool came = false;
  game.textures().addImageAsync("tutorial_2.png", [&](engine::Texture* t) { came = t != nullptr; });
  const double before = game.time();
  const FrameLoop::Frame f = game.loop().runFrame(100 + kStep * 0.4);
  EXPECT_TRUE(f.ran);
  EXPECT_TRUE(came) << "the load's decode and callback";
  EXPECT_NEAR(game.time(), before, 1e-9) << "no step was due";
  EXPECT_FALSE(game.loop().runFrame(100 + kStep * 0.45).ran) << "nothing under way: nothing to run";
}

TEST(FrameLoopTest, QuietFramesMoveOnlyTheClock) {
  InProcessGame game;
  game.writeSettings({{"isOldFormatData", false}, {"completedTutorial", true}});
  game.start(kPhone);
  game.seconds(1.5);
  // The pause menu is still: nothing moves on it.
  game.keyBack();
  game.seconds(1);
  FrameLoop& loop = game.loop();
  loop.restartClock(10);
  loop.presentIfChanged();
  const double before = engine::ctx().director().getTotalTime();
  const std::optional<double> wait = loop.secondsUntilWork(10, 0.5);
  ASSERT_TRUE(wait) << "a still screen has nothing to do";
  EXPECT_NEAR(*wait, 0.5, 1e-9) << "nothing is due within the longest wait";
  EXPECT_TRUE(loop.runFrame(10.3).quiet);
  loop.passIdleTime(10.3);
  EXPECT_NEAR(engine::ctx().director().getTotalTime() - before, 0.3 + kStep, 1e-3) << "as if the frames had run";
  EXPECT_FALSE(loop.presentIfChanged()) << "nothing to draw again";
  // Input is work at once: the frame runs one step.
  engine::ctx().director().queueTouch(P::Began, 0, {10, 10});
  EXPECT_FALSE(loop.secondsUntilWork(10.3, 0.5));
  EXPECT_TRUE(loop.runFrame(10.3).ran);
  EXPECT_NEAR(loop.secondsToNextStep(10.3), 2 * kStep, 1e-6) << "the step run and the next";
  EXPECT_EQ(loop.secondsToNextStep(11), 0) << "a late frame is not caught up";
}

TEST(FrameLoopTest, AResizeIsLaidOutOnceSettledAndOnlyWhenTheGameIsReady) {
  InProcessGame game;
  game.writeSettings({{"isOldFormatData", false}, {"completedTutorial", true}});
  game.start(kPhone);
  game.seconds(1.5);
  const json menu = game.dump();
  ASSERT_EQ(menu["scene"], "MenuScene");
  FrameLoop& loop = game.loop();
  game.setWindowFrame(kTall);
  loop.windowResized(5);
  loop.settleLayout(5 + FrameLoop::kResizeSettleSeconds / 2);
  EXPECT_TRUE(loop.layoutPending()) << "still settling";
  EXPECT_EQ(game.frameShown().height, kPhone.height);
  // Dragged on: the settling starts again.
  loop.windowResized(5.15);
  loop.settleLayout(5.25);
  EXPECT_EQ(game.frameShown().height, kPhone.height);
  // The tutorial button starts a 0.25 s fade: not yet, and the frame on screen stays whole.
  const core::Point tutorial{menu["menu"]["tutorial"][0].get<float>(), menu["menu"]["tutorial"][1].get<float>()};
  game.touch(P::Began, tutorial);
  game.touch(P::Ended, tutorial);
  game.seconds(0.05);
  ASSERT_TRUE(engine::ctx().director().isInTransition());
  loop.settleLayout(5.35);
  EXPECT_TRUE(loop.layoutPending()) << "asked again later";
  EXPECT_EQ(game.frameShown().height, kPhone.height) << "a refused frame is never put on screen";
  EXPECT_EQ(game.dump()["visible_size"], menu["visible_size"]);
  game.seconds(0.5);
  loop.settleLayout(5.36);
  EXPECT_FALSE(loop.layoutPending());
  EXPECT_EQ(game.frameShown().height, kTall.height);
  const json tutorialShown = game.dump();
  EXPECT_EQ(tutorialShown["scene"], "TutorialScene");
  EXPECT_NEAR(tutorialShown["visible_size"][1].get<double>(), 640.0 * 2340 / 1080, 0.01);
}
