// The program's refusals at start: each one is a single whole line on stderr with its reason,
// a status that says which kind, and nothing written anywhere.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/scenes/headless_run.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// A file that is missing or cannot be opened gives an empty string: the iterator of a failed
// stream equals the end iterator at once. Binary mode hands the bytes over unchanged.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file under dir with its bytes, to tell that nothing there changed.
std::string snapshot(const std::string& dir) {
  // Paths go in beside contents, so a new empty file, directory or link shows up in the comparison
  // too.
  std::string all;
  std::error_code ec;
  // With the error code, a dir that cannot be opened gives an empty walk instead of a thrown
  // exception. Links to directories are listed but not entered, which is the iterator's default.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir, ec)) {
    all += entry.path().string() + "\n";
    // Only regular files are opened. Reading a planted FIFO would block, since nothing writes to
    // it; a link to a file does count as regular and adds its target's bytes, so a write through
    // the link is noticed as well.
    if (entry.is_regular_file(ec)) all += readAll(entry.path().string()) + "\n";
  }
  return all;
}

// Counts newline characters, not pieces of text, so a message that lacks its final newline gives 0
// and fails the check for one whole line.
int lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// A lock file that cannot be locked keeps nobody out, so no game runs on it: the best score of
// one game would fall to another's.
TEST(RefusedStartsTest, ALockFileThatCannotBeLockedStopsTheGame) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas capture nothing and get both paths as arguments. An
    // ASSERT inside one leaves only that lambda, not the test.
    void (*plant)(const std::string& lock, const std::string& dir);
    const char* said;
  };
  const Case cases[] = {
      {"a directory", [](const std::string& lock, const std::string&) { fs::create_directory(lock); },
       "is a directory"},
      {"a FIFO", [](const std::string& lock, const std::string&) { ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0); },
       "is a FIFO"},
      {"a link to a file",
       [](const std::string& lock, const std::string& dir) {
         // The temporary stream closes at the end of this statement, so the target exists with its
         // bytes before the link to it is made.
         std::ofstream(dir + "../elsewhere") << "1\n";
         fs::create_symlink(dir + "../elsewhere", lock);
       },
       "is a symbolic link"},
      {"a dangling link",
       [](const std::string& lock, const std::string& dir) { fs::create_symlink(dir + "gone", lock); },
       "is a symbolic link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessRun run;
    run.writeSettings({{"k_theme", 0}, {"sfx_enable", false}});
    const std::string lock = run.dataDir() + "ninefold.lock";
    c.plant(lock, run.dataDir());
    // Taken after the settings and the obstacle are in place, so that only what the run itself
    // does can make a difference.
    const std::string before = snapshot(run.path(""));
    // Status 1 is the refusal for the lock; the assets and data dirs refused in the tests below
    // give 2.
    EXPECT_EQ(run.run("wait 1\nbackground\n"), 1);
    const std::string said = run.stderrText();
    EXPECT_NE(said.find("ninefold: cannot lock data dir '" + run.dataDir() + "': " + lock + " " + c.said),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("nothing was started"), std::string::npos) << said;
    EXPECT_EQ(lines(said), 1) << said;
    EXPECT_TRUE(run.lastDump().is_null()) << "the game ran";
    // The run leaves its captured stderr and its script in the same tree. Both must go before the
    // comparison or it would fail each time; the stderr text was already copied into said above.
    std::filesystem::remove(run.path("stderr.txt"));
    std::filesystem::remove(run.path("script.txt"));
    EXPECT_EQ(snapshot(run.path("")), before);
  }
}

TEST(RefusedStartsTest, AssetsThatHoldNoGameStopItBeforeAnythingIsWritten) {
  HeadlessRun run;
  fs::create_directories(run.path("empty"));
  fs::create_directories(run.path("half/img4x"));
  // This directory has app.json and an img4x without its atlas files, so the refusal must name
  // just the two that are absent, where the empty directory gets all three named.
  std::ofstream(run.path("half/app.json")) << "{}";
  struct Case {
    std::string assets;
    std::string said;
  };
  const Case cases[] = {
      {"/nonexistent", "it does not exist"},
      {run.path("empty"), "it holds no app.json, img4x/atlas.png, img4x/atlas.plist"},
      {run.path("half"), "it holds no img4x/atlas.png, img4x/atlas.plist"},
      {run.path("half/app.json"), "it is not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.assets);
    // The loop variable is a reference into the array, so the pointer difference is the case's
    // index: data-0, data-1 and so on. With a name of its own, a case cannot be failed by a dir
    // that an earlier one made.
    const std::string data = run.path("data-" + std::to_string(&c - cases));
    // Given last, this --assets is the one taken.
    EXPECT_EQ(run.run("wait 1\n", "--data-dir '" + data + "' --assets '" + c.assets + "'"), 2);
    const std::string said = run.stderrText();
    // The whole of stderr is compared, so one extra line, or a second reason, fails the case.
    EXPECT_EQ(said, "ninefold: cannot use assets '" + c.assets + "': " + c.said + "; nothing was started\n");
    EXPECT_FALSE(fs::exists(data)) << "the data dir was made";
    EXPECT_TRUE(run.lastDump().is_null());
  }
}

TEST(RefusedStartsTest, ADanglingLinkAsTheDataDirIsNamedForWhatItIs) {
  HeadlessRun run;
  // Making a symbolic link does not need its target to exist, which is how the dangling link comes
  // about.
  fs::create_symlink(run.path("gone"), run.path("linked"));
  EXPECT_EQ(run.run("wait 1\n", "--data-dir '" + run.path("linked") + "/'"), 2);
  const std::string gone = run.path("gone");
  EXPECT_EQ(run.stderrText(), "ninefold: cannot use data dir '" + run.path("linked") +
                                  "/': it is a symbolic link to '" + gone + "', which does not exist\n");
  // The second link is a parent of the data dir instead of the dir itself, so the message has to
  // name the component that fails, not the full path given.
  fs::create_symlink(run.path("gone"), run.path("parent"));
  EXPECT_EQ(run.run("wait 1\n", "--data-dir '" + run.path("parent") + "/data/'"), 2);
  const std::string onTheWay = std::string("'").append(run.path("parent")) + "' on its way is a symbolic link to '";
  EXPECT_NE(run.stderrText().find(onTheWay + gone + "', which does not exist"), std::string::npos) << run.stderrText();
  // Making directories through either link could have created the target; its absence shows that
  // neither run did.
  EXPECT_FALSE(fs::exists(run.path("gone")));
}

TEST(RefusedStartsTest, AScriptLineWithANulIsQuotedWhole) {
  HeadlessRun run;
  // The s suffix keeps the length of the literal. As a plain C string the script would end at the
  // NUL, and the line would read 'ta'. The expected text holds the four visible characters \x00,
  // not the byte.
  EXPECT_EQ(run.run("wait 1\nta\0p 1 2\n"s), 2);
  EXPECT_EQ(run.stderrText(), "script:2: unknown command 'ta\\x00p'\n");
}

TEST(RefusedStartsTest, ARecordingThatCannotBeWrittenSaysWhy) {
  HeadlessRun run;
  // Runs the binary through the shell, as a window session under the dummy video driver, because
  // --record is refused together with --headless. The macros are string literals that join with
  // their neighbours. /dev/full can be opened but fails each write for lack of space.
  const std::string command = "SDL_VIDEODRIVER=dummy " NINEFOLD_BINARY " --mute --data-dir '" + run.dataDir() +
                              "' --assets '" NINEFOLD_TEST_ASSETS "' --record /dev/full 2>'" + run.path("said") + "'";
  const int status = std::system(command.c_str());
  // The status from system() is a wait status; its exit code means something only once the process
  // is known to have exited by itself.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string said = readAll(run.path("said"));
  EXPECT_NE(said.find("ninefold: cannot record to '/dev/full': No space left on device\n"), std::string::npos) << said;
}

}  // namespace
