// The program against odd files: outputs that cannot be written whole make the run fail and
// leave nothing behind; special files and oversized files in place of the script, the settings
// or the saved game are refused at once; refused and failed saves say so in one line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/files.h"
#include "tests/scenes/pause_lose_support.h"

using namespace game_test;
using namespace pause_lose_test;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// No run may hang: one that does is cut off and reports 124.
const std::string kNoHang = "exec timeout 60 ";

int countLines(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

TEST(OddFilesTest, AnOutputThatCannotBeWrittenFailsTheRun) {
  struct Case {
    std::string script, args, message;
  } cases[] = {
      {"dump /dev/full\n", "", "cannot write state dump '/dev/full'"},
      {"screenshot /dev/full\n", "", "cannot write screenshot '/dev/full'"},
      {"wait 0.1\n", "--screenshot /dev/full", "cannot write screenshot '/dev/full'"},
      {"wait 0.1\n", "--dump-state /dev/full", "cannot write state dump '/dev/full'"},
      {"dump /nonexistent-dir/state.json\n", "", "No such file or directory"},
  };
  for (const Case& c : cases) {
    HeadlessRun run;
    run.setCommandPrefix(kNoHang);
    EXPECT_EQ(run.run(c.script, "--screen 540x960 " + c.args), 1) << c.script << c.args;
    EXPECT_NE(run.stderrText().find(c.message), std::string::npos) << run.stderrText();
  }
}

TEST(OddFilesTest, AScreenshotCutShortByAFullDiskLeavesNoFile) {
  HeadlessRun run;
  // A file size limit stands in for a full disk: the PNG (tens of kilobytes) does not fit,
  // the settings and the dump do. The write past the limit fails (the signal the kernel sends
  // for it is ignored), so the run ends with its message and status, not killed by SIGXFSZ.
  run.setCommandPrefix("ulimit -f 24; " + kNoHang);
  const std::string shot = run.path("shot.png");
  EXPECT_EQ(run.run(kPrelude + "screenshot " + shot + "\n"), 1);
  EXPECT_NE(run.stderrText().find("cannot write screenshot"), std::string::npos) << run.stderrText();
  EXPECT_FALSE(fs::exists(shot));
  EXPECT_FALSE(fs::exists(shot + ".tmp"));
  // Without the limit the same line writes a whole PNG.
  HeadlessRun free;
  free.setCommandPrefix(kNoHang);
  const std::string freeShot = free.path("shot.png");
  ASSERT_EQ(free.run(kPrelude + "screenshot " + freeShot + "\n"), 0) << free.stderrText();
  EXPECT_GT(fs::file_size(freeShot), 24u * 1024) << "the limit must cut the PNG short to test anything";
}

TEST(OddFilesTest, ScriptsThatAreNotRegularFilesAreRefused) {
  HeadlessRun run;
  fs::create_symlink("/dev/zero", run.path("zero"));
  ::mkfifo(run.path("fifo").c_str(), 0644);
  for (const std::string& script : {std::string("/tmp"), run.path("zero"), run.path("fifo")}) {
    const std::string cmd = kNoHang + NINEFOLD_BINARY + std::string(" --headless --mute --data-dir '") + run.dataDir() +
                            "' --script '" + script + "' 2>'" + run.path("err.txt") + "'";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << script << ": " << status;
    std::ifstream in(run.path("err.txt"));
    const std::string err(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(err.find("cannot read script '" + script + "'"), std::string::npos) << err;
  }
}

TEST(OddFilesTest, SpecialSettingsFilesAreLeftAloneAndTheGamePlaysWithDefaults) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    bool (*unchanged)(const std::string&);
  } cases[] = {
      {"fifo", [](const std::string& p) { ::mkfifo(p.c_str(), 0644); },
       [](const std::string& p) { return fs::is_fifo(p); }},
      {"urandom", [](const std::string& p) { fs::create_symlink("/dev/urandom", p); },
       [](const std::string& p) { return fs::is_symlink(p) && fs::read_symlink(p) == "/dev/urandom"; }},
      {"directory", [](const std::string& p) { fs::create_directories(p); },
       [](const std::string& p) { return fs::is_directory(p); }},
  };
  for (const Case& c : cases) {
    HeadlessRun run;
    run.setCommandPrefix(kNoHang);
    const std::string settings = run.dataDir() + "settings.json";
    c.make(settings);
    EXPECT_EQ(run.run("wait 2\n"), 0) << c.what << ": " << run.stderrText();
    EXPECT_TRUE(c.unchanged(settings)) << c.what;
    EXPECT_EQ(countLines(run.stderrText(), "settings.json cannot be read"), 1) << run.stderrText();
    // The first run's route, with the defaults: the tutorial.
    EXPECT_EQ(run.lastDump()["scene"], "TutorialScene") << c.what;
  }
}

TEST(OddFilesTest, ASavedGameThatCannotBeUsedIsRefusedInOneLine) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* reason;
  } cases[] = {
      {"symlink to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, "not a regular file"},
      {"400 MB of junk",
       [](const std::string& p) {
         std::ofstream(p) << "junk";
         fs::resize_file(p, 400u << 20);  // sparse: costs nothing to make
       },
       "larger than 684 bytes"},
      {"one byte short", [](const std::string& p) { std::ofstream(p, std::ios::binary) << std::string(683, '\0'); },
       "683 bytes, not 684"},
      {"shape out of range",
       [](const std::string& p) {
         std::string bytes = core::encodeSavedGame(makeSave(kEmptyBoard, {{{1, 1, true}, {2, 2, true}, {3, 3, true}}}));
         bytes[648] = 16;
         std::ofstream(p, std::ios::binary) << bytes;
       },
       "a value out of range"},
      {"a full row",
       [](const std::string& p) {
         BoardText board = kEmptyBoard;
         board[8] = "333333333";
         std::ofstream(p, std::ios::binary) << core::encodeSavedGame(makeSave(board, kOpenTray));
       },
       "a board play cannot leave: row 0 is full"},
      {"missing", [](const std::string&) {}, "No such file"},
  };
  for (const Case& c : cases) {
    HeadlessRun run;
    run.setCommandPrefix(kNoHang);
    run.writeSettings(continueSettings(12, 40));
    const std::string save = run.dataDir() + core::kSavedGameFileName;
    c.make(save);
    ASSERT_EQ(run.run(kPrelude), 0) << c.what << ": " << run.stderrText();
    const json& game = run.lastDump()["game"];
    ASSERT_TRUE(game.is_object()) << c.what;
    EXPECT_EQ(game["score"]["current"], 0) << c.what << ": a new game";
    EXPECT_EQ(countLines(run.stderrText(), "saved game " + save + " refused: " + c.reason), 1)
        << c.what << ": " << run.stderrText();
  }
}

TEST(OddFilesTest, AFailedSaveWriteSaysWhyAndLeavesWhatIsThere) {
  HeadlessRun run;
  run.setCommandPrefix(kNoHang);
  run.writeSettings(continueSettings(0, 5));
  // The new file cannot be renamed over the old one: a directory sits there. It is refused as a
  // saved game, so a new game starts; its save fails.
  const std::string save = run.dataDir() + core::kSavedGameFileName;
  fs::create_directories(save + "/inside");
  ASSERT_EQ(run.run(kPrelude + "key back\nwait 0.5\nkey back\nwait 0.5\nbackground\n"), 0) << run.stderrText();
  EXPECT_EQ(countLines(run.stderrText(), "saved game " + save + " refused: a directory"), 1) << run.stderrText();
  EXPECT_EQ(countLines(run.stderrText(), "cannot save the game: cannot rename " + run.dataDir()), 2)
      << "once per save: " << run.stderrText();
  EXPECT_TRUE(fs::is_directory(save + "/inside"));
  for (const auto& entry : fs::directory_iterator(run.dataDir()))
    EXPECT_FALSE(engine::isTemporaryFileName(entry.path().filename().string())) << entry.path();
  // Nothing was submitted for the saves that did not happen.
  EXPECT_EQ(countCalls(run.lastDump()["java_calls"], "submitScore"), 0);
}

// The settings and the saved game are a pair: while the settings cannot be written (here they
// cannot be read, so they are never written over), the saved game is not written either, and
// the board of the earlier run is still there to continue once the settings can be read again.
TEST(OddFilesTest, SettingsThatCannotBeReadKeepTheSavedGameAsItWas) {
  HeadlessRun run;
  run.setCommandPrefix(kNoHang);
  const BoardText board = {"3.33.....", "33.3.....", "3333.....", "3.33.....", "33.3.....",
                           "3333.....", "33333333.", "3333.333.", "........."};
  const core::SavedGame planted = makeSave(board, kOpenTray);
  plant(run, planted, 120, 300);
  const std::string settings = run.dataDir() + "settings.json";
  fs::rename(settings, run.path("settings.real"));
  fs::create_directories(settings);  // read as "not a regular file"; chmod 000 does the same
  // First-run defaults: the tutorial, skipped into a new game, paused twice and sent away.
  const std::string skip = "tap " + num(0.9f * kW) + " " + num(0.965f * kH) + "\n";
  ASSERT_EQ(run.run(kPrelude + skip + "wait 1\nkey back\nwait 0.5\nkey back\nwait 0.5\nkey back\nbackground\n"), 0)
      << run.stderrText();
  ASSERT_EQ(run.lastDump()["scene"], "MainGame");
  EXPECT_EQ(run.lastDump()["game"]["score"]["current"], 0);
  EXPECT_EQ(countLines(run.stderrText(), "settings.json cannot be read"), 1) << run.stderrText();
  EXPECT_EQ(countLines(run.stderrText(), "the game is not saved in this run either"), 1) << run.stderrText();
  std::ifstream in(run.dataDir() + core::kSavedGameFileName, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), core::encodeSavedGame(planted));

  // Readable again: the old board continues with its own score.
  fs::remove(settings);
  fs::rename(run.path("settings.real"), settings);
  run.setCommandPrefix(kNoHang);
  ASSERT_EQ(run.run(kPrelude), 0) << run.stderrText();
  EXPECT_EQ(boardText(run.lastDump()["game"]), text(board));
  EXPECT_EQ(run.lastDump()["game"]["score"]["current"], 120);
  EXPECT_EQ(run.lastDump()["game"]["score"]["best"], 300);
}

// A disk that fills up while the settings are written: the write fails with its message, no
// temporary file is left, and the saved game beside them is not written either.
TEST(OddFilesTest, SettingsThatDoNotFitOnTheDiskKeepBothFilesAsTheyWere) {
  HeadlessRun run;
  nlohmann::json settings = continueSettings(4, 50);
  settings["padding"] = std::string(64 * 1024, 'x');  // larger than the limit below
  run.writeSettings(settings);
  const core::SavedGame planted = makeSave(kEmptyBoard, kOpenTray);
  run.writeSaveFile(core::encodeSavedGame(planted));
  const std::string before = [&] {
    std::ifstream in(run.dataDir() + "settings.json");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  run.setCommandPrefix("ulimit -f 32; " + kNoHang);
  // The dump at the end holds the padding too, so it fails as well: status 1.
  EXPECT_EQ(run.run(kPrelude + dragTo(0, 7, 4, 4) + "key back\nwait 0.5\n"), 1) << run.stderrText();
  EXPECT_GE(countLines(run.stderrText(), "cannot save the settings: cannot write"), 1) << run.stderrText();
  EXPECT_EQ(countLines(run.stderrText(), "the game is not saved: the settings could not be written"), 1)
      << run.stderrText();
  EXPECT_EQ(countLines(run.stderrText(), "cannot write state dump"), 1) << run.stderrText();
  std::ifstream settingsNow(run.dataDir() + "settings.json");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(settingsNow), {}), before);
  std::ifstream save(run.dataDir() + core::kSavedGameFileName, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(save), {}), core::encodeSavedGame(planted));
  for (const auto& entry : fs::directory_iterator(run.dataDir()))
    EXPECT_FALSE(engine::isTemporaryFileName(entry.path().filename().string())) << entry.path();
  EXPECT_FALSE(fs::exists(run.path("dump.json")));
}

// An output that is a FIFO nobody reads fails at once, in one line naming it; one with a
// reader is written whole.
TEST(OddFilesTest, OutputsIntoAPipeNobodyReadsFailAtOnce) {
  for (const bool asOption : {false, true}) {
    for (const char* kind : {"dump", "screenshot"}) {
      HeadlessRun run;
      run.setCommandPrefix(kNoHang);
      const std::string fifo = run.path("out.fifo");
      ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
      const std::string command = std::string(kind) == "dump" ? "--dump-state" : "--screenshot";
      const std::string script = asOption ? "wait 0.1\n" : std::string(kind) + " " + fifo + "\n";
      const std::string args = asOption ? " " + command + " '" + fifo + "'" : "";
      SCOPED_TRACE(script + args);
      EXPECT_EQ(run.run(script, "--screen 540x960" + args), 1);
      const std::string what = std::string(kind) == "dump" ? "state dump" : "screenshot";
      EXPECT_EQ(countLines(run.stderrText(), "cannot write " + what + " '" + fifo + "': cannot open " + fifo +
                                                 ": a pipe that nobody reads"),
                1)
          << run.stderrText();
      EXPECT_TRUE(fs::is_fifo(fifo));
    }
  }
}

TEST(OddFilesTest, OutputsIntoAPipeWithAReaderAreWrittenWhole) {
  for (const char* kind : {"dump", "screenshot"}) {
    HeadlessRun run;
    run.setCommandPrefix(kNoHang);
    const std::string fifo = run.path("out.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // The reader is there before the game opens the pipe, and reads until the game closes it.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    // A small pipe, so that the screenshot fills it many times over and the writer has to wait.
    ASSERT_GT(::fcntl(reader, F_SETPIPE_SZ, 4096), 0);
    std::string received;
    std::thread drain([&] {
      ::fcntl(reader, F_SETFL, ::fcntl(reader, F_GETFL) & ~O_NONBLOCK);
      // Until a writer has come and gone: read() gives 0 before any writer too.
      bool wrote = false;
      for (;;) {
        char buffer[65536];
        const ssize_t n = ::read(reader, buffer, sizeof buffer);
        if (n > 0) {
          received.append(buffer, static_cast<size_t>(n));
          wrote = true;
        } else if (n == 0 && wrote) {
          break;
        } else if (n == 0) {
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } else if (errno != EINTR) {
          break;
        }
      }
    });
    plant(run, makeSave(kEmptyBoard, kOpenTray), 0, 5);
    const int status = run.run(kPrelude + kind + " " + fifo + "\n");
    drain.join();
    ::close(reader);
    EXPECT_EQ(status, 0) << kind << ": " << run.stderrText();
    if (std::string(kind) == "dump") {
      EXPECT_EQ(nlohmann::json::parse(received, nullptr, false)["scene"], "MainGame") << received.substr(0, 200);
    } else {
      EXPECT_GT(received.size(), 4u * 4096) << "more than the pipe holds at once";
      EXPECT_EQ(received.substr(1, 3), "PNG");
    }
  }
}

// A reader that goes away in the middle of a screenshot: the write fails with its message and
// status 1, where SIGPIPE would have killed the program on the spot.
TEST(OddFilesTest, AReaderThatGoesAwayMidWriteFailsTheRunInsteadOfKillingIt) {
  HeadlessRun run;
  run.setCommandPrefix(kNoHang);
  plant(run, makeSave(kEmptyBoard, kOpenTray), 0, 5);
  const std::string fifo = run.path("out.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ASSERT_GT(::fcntl(reader, F_SETPIPE_SZ, 4096), 0);  // the PNG is many times that
  int status = -1;
  std::thread game([&] { status = run.run(kPrelude + "screenshot " + fifo + "\n"); });
  pollfd first{reader, POLLIN, 0};
  ASSERT_EQ(::poll(&first, 1, 60'000), 1);
  ::close(reader);  // the writer is still at it: the pipe holds only its first bytes
  game.join();
  EXPECT_EQ(status, 1) << run.stderrText();
  EXPECT_EQ(
      countLines(run.stderrText(), "cannot write screenshot '" + fifo + "': cannot write " + fifo + ": Broken pipe"), 1)
      << run.stderrText();
  EXPECT_EQ(run.lastDump()["scene"], "MainGame") << "the run went on to its end";
}
