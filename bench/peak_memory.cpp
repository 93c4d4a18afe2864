// Peak resident memory of a headless game, as the kernel counts it for the whole process
// (wait4's ru_maxrss), at the three device sizes. The game continues a saved board one move
// from a five-unit clear; the script makes that move, so the "wow" praise plays, waits for it
// to end and screenshots the board. Beside it, in the same run: the same game with no move
// (no praise) and the minimal SDL program that decodes the atlas (bench/programs).
//
// Reported: peak_mb (with the praise), no_praise_mb, minimal_mb.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/screen_resolution.h"
#include "child_process.h"
#include "core/geometry.h"
#include "core/saved_game.h"
#include "five_unit_board.h"

namespace {

namespace fs = std::filesystem;

// Runs argv to its end; the peak resident set in MB, or a negative number when it failed.
double peakMegabytes(const std::vector<std::string>& args) {
  const pid_t pid = bench::spawnQuiet(args);
  if (pid < 0) return -1;
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

class GameRun {
 public:
  GameRun(int width, int height) : width_(width), height_(height) {
    dir_ = fs::temp_directory_path() / ("ninefold-bench-memory-" + std::to_string(::getpid()));
  }
  ~GameRun() { fs::remove_all(dir_); }

  // Plants the saved game and the settings that route straight to it.
  void plant() const {
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
    std::ofstream(dir_ / "data" / "settings.json")
        << R"({"isOldFormatData": false, "iscontinue": true, "completedTutorial": true})";
    std::ofstream(dir_ / "data" / "\\ada13.p", std::ios::binary) << core::encodeSavedGame(bench::fiveUnitBoard());
  }

  std::vector<std::string> args(const std::string& script) const {
    const std::string path = (dir_ / "run.script").string();
    std::ofstream(path) << script;
    return {bench::gameBinary(),
            "--headless",
            "--seed",
            "1",
            "--screen",
            std::to_string(width_) + "x" + std::to_string(height_),
            "--assets",
            NINEFOLD_TEST_ASSETS,
            "--data-dir",
            (dir_ / "data").string() + "/",
            "--script",
            path};
  }
  std::string file(const std::string& name) const { return (dir_ / name).string(); }

  std::optional<nlohmann::json> readDump() const {
    std::ifstream in(file("dump.json"));
    if (!in) return std::nullopt;
    return nlohmann::json::parse(in, nullptr, false);
  }

 private:
  int width_, height_;
  fs::path dir_;
};

// The move that makes the five-unit clear, as a script line, for the visible size the game
// reported; empty when it could not be found.
std::string clearingDrag(const nlohmann::json& dump) {
  if (!dump.contains("visible_size") || !dump["visible_size"].is_array()) return {};
  const float w = dump["visible_size"][0].get<float>(), h = dump["visible_size"][1].get<float>();
  const bool tablet = h / w <= ScreenResolution::kWideLimit, tall = h / w >= ScreenResolution::kTallLimit;
  const core::Point from = core::trayHomePosition(0, w, h, tablet);
  const core::Point corner = core::cellPosition(core::boardOrigin(w, h, tall), 3, 3);
  const core::Point to{corner.x + bench::kSquareAnchorX * core::kDropAnchorFactor + 2, corner.y - core::kDragLift + 2};
  std::ostringstream line;
  line << "drag " << from.x << ' ' << from.y << ' ' << to.x << ' ' << to.y << " 0.2\n";
  return line.str();
}

void BM_PeakRssWithPraise(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  GameRun run(width, height);
  double withPraise = 0, without = 0, minimal = 0;
  for (auto _ : state) {
    run.plant();
    if (peakMegabytes(run.args("wait 1\ndump " + run.file("dump.json") + "\nquit\n")) < 0) {
      state.SkipWithError("the probe run failed");
      break;
    }
    const std::optional<nlohmann::json> probe = run.readDump();
    const std::string drag = probe ? clearingDrag(*probe) : std::string{};
    if (drag.empty()) {
      state.SkipWithError("no visible size in the probe's dump");
      break;
    }
    run.plant();
    const std::string tail =
        "wait 3\nscreenshot " + run.file("shot.png") + "\ndump " + run.file("dump.json") + "\nquit\n";
    withPraise = peakMegabytes(run.args("wait 1\n" + drag + tail));
    const std::optional<nlohmann::json> after = run.readDump();
    const bool praised = after && (*after)["game"]["praise"].dump().find("wow") != std::string::npos;
    run.plant();
    without = peakMegabytes(run.args("wait 1.2\n" + tail));
    minimal = peakMegabytes({MINIMAL_START_BINARY, std::string(NINEFOLD_TEST_ASSETS) + "/img4x/atlas.png",
                             std::to_string(width), std::to_string(height), run.file("minimal.png")});
    if (withPraise < 0 || without < 0 || minimal < 0 || !praised) {
      state.SkipWithError(!praised ? "the move did not make the wow praise" : "a run failed");
      break;
    }
  }
  state.counters["peak_mb"] = withPraise;
  state.counters["no_praise_mb"] = without;
  state.counters["minimal_mb"] = minimal;
}
BENCHMARK(BM_PeakRssWithPraise)
    ->ArgNames({"w", "h"})
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Args({1536, 2048})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
