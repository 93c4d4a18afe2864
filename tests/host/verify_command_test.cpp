/*
 * Checks the command that replays a game from its code and reports whether it holds up. A short
 * seeded game is played on the real model while its drops are recorded; the record is encoded, and
 * the code goes to the command with temporary files in place of its output streams. Status 0 comes
 * with the score, 1 with the refused drop on the output, and 2 with a reason on the error stream
 * for text that is no code.
 */
#include "host/verify_command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/game_code.h"
#include "core/game_model.h"
#include "core/game_over.h"

namespace {

struct Captured {
  int status = 0;
  std::string out, err;
};

// The command leaves the position at the end of what it wrote, so the file is rewound first.
// Closing it also deletes it, as tmpfile() promises, so the handle is finished after this call.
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
  // The seed in the record and the one for the deal below must be the same, or the replay would
  // deal other pieces than those dropped here.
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

TEST(VerifyCommand, AnHonestGameGivesItsScore) {
  int score = 0;
  const Captured c = verify(core::encodeGameCode(threeDrops(&score)));
  EXPECT_EQ(c.status, 0);
  EXPECT_EQ(c.out, "score " + std::to_string(score) + " after 3 drops, still playing\n");
  EXPECT_EQ(c.err, "");
}

TEST(VerifyCommand, ATamperedGameNamesTheRefusedDropAndACodeThatIsNoneSaysWhy) {
  int score = 0;
  core::GameRecord tampered = threeDrops(&score);
  // Drop 3 now uses slot 0 again, which the first drop emptied. The message counts from one, hence
  // 'drop 3 (slot 1'.
  tampered.drops[2].slot = tampered.drops[0].slot;  // a slot already placed
  const Captured refused = verify(core::encodeGameCode(tampered));
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out.rfind("refused: drop 3 (slot 1 at row ", 0), 0u) << refused.out;

  const Captured garbage = verify("not a code!");
  EXPECT_EQ(garbage.status, 2);
  EXPECT_EQ(garbage.out, "");
  EXPECT_NE(garbage.err.find("cannot verify the game: "), std::string::npos);
}

}  // namespace
