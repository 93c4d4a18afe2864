// A recording's header: what it gives back, what it refuses (above all, a file name that would
// reach outside the data dir), and the data dir's files written only into an empty one.
#include "host/script_header.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/script.h"
#include "host/start_files.h"

using namespace std::string_literals;

TEST(ScriptHeaderTest, FormatsAndTakesBackTheSameHeader) {
  ScriptHeader h;
  h.clockSeed = 1700000000u;
  // The largest value of 32 bits, the top of the range a seed may have.
  h.randomSeed = 4294967295u;
  h.frameWidth = 1080;
  h.frameHeight = 1920;
  h.daily = true;
  h.startFilesGiven = true;
  // The three files try what a line of text could lose: a name with a backslash, contents made of
  // NUL bytes, and a file in a subdirectory with no bytes at all.
  h.startFiles = {{"settings.json", "{\"k_theme\":1}"}, {"\\ada13.p", std::string(684, '\0')}, {"daily/x", ""}};
  const std::string text = "# a recording\n" + formatScriptHeader(h) + "wait 1\ntap 1 2\n";
  auto taken = takeScriptHeader(text);
  // The text after << is evaluated only when the check fails, so taking the string out of the
  // variant here does not throw on success.
  ASSERT_TRUE(std::holds_alternative<ScriptWithHeader>(taken)) << std::get<std::string>(taken);
  EXPECT_EQ(std::get<ScriptWithHeader>(taken).header, h);
  // The commands keep their line numbers.
  auto parsed = parseScript(std::get<ScriptWithHeader>(taken).commands);
  ASSERT_TRUE(std::holds_alternative<std::vector<ScriptCommand>>(parsed)) << std::get<std::string>(parsed);
  EXPECT_EQ(std::get<std::vector<ScriptCommand>>(parsed).at(1).line, 9);

  ScriptHeader empty;
  // A seed of zero is a seed given: it is written out, not taken for none.
  empty.seed = 0;
  // Given but without files is a statement of its own, 'data-dir empty', and differs from a header
  // that says nothing about the data dir.
  empty.startFilesGiven = true;
  EXPECT_EQ(formatScriptHeader(empty), "seed 0\ndata-dir empty\n");
  auto back = takeScriptHeader(formatScriptHeader(empty));
  ASSERT_TRUE(std::holds_alternative<ScriptWithHeader>(back));
  EXPECT_EQ(std::get<ScriptWithHeader>(back).header, empty);
}

TEST(ScriptHeaderTest, ReadsWordsAcrossAnyWhiteSpaceAndLineEnding) {
  // Tabs, runs of spaces, CRLF line ends, blank lines and a last line without its newline.
  const std::string text = "seed\t7\r\n\n  screen   10x20 # the frame\r\n\v daily\f\nwait 1\r\n\ntap 1 2";
  auto taken = takeScriptHeader(text);
  ASSERT_TRUE(std::holds_alternative<ScriptWithHeader>(taken)) << std::get<std::string>(taken);
  const ScriptWithHeader& got = std::get<ScriptWithHeader>(taken);
  EXPECT_EQ(got.header.seed, 7u);
  EXPECT_EQ(got.header.frameWidth, 10);
  EXPECT_EQ(got.header.frameHeight, 20);
  EXPECT_TRUE(got.header.daily);
  EXPECT_EQ(got.commands, "\n\n\n\nwait 1\r\n\ntap 1 2\n");
  // A header word that follows a space-only line still counts its line.
  auto late = takeScriptHeader("wait 1\n \t\nseed 3\n");
  ASSERT_TRUE(std::holds_alternative<std::string>(late));
  // rfind with position 0 can match only at the start, so this asks whether the message begins
  // with the given text.
  EXPECT_EQ(std::get<std::string>(late).rfind("script:3: 'seed' belongs to the header", 0), 0u);
}

TEST(ScriptHeaderTest, RefusesWhatAReplayCannotTrust) {
  struct Case {
    std::string text;
    // Only the beginning of the message; several cases stop before its end.
    const char* error;
  } cases[] = {
      {"data-file ../settings.json e30=", "script:1: '../settings.json' is not a file name inside the data dir"},
      {"data-file /etc/passwd e30=", "script:1: '/etc/passwd' is not a file name inside the data dir"},
      {"data-file daily/../../x e30=", "script:1: 'daily/../../x' is not a file name"},
      {"data-file a//b e30=", "script:1: 'a//b' is not a file name"},
      {"data-file ninefold.lock e30=", "script:1: 'ninefold.lock' is not a file name"},
      {"data-file .ninefold-settings.json.12.3.tmp e30=", "script:1: '.ninefold-settings.json.12.3.tmp' is not"},
      {"data-file settings.json e30\n", "script:1: the data file 'settings.json' is not Base64"},
      {"data-file a e30=\ndata-file a e30=", "script:2: a second data file 'a'"},
      {"data-dir empty\ndata-file a e30=", "script:2: a data file after 'data-dir empty'"},
      {"data-file a e30=\ndata-dir empty", "script:2: 'data-dir empty' with other lines about the data dir"},
      {"data-dir full", "script:1: expected 'data-dir empty'"},
      {"seed 1\nclock 2 3", "script:2: a second seed"},
      {"seed 4294967296", "script:1: expected 'seed N', N from 0 to 4294967295"},
      {"seed -1", "script:1: expected 'seed N'"},
      {"clock 1", "script:1: expected 'clock N M'"},
      {"screen 0x100", "script:1: expected 'screen WxH', each side from 1 to 8192"},
      {"screen 100x100\nscreen 100x100", "script:2: a second screen"},
      {"wait 1\nseed 3", "script:2: 'seed' belongs to the header, before the first input"},
  };
  for (const Case& c : cases) {
    auto taken = takeScriptHeader(c.text);
    // ASSERT, because taking the string out of a header that was wrongly accepted would throw on
    // the next line.
    ASSERT_TRUE(std::holds_alternative<std::string>(taken)) << c.text;
    EXPECT_EQ(std::get<std::string>(taken).rfind(c.error, 0), 0u) << std::get<std::string>(taken);
  }
}

TEST(ScriptHeaderTest, StartFilesGoOnlyIntoAnEmptyDataDir) {
  namespace fs = std::filesystem;
  // The process id keeps two test runs at the same time out of each other's tree; the removal
  // after it clears what an earlier process with the same id may have left.
  const fs::path root = fs::temp_directory_path() / ("ninefold-start-" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path from = root / "from", to = root / "to", outside = root / "outside";
  fs::create_directories(from / "daily");
  fs::create_directories(to);
  fs::create_directories(outside);
  std::ofstream(from / "settings.json") << "{}";
  std::ofstream(from / "\\ada13.p", std::ios::binary) << std::string(684, '\x01');
  std::ofstream(from / "daily" / "settings.json") << "{\"a\":1}";
  std::ofstream(from / "ninefold.lock") << "123";
  std::ofstream(from / ".ninefold-settings.json.5.1.tmp") << "half";
  // A link to a directory outside, which must be neither followed nor listed among the start
  // files.
  fs::create_symlink(outside, from / "link");

  std::vector<std::string> left;
  const std::vector<StartFile> files = readStartFiles(from.string() + "/", &left);
  // Six entries lie at the top of the source dir or below 'daily'. The lock, the half-written
  // temporary file and the link are passed over, which leaves three; the size is asserted first
  // because the indexes below depend on it.
  ASSERT_EQ(files.size(), 3u);
  // The order is that of the name's bytes: backslash (0x5C) comes before 'd' (0x64), and that
  // before 's' (0x73).
  EXPECT_EQ(files[0].name, "\\ada13.p");
  EXPECT_EQ(files[1].name, "daily/settings.json");
  EXPECT_EQ(files[2].name, "settings.json");
  // Of the entries passed over, none is reported here.
  EXPECT_TRUE(left.empty());

  // The lock alone does not make a data dir taken; a link through which a file would land
  // elsewhere does.
  std::ofstream(to / "ninefold.lock") << "9";
  // An empty string means success; otherwise it holds the reason. The target has no 'daily' yet,
  // so placing the files has to make that directory as well.
  EXPECT_EQ(placeStartFiles(to.string() + "/", files), "");
  for (const StartFile& f : files) {
    std::ifstream in(to / f.name, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), f.bytes) << f.name;
  }
  const fs::path taken = root / "taken";
  fs::create_directories(taken);
  // Here 'daily/settings.json' would be written through the link into the outside directory.
  fs::create_symlink(outside, taken / "daily");
  EXPECT_EQ(placeStartFiles(taken.string() + "/", files), "it is not empty (it holds 'daily')");
  EXPECT_TRUE(fs::is_empty(outside));
  // settings.json would not pass through the link, yet it must be absent too: the refusal comes
  // before the first file, not halfway through them.
  EXPECT_FALSE(fs::exists(taken / "settings.json"));
  fs::remove_all(root);
}
