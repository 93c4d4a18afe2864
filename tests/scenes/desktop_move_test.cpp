// The desktop keeps every move: a real `ninefold` stopped in the middle of a run by the signals
// that ask it to end (the terminal closed, Ctrl-\, a TERM, Ctrl-C) saves as closing the window
// does and ends normally; killed outright it still has the move on disk. A save that cannot be
// written says so on the game screen until one goes through.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/scenes/game_test_support.h"
#include "tests/scenes/in_process_game.h"
#include "tests/scenes/pause_lose_support.h"

using namespace game_test;
using namespace pause_lose_test;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Game time a script waits for, in steps of the frame: far longer than any test runs.
const std::string kWaitLong = [] {
  std::string days;
  for (int i = 0; i < 30; ++i) days += "wait 86400\n";
  return days;
}();
constexpr auto kBound = std::chrono::seconds(60);

int countLines(const std::string& text, const std::string& part) {
  int n = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) n += line.find(part) != std::string::npos;
  return n;
}

// A `ninefold --headless` started on a script and left running, to be signalled.
class RunningGame {
 public:
  RunningGame(HeadlessRun& run, const std::string& script) : run_(run) {
    std::ofstream(run.path("script.txt")) << script;
    const std::vector<std::string> args = {NINEFOLD_BINARY,
                                           "--headless",
                                           "--mute",
                                           "--seed",
                                           "1",
                                           "--screen",
                                           "540x960",
                                           "--data-dir",
                                           run.dataDir(),
                                           "--assets",
                                           NINEFOLD_TEST_ASSETS,
                                           "--script",
                                           run.path("script.txt"),
                                           "--dump-state",
                                           run.path("dump.json")};
    const std::string err = run.path("stderr.txt");
    pid_ = ::fork();
    if (pid_ == 0) {
      if (std::freopen(err.c_str(), "w", stderr) == nullptr) ::_exit(126);
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
  }
  ~RunningGame() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // Until the script has written `name`; false if the game ended or took too long.
  bool waitForFile(const std::string& name) {
    const auto until = std::chrono::steady_clock::now() + kBound;
    while (std::chrono::steady_clock::now() < until) {
      if (fs::exists(run_.path(name))) return true;
      if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
        reaped_ = true;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // Sends the signal and waits for the end; the raw wait status, or -1 if it did not end in time.
  int signalAndWait(int signal) {
    ::kill(pid_, signal);
    const auto until = std::chrono::steady_clock::now() + kBound;
    while (std::chrono::steady_clock::now() < until) {
      if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
        reaped_ = true;
        return status_;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
  }

 private:
  HeadlessRun& run_;
  pid_t pid_ = -1;
  int status_ = 0;
  bool reaped_ = false;
};

}  // namespace

TEST(DesktopMoveTest, AMoveIsKeptThroughEverySignalThatEndsTheGame) {
  struct Case {
    int signal;
    bool endsAsAClose;  // saved on the way out, ends with status 0 and its dump
  };
  const Case cases[] = {{SIGHUP, true}, {SIGQUIT, true}, {SIGTERM, true}, {SIGINT, true}, {SIGKILL, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.signal));
    HeadlessRun run;
    plant(run, makeSave(kEmptyBoard, kOpenTray), 12, 40);
    // The square on (4, 4): 4 points. The marker dump says the release is behind the game.
    RunningGame game(run, kPrelude + dragTo(0, 7, 4, 4) + dumpTo(run, "moved.json") + kWaitLong);
    ASSERT_TRUE(game.waitForFile("moved.json")) << run.stderrText();
    const int status = game.signalAndWait(c.signal);
    ASSERT_NE(status, -1) << "still running after the signal";

    const std::optional<core::SavedGame> saved = savedGameOf(run);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->cells[4][4].state, 1);
    EXPECT_EQ(saved->cells[5][5].state, 1);
    EXPECT_FALSE(saved->tray[0].visible);
    const json settings = run.readSettings();
    EXPECT_EQ(settings["key_score_current_encrypt"], core::protectInteger(16, scoreKey()));
    EXPECT_EQ(settings["iscontinue"], true);
    if (c.endsAsAClose) {
      ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
      EXPECT_EQ(WEXITSTATUS(status), 0) << run.stderrText();
      const json dump = run.readDump("dump.json");
      // The save on the way to the background is the one that submits the best.
      EXPECT_EQ(countCalls(dump["java_calls"], "submitScore"),
                countCalls(run.readDump("moved.json")["java_calls"], "submitScore") + 1)
          << run.stderrText();
      EXPECT_NE(
          run.stderrText().find("SIG" + std::string(sigabbrev_np(c.signal)) + ": the game is saved and the run ends"),
          std::string::npos)
          << run.stderrText();
    } else {
      EXPECT_TRUE(WIFSIGNALED(status));
      EXPECT_FALSE(fs::exists(run.path("dump.json")));
    }
  }
}

// The saved game cannot be written (a directory holds its name, so a new game starts: seed 1
// deals the square, then the bar third): the move's store fails, the game screen says so in one
// line and the log says so once, however many moves fail.
TEST(DesktopMoveTest, AFailedStoreIsShownOnTheGameScreenAndLoggedOnce) {
  HeadlessRun run;
  run.writeSettings(continueSettings(0, 40));
  const std::string save = run.dataDir() + core::kSavedGameFileName;
  fs::create_directories(save + "/inside");
  ASSERT_EQ(run.run(kPrelude + dumpTo(run, "before.json") + dragTo(0, 7, 0, 0) + dumpTo(run, "first.json") +
                    "wait 0.5\n" + dragTo(2, 1, 4, 4) + "wait 0.5\n" + "screenshot " + run.path("notice.png") + "\n"),
            0)
      << run.stderrText();
  EXPECT_EQ(run.readDump("before.json")["game"]["save_notice"], "");
  EXPECT_EQ(run.readDump("first.json")["game"]["save_notice"], "The game could not be saved: Is a directory")
      << "shown in the frame of the release";
  EXPECT_EQ(run.lastDump()["game"]["save_notice"], "The game could not be saved: Is a directory");
  EXPECT_GT(run.lastDump()["game"]["score"]["current"], 4) << "the second move was played";
  EXPECT_EQ(countLines(run.stderrText(), "cannot store the move: cannot rename"), 1) << run.stderrText();
  EXPECT_TRUE(fs::is_directory(save + "/inside"));
}

// In the game's own process, as the browser stores its moves: the line appears with the failing
// store, stays on a screen laid out again for a new frame, and goes with the first store that
// reaches the disk.
TEST(DesktopMoveTest, TheLineGoesWithTheFirstGoodSave) {
  InProcessGame game;
  game.writeSettings(continueSettings(0, 40));
  game.writeSaveFile(core::encodeSavedGame(makeSave(kEmptyBoard, kOpenTray)));
  HostFeatures everyMove;
  everyMove.saveEveryMove = true;
  game.start({540, 960}, everyMove);
  game.seconds(1.5);
  const std::string save = game.dataDir() + core::kSavedGameFileName;
  fs::remove(save);
  fs::create_directories(save + "/inside");
  game.drag(home(0), fingerFor(7, 0, 0));
  EXPECT_EQ(game.dump()["game"]["save_notice"], "The game could not be saved: Is a directory");
  ASSERT_TRUE(game.changeFrame({600, 960}));
  EXPECT_EQ(game.dump()["game"]["save_notice"], "The game could not be saved: Is a directory") << "after a relayout";
  ASSERT_TRUE(game.changeFrame({540, 960}));

  fs::remove_all(save);
  game.seconds(0.5);
  game.drag(home(1), fingerFor(0, 8, 8));
  EXPECT_EQ(game.dump()["game"]["save_notice"], "");
  const std::optional<core::SavedGame> saved = core::decodeSavedGame(game.readSaveFile());
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->cells[0][0].state, 1);
  EXPECT_EQ(saved->cells[8][8].state, 1);
}
