/*
 * Runs the two game-code commands against temporary streams and checks their exit status, output
 * and error text. One takes a code made by really playing a seeded game, so the expected score
 * comes from the model itself and not from a constant. The other reads the code out of a settings
 * file in a data directory, which the test rewrites for each case.
 */
#include "host/game_code_commands.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "core/game_code.h"
#include "core/game_model.h"
#include "core/game_over.h"

namespace {

struct Captured {
  int status = 0;
  std::string out, err;
};

// Rewinds first, since the command leaves the position at the end of what it wrote. It also closes
// the stream, so each one can be read only once.
std::string readAll(std::FILE* f) {
  std::rewind(f);
  std::string text;
  char buf[256];
  while (std::fgets(buf, sizeof buf, f)) text += buf;
  std::fclose(f);
  return text;
}

Captured verify(const std::string& code) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  Captured c;
  c.status = verifyGameCode(code, out, err);
  c.out = readAll(out);
  c.err = readAll(err);
  return c;
}

// Three drops of a seeded game, each the first piece that fits where it first fits.
core::GameRecord threeDrops(int* score) {
  // The seed here must equal the one given to the DealStream below, or a replay would deal other
  // pieces than those placed.
  core::GameRecord record{31, 0, {}};
  core::GameModel game{core::DealStream(31)};
  for (int k = 0; k < 3; ++k) {
    const auto at = core::findFirstFit(game.states(), game.tray()[k].piece.mask());
    game.place(k, at->row, at->col);
    record.drops.push_back({k, at->row, at->col});
  }
  *score = game.score();
  return record;
}

TEST(GameCodeCommands, AnHonestGameGivesItsScore) {
  int score = 0;
  const Captured c = verify(core::encodeGameCode(threeDrops(&score)));
  EXPECT_EQ(c.status, 0);
  EXPECT_EQ(c.out, "score " + std::to_string(score) + " after 3 drops, still playing\n");
  EXPECT_EQ(c.err, "");
}

TEST(GameCodeCommands, ATamperedGameNamesTheRefusedDropAndACodeThatIsNoneSaysWhy) {
  int score = 0;
  core::GameRecord tampered = threeDrops(&score);
  // The first drop used slot 0, so the third now names a slot that is already empty.
  tampered.drops[2].slot = tampered.drops[0].slot;  // a slot already placed
  const Captured refused = verify(core::encodeGameCode(tampered));
  EXPECT_EQ(refused.status, 1);
  // The message counts from one: index 2 reads as drop 3 and slot 0 as slot 1. Only the prefix is
  // compared, leaving the row and what follows free.
  EXPECT_EQ(refused.out.rfind("refused: drop 3 (slot 1 at row ", 0), 0u) << refused.out;

  const Captured garbage = verify("not a code!");
  EXPECT_EQ(garbage.status, 2);
  EXPECT_EQ(garbage.out, "");
  EXPECT_NE(garbage.err.find("cannot verify the game: "), std::string::npos);
}

}  // namespace

namespace {

TEST(GameCodeCommands, PrintsTheDataDirsCodeOrSaysThereIsNone) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("ninefold-code-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string code = core::encodeGameCode({9, 0, {{0, 1, 2}}});
  const struct {
    const char* what;
    std::optional<std::string> settings;  // nullopt: no settings file
    int status;
    std::string out;
  } cases[] = {
      {"a kept code", R"({"ninefold_game_code": ")" + code + R"("})", 0, code + "\n"},
      {"no settings file", std::nullopt, 1, ""},
      {"no key", R"({"iscontinue": true})", 1, ""},
      {"an empty code", R"({"ninefold_game_code": ""})", 1, ""},
      {"not a code", R"({"ninefold_game_code": "??"})", 1, ""},
      {"not JSON", "{", 1, ""},
  };
  for (const auto& c : cases) {
    // Without this the case with no settings file would find the one left by the case before it.
    std::filesystem::remove(dir / "settings.json");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // command reads it.
    if (c.settings) std::ofstream(dir / "settings.json") << *c.settings;
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    EXPECT_EQ(printGameCode(dir.string(), out, err), c.status) << c.what;
    EXPECT_EQ(readAll(out), c.out) << c.what;
    const std::string said = readAll(err);
    // Something must be said on the error stream exactly when the status is not 0.
    EXPECT_EQ(said.empty(), c.status == 0) << c.what << ": " << said;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
