// Start-up as a player waits for it: from exec of `ninefold --headless` (dynamic loading
// included) to the first drawn frame of the screen the splash routes to, for each of the three
// routes, beside the same measure of a minimal SDL program that decodes the same atlas and
// draws one frame (bench/programs/minimal_start.cpp), the two run alternately in one loop.
//
// The clock stops when the program opens its screenshot file, which is a FIFO here: the game's
// host draws the frame, encodes it as PNG in memory and then opens the file, and so does the
// minimal program (so both include one PNG encode of a 540 x 960 frame). The
// game's script waits 0.6 s of game time (headless, so no real waiting): the splash's fixed
// 0.25 s pause and the fade to the routed screen are over by then.
//
// Reported: routed_ms and minimal_ms (medians), and their ratio.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "core/saved_game.h"

namespace {

namespace fs = std::filesystem;

using Clock = std::chrono::steady_clock;

enum Route { kMenu = 0, kTutorial = 1, kSavedGame = 2 };

const char* settingsFor(Route route) {
  switch (route) {
    case kMenu: return R"({"isOldFormatData": false, "completedTutorial": true})";
    case kTutorial: return "{}";
    case kSavedGame: return R"({"isOldFormatData": false, "iscontinue": true, "completedTutorial": true})";
  }
  return "{}";
}

void prepareDataDir(const fs::path& dir, Route route) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "settings.json") << settingsFor(route);
  if (route == kSavedGame) {
    core::SavedGame save;
    for (auto& row : save.cells)
      for (auto& cell : row) cell = core::SavedCell{0, -1};
    save.tray = {{{0, 2, true}, {1, 4, true}, {7, 6, true}}};
    std::ofstream(dir / "\\ada13.p", std::ios::binary) << core::encodeSavedGame(save);
  }
}

// Runs argv, returns the seconds from fork to the moment the program opened `fifo`; negative
// when it exited without opening it or failed.
double timeToOpen(const std::vector<std::string>& args, const std::string& fifo) {
  std::atomic<bool> opened{false};
  Clock::time_point openedAt{};
  const auto start = Clock::now();
  const pid_t pid = bench::spawnQuiet(args);
  if (pid < 0) return -1;
  std::thread reader([&] {
    const int fd = ::open(fifo.c_str(), O_RDONLY);
    openedAt = Clock::now();
    opened = true;
    char buffer[65536];
    while (fd >= 0 && ::read(fd, buffer, sizeof buffer) > 0) {
    }
    if (fd >= 0) ::close(fd);
  });
  int status = 0;
  ::waitpid(pid, &status, 0);
  bool released = false;
  if (!opened) {
    // The program ended without opening the file: open it once for writing, which lets the
    // reader's open return, so it can be joined.
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
    released = true;
  }
  reader.join();
  if (released || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(openedAt - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void BM_ExecToRoutedFrame(benchmark::State& state) {
  const Route route = static_cast<Route>(state.range(0));
  const fs::path dir = fs::temp_directory_path() / ("ninefold-bench-startup-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string fifo = (dir / "frame.png").string();
  const std::string script = (dir / "routed.script").string();
  const std::string data = (dir / "data").string() + "/";
  if (::mkfifo(fifo.c_str(), 0600) != 0) {
    state.SkipWithError("cannot make the FIFO");
    return;
  }
  std::ofstream(script) << "wait 0.6\nscreenshot " << fifo << "\nquit\n";
  const std::vector<std::string> game = {bench::gameBinary(),  "--headless", "--seed", "1",        "--assets",
                                         NINEFOLD_TEST_ASSETS, "--data-dir", data,     "--script", script};
  const std::vector<std::string> minimal = {MINIMAL_START_BINARY,
                                            std::string(NINEFOLD_TEST_ASSETS) + "/img4x/atlas.png", "540", "960", fifo};
  std::vector<double> routed, baseline;
  for (auto _ : state) {
    prepareDataDir(data, route);
    const double m = timeToOpen(minimal, fifo);
    const double g = timeToOpen(game, fifo);
    if (m < 0 || g < 0) {
      state.SkipWithError(m < 0 ? "the minimal program failed" : "ninefold did not reach its screenshot");
      break;
    }
    baseline.push_back(m);
    routed.push_back(g);
    state.SetIterationTime(g);
  }
  fs::remove_all(dir);
  const double r = median(routed), b = median(baseline);
  state.counters["routed_ms"] = r * 1000;
  state.counters["minimal_ms"] = b * 1000;
  state.counters["ratio"] = b > 0 ? r / b : 0;
}
BENCHMARK(BM_ExecToRoutedFrame)
    ->ArgName("route")
    ->Arg(kMenu)
    ->Arg(kTutorial)
    ->Arg(kSavedGame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace
