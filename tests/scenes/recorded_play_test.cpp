// Recorded play: a session in the real window loop (SDL's dummy video driver, mouse events put
// into SDL's queue from another thread at real-time moments) is written by --record, and its
// replay in the headless host with the seed from the recording's header reaches the same board,
// tray, scores and settings.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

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

// A mouse drag as a hand makes it, several events often landing within one frame: the press
// with the first motions, bursts of motions, the last motion with the release.
void mouseDrag(core::Point from, core::Point to) {
  const auto motion = [&](int i) {
    const float f = i / 9.0f;
    engine::sdl::pushMouseDrag(pixelX(from.x + (to.x - from.x) * f), pixelY(from.y + (to.y - from.y) * f));
  };
  engine::sdl::pushMouseButton(true, pixelX(from.x), pixelY(from.y));
  motion(1);
  sleepMs(150);  // the piece lifts to the finger
  for (int burst = 0; burst < 4; ++burst) {
    sleepMs(burst % 2 ? 8 : 30);
    motion(2 + 2 * burst);
    motion(3 + 2 * burst);
  }
  engine::sdl::pushMouseButton(false, pixelX(to.x), pixelY(to.y));
}

std::string readText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(RecordedPlayTest, AWindowSessionReplaysToTheSameGame) {
  const core::SavedGame start = makeSave(kEmptyBoard, {{{7, 2, true}, {0, 4, true}, {1, 5, true}}});
  HeadlessRun session, replay;
  plant(session, start, 0, 100);
  plant(replay, start, 0, 100);

  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  HostOptions options;
  options.frameWidth = kFrameW;
  options.frameHeight = kFrameH;
  options.mute = true;
  options.dataDir = session.dataDir();
  options.assetsDir = NINEFOLD_TEST_ASSETS;
  options.recordFile = session.path("session.txt");
  options.dumpStateFile = session.path("session.json");

  std::thread hand([] {
    sleepMs(4000);  // the start-up route into the saved game, with room for a slow machine
    mouseDrag(home(0), fingerFor(7, 4, 4));
    sleepMs(300);
    engine::sdl::pushMinimized(true);  // saved on the way out, the tray repaired on return
    sleepMs(200);
    engine::sdl::pushMinimized(false);
    sleepMs(200);
    mouseDrag(home(1), fingerFor(0, 0, 0));
    sleepMs(120);
    mouseDrag(home(2), {home(2).x + 3, home(2).y - 150});  // refused: below the board
    sleepMs(300);
    engine::sdl::pushBackKey();  // pauses, and saves again
    sleepMs(400);
    engine::sdl::pushQuit();
  });
  const int status = runHost(options, "ninefold");
  hand.join();
  ASSERT_EQ(status, 0);

  const std::string recording = readText(options.recordFile);
  // The header names the seed the session ran with.
  const size_t seedAt = recording.find("--seed ");
  ASSERT_NE(seedAt, std::string::npos) << recording;
  const unsigned seed = static_cast<unsigned>(std::stoul(recording.substr(seedAt + 7)));
  EXPECT_NE(recording.find("\ndown "), std::string::npos) << recording;
  // No game time passes in the background, so nothing comes between leaving and coming back.
  for (const char* line : {"\nbackground\nforeground\n", "\nkey back\n"})
    EXPECT_NE(recording.find(line), std::string::npos) << line << " missing in\n" << recording;
  EXPECT_EQ(recording.substr(recording.size() - 11), "background\n") << "closing the window saves";
  const json played = json::parse(readText(options.dumpStateFile));
  // Both placements land on a machine keeping up with 60 frames a second; one is enough to
  // make the comparison mean something.
  ASSERT_GE(played["game"]["score"]["current"], 1) << "the session placed nothing:\n" << recording;

  ASSERT_EQ(replay.run(recording, "--screen 540x960", seed), 0) << replay.stderrText();
  const json& replayed = replay.lastDump();
  EXPECT_EQ(played["game"]["paused"], true);
  for (const char* part : {"board", "tray", "score", "state", "drag_slot", "paused"})
    EXPECT_EQ(replayed["game"][part], played["game"][part]) << part;
  EXPECT_EQ(replayed["settings"], played["settings"]);
  EXPECT_EQ(replayed["sounds"], played["sounds"]);
  EXPECT_EQ(replayed["time"], played["time"]);
}
