// A gamepad in the real window loop (SDL's dummy video driver and its virtual joystick, pressed
// from another thread as a hand would): its buttons play as the keys do, pick up, move and drop
// a piece and pause the game, and a recording of the session writes them as key lines that a
// headless replay plays to the same game.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "app/state_reporter.h"
#include "engine/context.h"
#include "engine/director.h"
#include "engine/scene.h"
#include "engine/sdl/synthetic_input.h"
#include "host/host_runner.h"
#include "host/options.h"
#include "tests/scenes/game_test_support.h"

using namespace game_test;
using engine::sdl::GamepadButton;
using nlohmann::json;

namespace {

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The game screen as the window loop last showed it (read on the main thread after each frame).
class PadWatch {
 public:
  void observe() {
    engine::Scene* scene = engine::ctx().director().getRunningScene();
    const auto* game = scene ? dynamic_cast<const StateReporter*>(scene->getChildByTag(101)) : nullptr;
    json state;
    if (game) game->reportState(state);
    std::lock_guard lock(mutex_);
    idle_ = engine::ctx().director().isIdle();
    game_ = game ? state["game"] : json();
    changed_.notify_all();
  }
  // Until the game screen is up, nothing moves on it and `ready` holds for its state. The bound
  // only keeps a broken build from hanging the test.
  template <class Ready>
  bool waitFor(Ready ready) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60),
                             [&] { return game_.is_object() && idle_ && ready(game_); });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool idle_ = false;
  json game_;
};

// A press as a hand makes it: long enough for the window's next poll to see it down, then up.
void press(GamepadButton button) {
  engine::sdl::setGamepadButton(button, true);
  sleepMs(60);
  engine::sdl::setGamepadButton(button, false);
  sleepMs(60);
}

std::string readText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(GamepadTest, APadPlaysAsTheKeysDoAndItsSessionReplays) {
  // Slot 0 holds the square of four.
  const core::SavedGame start = makeSave(kEmptyBoard, {{{7, 2, true}, {0, 4, true}, {1, 5, true}}});
  HeadlessRun session, replay;
  plant(session, start, 0, 100);
  plant(replay, start, 0, 100);

  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  HostOptions options;
  options.frameWidth = 540;
  options.frameHeight = 960;
  options.mute = true;
  options.dataDir = session.dataDir();
  options.assetsDir = NINEFOLD_TEST_ASSETS;
  options.recordFile = session.path("session.txt");
  options.dumpStateFile = session.path("session.json");

  PadWatch watch;
  setWindowFrameObserverForTests([&watch] { watch.observe(); });
  bool ok = true;
  std::string why;
  std::thread hand([&] {
    const auto anything = [](const json&) { return true; };
    ok = watch.waitFor(anything) && engine::sdl::attachVirtualGamepad(&why);
    if (!ok) {
      engine::sdl::pushQuit();
      return;
    }
    sleepMs(300);                        // the window opens the pad as SDL reports it
    press(GamepadButton::LeftShoulder);  // piece 1
    ok = watch.waitFor([](const json& g) { return g["held"].is_object() && g["held"]["slot"] == 0; });
    press(GamepadButton::DpadLeft);
    press(GamepadButton::DpadLeft);
    press(GamepadButton::DpadDown);
    ok = ok && watch.waitFor([](const json& g) { return g["held"].is_object() && g["held"]["column"] == 1; });
    press(GamepadButton::A);  // drop
    ok = ok && watch.waitFor([](const json& g) { return g["held"].is_null() && g["score"]["current"] == 4; });
    press(GamepadButton::RightShoulder);  // piece 3, then put back with B
    ok = ok && watch.waitFor([](const json& g) { return g["held"].is_object() && g["held"]["slot"] == 2; });
    press(GamepadButton::B);
    ok = ok && watch.waitFor([](const json& g) { return g["held"].is_null(); });
    press(GamepadButton::Start);  // pauses
    ok = ok && watch.waitFor([](const json& g) { return g["paused"] == true; });
    engine::sdl::detachVirtualGamepad();
    sleepMs(100);
    engine::sdl::pushQuit();
  });
  const int status = runHost(options, "ninefold");
  hand.join();
  setWindowFrameObserverForTests(nullptr);
  ASSERT_TRUE(ok) << "the pad did not play as expected " << why << "\n" << readText(options.recordFile);
  ASSERT_EQ(status, 0);

  const std::string recording = readText(options.recordFile);
  for (const char* line : {"\nkey 1\n", "\nkey left\n", "\nkey down\n", "\nkey enter\n", "\nkey 3\n", "\nkey back\n"})
    EXPECT_NE(recording.find(line), std::string::npos) << line << " missing in\n" << recording;
  const json played = json::parse(readText(options.dumpStateFile));
  // The square lifted over (3, 3) and went down with its corner on (2, 1): two left, one down.
  EXPECT_EQ(played["game"]["board"][2][1]["state"], 1);
  EXPECT_EQ(played["game"]["board"][3][2]["state"], 1);
  EXPECT_EQ(played["game"]["board"][4][3]["state"], 0);

  const size_t seedAt = recording.find("--seed ");
  ASSERT_NE(seedAt, std::string::npos) << recording;
  const unsigned seed = static_cast<unsigned>(std::stoul(recording.substr(seedAt + 7)));
  ASSERT_EQ(replay.run(recording, "--screen 540x960", seed), 0) << replay.stderrText();
  const json& replayed = replay.lastDump();
  for (const char* part : {"board", "tray", "score", "state", "paused", "held"})
    EXPECT_EQ(replayed["game"][part], played["game"][part]) << part;
  EXPECT_EQ(replayed["sounds"], played["sounds"]);
  EXPECT_EQ(replayed["haptics"], played["haptics"]);
}
