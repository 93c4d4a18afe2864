// The headless script language and the command line.
#include <gtest/gtest.h>

#include <string>

#include "host/options.h"
#include "host/script.h"

using namespace std::string_literals;

TEST(ScriptTest, ParsesEveryCommand) {
  auto parsed = parseScript(
      "# a comment\n"
      "wait 0.5\n"
      "down 10 20\nmove 11 21 3\nup 12 22\ntap 1 2\n"
      "drag 1 2 3 4\ndrag 1 2 3 4 0.5   # trailing comment\n"
      "key back\nbackground\nforeground\n\n"
      "screenshot out.png\ndump state.json\nquit\n");
  ASSERT_TRUE(std::holds_alternative<std::vector<ScriptCommand>>(parsed)) << std::get<std::string>(parsed);
  const auto& c = std::get<std::vector<ScriptCommand>>(parsed);
  // Fifteen lines less the comment and the blank one. The size is asserted because the indexes
  // below, up to 12, rely on it.
  ASSERT_EQ(c.size(), 13u);
  EXPECT_EQ(c[0].kind, ScriptCommand::Kind::Wait);
  EXPECT_DOUBLE_EQ(c[0].numbers[0], 0.5);
  EXPECT_EQ(c[0].line, 2);
  // 'down 10 20' names no finger and gets 0, while the third number of 'move 11 21 3' is taken as
  // the finger.
  EXPECT_EQ(c[1].finger, 0);
  EXPECT_EQ(c[2].kind, ScriptCommand::Kind::Move);
  EXPECT_EQ(c[2].finger, 3);
  EXPECT_EQ(c[5].kind, ScriptCommand::Kind::Drag);
  // A drag without its fifth number has the default duration filled in at that place, so whoever
  // runs the command finds five numbers either way.
  EXPECT_DOUBLE_EQ(c[5].numbers[4], kDefaultDragSeconds);
  EXPECT_DOUBLE_EQ(c[6].numbers[4], 0.5);
  EXPECT_EQ(c[10].file, "out.png");
  EXPECT_EQ(c[12].kind, ScriptCommand::Kind::Quit);
}

// A script is refused as a whole: the result holds either the commands or one message, so in 'wait
// 1' followed by 'wait x' the good first line is not handed out. Refusing 'nan' matters because
// comparisons such as less or greater are false for it, so a range check could let it pass. A
// backslash in quoted text is doubled, which keeps a typed \x00 apart from a real NUL.
TEST(ScriptTest, BadLinesNameTheirLine) {
  struct Case {
    // A std::string, not a C string, so that the cases with a NUL keep what follows it.
    std::string text;
    const char* error;
  } cases[] = {
      {"jump 1 2", "script:1: unknown command 'jump'"},
      {"wait\n", "script:1: 'wait' takes 1 numbers, got 0"},
      {"wait 1\nwait x", "script:2: not a number: 'x'"},
      {"tap 1", "script:1: 'tap' takes 2 numbers, got 1"},
      {"drag 1 2 3", "script:1: 'drag' takes 4-5 numbers, got 3"},
      {"key home",
       "script:1: expected 'key NAME', NAME one of back, escape, tab, shift-tab, enter, space, 1, 2, "
       "3, left, right, up, down"},
      {"key",
       "script:1: expected 'key NAME', NAME one of back, escape, tab, shift-tab, enter, space, 1, 2, 3, "
       "left, right, up, down"},
      {"key 1 2",
       "script:1: expected 'key NAME', NAME one of back, escape, tab, shift-tab, enter, space, 1, 2, "
       "3, left, right, up, down"},
      {"\n\nscreenshot", "script:3: 'screenshot' needs one file name"},
      {"wait -1", "script:1: negative wait"},
      {"tap 1 nan", "script:1: not a number: 'nan'"},
      {"tap 1 2 3", "script:1: 'tap' takes 2 numbers, got 3"},
      {"down 1 2 3 4", "script:1: 'down' takes 2-3 numbers, got 4"},
      {"up 1 2 1.5", "script:1: finger id must be a whole number from 0 to 1000"},
      {"move 1 2 -1", "script:1: finger id must be a whole number from 0 to 1000"},
      // A day of game time at most: 2^31 s would keep the run busy for hours.
      {"wait 1\nwait 2147483648", "script:2: wait longer than a day (at most 86400 s a line)"},
      {"wait 86400.001", "script:1: wait longer than a day (at most 86400 s a line)"},
      {"wait 1e300", "script:1: wait longer than a day (at most 86400 s a line)"},
      {"drag 1 2 3 4 1e15", "script:1: drag longer than a day (at most 86400 s a line)"},
      // Quoted whole and shown as it is: a NUL, a terminal's escape, a byte of another encoding.
      {"wa\0it 1"s, "script:1: unknown command 'wa\\x00it'"},
      {"tap 1 \x1b[2J\xe9", "script:1: not a number: '\\x1b[2J\\xe9'"},
      {"wait\\x00", "script:1: unknown command 'wait\\\\x00'"},
      // A NUL would cut the name short: another file than the line names.
      {"screenshot shot.png\0.sh"s, "script:1: a file name cannot hold a NUL: 'shot.png\\x00.sh'"},
  };
  for (const Case& c : cases) {
    auto parsed = parseScript(c.text);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.error;
    // The full message is compared here, not just its beginning, so a change in wording has to be
    // made in this table too.
    EXPECT_EQ(std::get<std::string>(parsed), c.error);
  }
}

// Every key a player plays with has its word, and a recording writes back the word it reads
// (escape is the back key, written as `key back`).
TEST(ScriptTest, KeyLinesNameTheGamesKeys) {
  using engine::KeyCode;
  // Two spellings are kept because words and codes are not one to one: thirteen words name twelve
  // codes. Reading goes from word to code, and writing from code to written.
  const struct {
    const char* word;
    KeyCode code;
    const char* written;
  } cases[] = {
      {"back", KeyCode::KEY_BACK, "back"},
      {"escape", KeyCode::KEY_BACK, "back"},
      {"tab", KeyCode::KEY_TAB, "tab"},
      {"shift-tab", KeyCode::KEY_BACK_TAB, "shift-tab"},
      {"enter", KeyCode::KEY_ENTER, "enter"},
      {"space", KeyCode::KEY_SPACE, "space"},
      {"1", KeyCode::KEY_1, "1"},
      {"2", KeyCode::KEY_2, "2"},
      {"3", KeyCode::KEY_3, "3"},
      {"left", KeyCode::KEY_LEFT_ARROW, "left"},
      {"right", KeyCode::KEY_RIGHT_ARROW, "right"},
      {"up", KeyCode::KEY_UP_ARROW, "up"},
      {"down", KeyCode::KEY_DOWN_ARROW, "down"},
  };
  for (const auto& c : cases) {
    auto parsed = parseScript(std::string("key ") + c.word + "\n");
    ASSERT_TRUE(std::holds_alternative<std::vector<ScriptCommand>>(parsed)) << c.word;
    // at() throws on an empty list, so a line that parsed to no command fails the test instead of
    // reading past the end.
    const ScriptCommand& command = std::get<std::vector<ScriptCommand>>(parsed).at(0);
    EXPECT_EQ(command.kind, ScriptCommand::Kind::Key) << c.word;
    EXPECT_EQ(command.key, c.code) << c.word;
    // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(scriptKeyName(c.code), c.written) << c.word;
  }
  // A key without a word gives a null pointer, so a caller has to check before it prints the name.
  EXPECT_EQ(scriptKeyName(KeyCode::KEY_NONE), nullptr);
}

// The limit itself is allowed: 24 hours of 3600 s make 86400, for a wait and for a drag alike,
// while 86400.001 is refused in the table of bad lines.
TEST(ScriptTest, ADayOfGameTimeIsTheLongestLine) {
  auto parsed = parseScript("wait 86400\ndrag 1 2 3 4 86400\n");
  ASSERT_TRUE(std::holds_alternative<std::vector<ScriptCommand>>(parsed)) << std::get<std::string>(parsed);
  EXPECT_DOUBLE_EQ(std::get<std::vector<ScriptCommand>>(parsed)[0].numbers[0], kMaxWaitSeconds);
}

TEST(OptionsTest, AcceptsTheDocumentedOptions) {
  const char* argv[] = {"ninefold", "--device", "tablet",       "--seed", "42",         "--mute", "--headless",
                        "--script", "s.txt",    "--dump-state", "d.json", "--data-dir", "/tmp/x"};
  // The count is written by hand and must match the array: the program's name and twelve words
  // after it.
  auto parsed = parseHostOptions(13, argv);
  ASSERT_TRUE(std::holds_alternative<HostOptions>(parsed)) << std::get<std::string>(parsed);
  const HostOptions& o = std::get<HostOptions>(parsed);
  // No --screen is given, so the size comes from the device's name alone.
  EXPECT_EQ(o.frameWidth, 1536);
  EXPECT_EQ(o.frameHeight, 2048);
  EXPECT_EQ(o.seed, 42u);
  EXPECT_TRUE(o.mute && o.headless);
  EXPECT_EQ(o.scriptFile, "s.txt");
  // A recording needs a window session, so it is parsed by itself, without the --headless used
  // above.
  const char* window[] = {"ninefold", "--record", "bug.txt"};
  auto recording = parseHostOptions(3, window);
  ASSERT_TRUE(std::holds_alternative<HostOptions>(recording)) << std::get<std::string>(recording);
  EXPECT_EQ(std::get<HostOptions>(recording).recordFile, "bug.txt");
}

TEST(OptionsTest, TakesAValueAfterAnEqualsSign) {
  // Only the first equals sign divides name from value, so the data dir keeps its own: '/tmp/a=b'.
  const char* argv[] = {"ninefold", "--screen=640x1136", "--seed=7", "--data-dir=/tmp/a=b", "-h"};
  auto parsed = parseHostOptions(5, argv);
  ASSERT_TRUE(std::holds_alternative<HostOptions>(parsed)) << std::get<std::string>(parsed);
  const HostOptions& o = std::get<HostOptions>(parsed);
  EXPECT_EQ(o.frameWidth, 640);
  EXPECT_EQ(o.frameHeight, 1136);
  // Tells a size that was asked for from the default one. The window's run uses the difference: a
  // frame asked for is not fitted to the display.
  EXPECT_TRUE(o.frameGiven);
  EXPECT_EQ(o.seed, 7u);
  EXPECT_EQ(o.dataDir, "/tmp/a=b");
  // Help is an option like the others: parsing goes on to succeed, and the values before it are
  // still there.
  EXPECT_TRUE(o.help);
}

TEST(OptionsTest, RefusesBadValues) {
  // Inner vectors, so that each row carries its own argument count. The rows cover values out of
  // range (99999999999 is more than 32 bits hold), a value missing at the end or after the equals
  // sign, a value given to a plain switch, options that exclude or need each other, and a word
  // without dashes.
  const std::vector<std::vector<const char*>> bad = {
      {"ninefold", "--screen", "0x0"},
      {"ninefold", "--screen", "640"},
      {"ninefold", "--screen", "-1x5"},
      {"ninefold", "--seed", "x"},
      {"ninefold", "--seed", "99999999999"},
      {"ninefold", "--device", "watch"},
      {"ninefold", "--frobnicate"},
      {"ninefold", "--data-dir"},
      {"ninefold", "--script", "s.txt"},                // needs --headless
      {"ninefold", "--headless", "--record", "r.txt"},  // records a window session
      {"ninefold", "--record"},
      {"ninefold", "--seed="},
      {"ninefold", "--mute=1"},
      {"ninefold", "seed"},
  };
  // Each row has at least two words, so argv[1] can be printed to tell which one was accepted.
  for (const auto& argv : bad)
    EXPECT_TRUE(std::holds_alternative<std::string>(parseHostOptions(static_cast<int>(argv.size()), argv.data())))
        << argv[1];
}
