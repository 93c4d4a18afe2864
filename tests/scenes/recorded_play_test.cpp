// Recorded play: a session in the real window loop (SDL's dummy video driver, mouse events put
// into SDL's queue from another thread as a hand would, each step once the game is ready for it)
// is written by --record, and its replay in the headless host with the seed from the recording's
// header reaches the same board, tray, scores and settings.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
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
using nlohmann::json;

namespace {

constexpr int kFrameW = 540, kFrameH = 960;

// Design units (y up) to window pixels (y down) on the test screen.
int pixelX(float x) { return static_cast<int>(std::lround(x * kFrameW / kW)); }
int pixelY(float y) { return static_cast<int>(std::lround((kH - y) * kFrameH / kH)); }

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// What the window loop last showed, as the frame observer reports it on the main thread; the
// hand waits on it instead of guessing how long the machine takes.
class GameWatch {
 public:
  // Runs on the main thread after each frame.
  void observe() {
    engine::Scene* scene = engine::ctx().director().getRunningScene();
    const auto* game = scene ? dynamic_cast<const StateReporter*>(scene->getChildByTag(101)) : nullptr;
    int dragSlot = -1;
    if (game) {
      json state;
      game->reportState(state);
      dragSlot = state["game"]["drag_slot"];
    }
    std::lock_guard lock(mutex_);
    idle_ = engine::ctx().director().isIdle();
    onGame_ = game != nullptr;
    dragSlot_ = dragSlot;
    changed_.notify_all();
  }
  // Until the game screen is up and nothing moves on it (with `slot` held, when given). The
  // bound only keeps a broken build from hanging the test; no working one comes near it.
  bool waitSettled(int slot = -1) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(120),
                             [&] { return onGame_ && idle_ && (slot < 0 || dragSlot_ == slot); });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool idle_ = false, onGame_ = false;
  int dragSlot_ = -1;
};

// A mouse drag as a hand makes it, several events often landing within one frame: the press
// with the first motion, then (once the piece has lifted to the finger) bursts of motions, the
// last motion with the release. False when the game never settled.
bool mouseDrag(GameWatch& watch, int slot, core::Point to) {
  const core::Point from = home(slot);
  const auto motion = [&](int i) {
    const float f = i / 9.0f;
    engine::sdl::pushMouseDrag(pixelX(from.x + (to.x - from.x) * f), pixelY(from.y + (to.y - from.y) * f));
  };
  engine::sdl::pushMouseButton(true, pixelX(from.x), pixelY(from.y));
  motion(1);
  if (!watch.waitSettled(slot)) return false;
  for (int burst = 0; burst < 4; ++burst) {
    sleepMs(burst % 2 ? 8 : 30);
    motion(2 + 2 * burst);
    motion(3 + 2 * burst);
  }
  engine::sdl::pushMouseButton(false, pixelX(to.x), pixelY(to.y));
  return true;
}

std::string readText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(RecordedPlayTest, AWindowSessionReplaysToTheSameGame) {
  const core::SavedGame start = makeSave(kEmptyBoard, {{{7, 2, true}, {0, 4, true}, {1, 5, true}}});
  HeadlessRun session, replay, occupied;
  plant(session, start, 0, 100);
  plant(occupied, start, 0, 7);

  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  HostOptions options;
  options.frameWidth = kFrameW;
  options.frameHeight = kFrameH;
  options.frameGiven = true;
  options.mute = true;
  options.dataDir = session.dataDir();
  options.assetsDir = NINEFOLD_TEST_ASSETS;
  options.recordFile = session.path("session.txt");
  options.dumpStateFile = session.path("session.json");

  GameWatch watch;
  setWindowFrameObserverForTests([&watch] { watch.observe(); });
  bool settled = true;
  std::thread hand([&] {
    // Each step waits for the game to be ready for it, however loaded the machine.
    settled = watch.waitSettled() && mouseDrag(watch, 0, fingerFor(7, 4, 4));
    sleepMs(300);
    engine::sdl::pushMinimized(true);  // saved on the way out, the tray repaired on return
    sleepMs(200);
    engine::sdl::pushMinimized(false);
    settled = settled && watch.waitSettled() && mouseDrag(watch, 1, fingerFor(0, 0, 0));
    sleepMs(120);
    // Refused: below the board.
    settled = settled && watch.waitSettled() && mouseDrag(watch, 2, {home(2).x + 3, home(2).y - 150});
    sleepMs(300);
    engine::sdl::pushBackKey();  // pauses, and saves again
    sleepMs(400);
    engine::sdl::pushQuit();
  });
  const int status = runHost(options, "ninefold");
  hand.join();
  setWindowFrameObserverForTests(nullptr);
  ASSERT_TRUE(settled) << "the game screen never settled";
  ASSERT_EQ(status, 0);

  const std::string recording = readText(options.recordFile);
  // The header names the seed and frame the session ran with and carries the data dir it
  // started from (the planted save and settings), so the replay needs nothing else.
  for (const char* line : {"\nseed ", "\nscreen 540x960\n", "\ndata-file settings.json ", "\ndata-file \\ada13.p "})
    EXPECT_NE(recording.find(line), std::string::npos) << line << " missing in\n" << recording;
  EXPECT_EQ(recording.find("ninefold.lock"), std::string::npos) << "the lock is not a file of the game";
  EXPECT_NE(recording.find("\ndown "), std::string::npos) << recording;
  // No game time passes in the background, so nothing comes between leaving and coming back.
  for (const char* line : {"\nbackground\nforeground\n", "\nkey back\n"})
    EXPECT_NE(recording.find(line), std::string::npos) << line << " missing in\n" << recording;
  EXPECT_EQ(recording.substr(recording.size() - 11), "background\n") << "closing the window saves";
  const json played = json::parse(readText(options.dumpStateFile));
  // Both placements land: each drag waited for the piece to lift before it moved.
  EXPECT_EQ(played["game"]["score"]["current"], 5) << "the session did not place both pieces:\n" << recording;

  ASSERT_EQ(replay.replay(recording), 0) << replay.stderrText();
  const json& replayed = replay.lastDump();
  EXPECT_EQ(played["game"]["paused"], true);
  for (const char* part : {"board", "tray", "score", "state", "drag_slot", "paused"})
    EXPECT_EQ(replayed["game"][part], played["game"][part]) << part;
  EXPECT_EQ(replayed["settings"], played["settings"]);
  EXPECT_EQ(replayed["sounds"], played["sounds"]);
  EXPECT_EQ(replayed["time"], played["time"]);

  // A data dir that holds a player's files is never written over by a script's.
  const std::string before = readText(occupied.dataDir() + "settings.json");
  EXPECT_EQ(occupied.replay(recording), 2);
  EXPECT_NE(occupied.stderrText().find("it is not empty (it holds '\\ada13.p', 'settings.json')"), std::string::npos)
      << occupied.stderrText();
  EXPECT_EQ(readText(occupied.dataDir() + "settings.json"), before);
}
