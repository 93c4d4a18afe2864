// The program against odd files: outputs that cannot be written whole make the run fail and
// leave nothing behind; special files and oversized files in place of the script, the settings
// or the saved game are refused at once; refused and failed saves say so in one line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/scenes/game_test_support.h"

using namespace game_test;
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
  // the settings and the dump do.
  run.setCommandPrefix("trap '' XFSZ; ulimit -f 24; " + kNoHang);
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
    const std::string cmd = kNoHang + NINEFOLD_BINARY + std::string(" --headless --mute --data-dir '") +
                            run.dataDir() + "' --script '" + script + "' 2>'" + run.path("err.txt") + "'";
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
      {"symlink to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
       "not a regular file"},
      {"400 MB of junk", [](const std::string& p) {
         std::ofstream(p) << "junk";
         fs::resize_file(p, 400u << 20);  // sparse: costs nothing to make
       },
       "larger than 684 bytes"},
      {"one byte short", [](const std::string& p) {
         std::ofstream(p, std::ios::binary) << std::string(683, '\0');
       },
       "683 bytes, not 684"},
      {"shape out of range", [](const std::string& p) {
         std::string bytes = core::encodeSavedGame(makeSave(kEmptyBoard, {{{1, 1, true}, {2, 2, true}, {3, 3, true}}}));
         bytes[648] = 16;
         std::ofstream(p, std::ios::binary) << bytes;
       },
       "a value out of range"},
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

TEST(OddFilesTest, AFailedSaveWriteSaysWhyAndLeavesTheOldSave) {
  HeadlessRun run;
  run.setCommandPrefix(kNoHang);
  const core::SavedGame planted = makeSave(kEmptyBoard, {{{7, 2, true}, {0, 4, true}, {1, 5, true}}});
  plant(run, planted, 0, 50);
  // The temporary file cannot be made: a directory sits where it would go.
  fs::create_directories(run.dataDir() + core::kSavedGameFileName + ".tmp");
  ASSERT_EQ(run.run(kPrelude + dragTo(0, 7, 4, 4) + "background\n"), 0) << run.stderrText();
  EXPECT_EQ(run.lastDump()["game"]["score"]["current"], 4);
  EXPECT_EQ(countLines(run.stderrText(), "cannot save the game: cannot create " + run.dataDir()), 1)
      << run.stderrText();
  std::ifstream in(run.dataDir() + core::kSavedGameFileName, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), core::encodeSavedGame(planted));
}
