// Start-up as a player waits for it: from exec of `ninefold --headless` (dynamic loading
// included) to the first drawn frame of the screen the splash routes to, for each of the three
// routes, beside the same measure of a minimal SDL program that decodes the same atlas and
// draws one frame (bench/programs/minimal_start.cpp), the two run alternately in one loop.
//
// The clock stops when the program opens its screenshot file, which is a FIFO here: the game's
// host draws the frame, encodes it as PNG in memory and then opens the file, and so does the
// minimal program (so both include one PNG encode of a 540 x 960 frame). The
// game's script waits 0.6 s of game time (headless, so no real waiting): the splash's fixed
// 0.25 s pause and the fade to the routed screen are over by then, and the script ends there.
//
// Beside the clock, the CPU time of each whole run (user + system of every thread, from exec to
// exit, as the kernel counts it for the finished child), so that work a program starts on other
// threads or leaves for later within the run is counted too.
//
// Reported: routed_ms and minimal_ms (medians) and their ratio; routed_cpu_ms, minimal_cpu_ms
// (medians) and cpu_ratio, with the smallest and largest ratio of a game run to the minimal run
// beside it (cpu_ratio_min, cpu_ratio_max).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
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

struct Run {
  double toOpen = -1;  // seconds from fork to the moment the program opened the FIFO
  double cpu = 0;      // seconds of user + system time of the whole run
};

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// Runs argv to its end; toOpen is negative when it exited without opening `fifo` or failed.
Run timeToOpen(const std::vector<std::string>& args, const std::string& fifo) {
  std::atomic<bool> opened{false};
  Clock::time_point openedAt{};
  const auto start = Clock::now();
  const pid_t pid = bench::spawnQuiet(args);
  if (pid < 0) return {};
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
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  bool released = false;
  if (!opened) {
    // The program ended without opening the file: open it once for writing, which lets the
    // reader's open return, so it can be joined.
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
    released = true;
  }
  reader.join();
  if (released || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return {std::chrono::duration<double>(openedAt - start).count(), seconds(usage.ru_utime) + seconds(usage.ru_stime)};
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
  std::vector<double> routed, baseline, routedCpu, baselineCpu, cpuRatios;
  for (auto _ : state) {
    prepareDataDir(data, route);
    const Run m = timeToOpen(minimal, fifo);
    const Run g = timeToOpen(game, fifo);
    if (m.toOpen < 0 || g.toOpen < 0) {
      state.SkipWithError(m.toOpen < 0 ? "the minimal program failed" : "ninefold did not reach its screenshot");
      break;
    }
    baseline.push_back(m.toOpen);
    routed.push_back(g.toOpen);
    baselineCpu.push_back(m.cpu);
    routedCpu.push_back(g.cpu);
    if (m.cpu > 0) cpuRatios.push_back(g.cpu / m.cpu);
    state.SetIterationTime(g.toOpen);
  }
  fs::remove_all(dir);
  const double r = median(routed), b = median(baseline);
  state.counters["routed_ms"] = r * 1000;
  state.counters["minimal_ms"] = b * 1000;
  state.counters["ratio"] = b > 0 ? r / b : 0;
  const double rc = median(routedCpu), bc = median(baselineCpu);
  state.counters["routed_cpu_ms"] = rc * 1000;
  state.counters["minimal_cpu_ms"] = bc * 1000;
  state.counters["cpu_ratio"] = bc > 0 ? rc / bc : 0;
  state.counters["cpu_ratio_min"] = cpuRatios.empty() ? 0 : *std::min_element(cpuRatios.begin(), cpuRatios.end());
  state.counters["cpu_ratio_max"] = cpuRatios.empty() ? 0 : *std::max_element(cpuRatios.begin(), cpuRatios.end());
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
