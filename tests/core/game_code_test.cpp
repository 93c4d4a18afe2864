/*
 * Checks that a recorded game survives being turned into text and back, and that replaying it
 * gives the score it was played to. playedGame produces honest records from a seed and a stream
 * position; the tests encode and decode them, hand them to verifyGame, or alter a copy first. The
 * expected scores come from a GameModel played directly, so the replay is measured against the
 * rules themselves.
 */
#include "core/game_code.h"

#include <gtest/gtest.h>

#include "core/game_model.h"
#include "core/game_over.h"

namespace {

// A whole game played by the rules: each drop the first tray piece that fits, where it first
// fits, until none does.
core::GameRecord playedGame(std::uint32_t seed, std::uint64_t startDrawn, int* finalScore) {
  core::GameRecord record{seed, startDrawn, {}};
  core::DealStream deal(seed);
  // Moves the stream to where the record says its game began, so the first tray comes from the
  // draws after startDrawn.
  deal.skip(startDrawn);
  core::GameModel game(deal);
  // Ends only if isOver turns true once no tray piece fits; otherwise the inner loop would find
  // nothing to drop and spin forever.
  while (!game.isOver()) {
    for (int slot = 0; slot < 3; ++slot) {
      if (!game.tray()[slot].inTray) continue;
      const std::optional<core::Cell> at = core::findFirstFit(game.states(), game.tray()[slot].piece.mask());
      if (!at) continue;
      EXPECT_TRUE(game.place(slot, at->row, at->col).placed);
      record.drops.push_back({slot, at->row, at->col});
      // Back to slot 0 after each drop, since the board has changed and a third drop brings a new
      // tray.
      break;
    }
  }
  *finalScore = game.score();
  return record;
}

TEST(GameCode, RoundTripsAndIsShort) {
  // Edges of the format: no drops, the largest seed, the last slot and cell {2, 8, 8}, and a start
  // position exactly at the replay limit.
  const core::GameRecord records[] = {
      {1, 0, {}},
      {4294967295u, 0, {{0, 0, 0}, {2, 8, 8}, {1, 4, 5}}},
      {20270103u, 300, {{1, 2, 3}}},
      {7, core::kMaxReplayedDraws, {{2, 0, 8}}},
  };
  for (const core::GameRecord& record : records) {
    const std::string code = encodeGameCode(record);
    EXPECT_EQ(code.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos)
        << code;
    std::string why;
    const std::optional<core::GameRecord> back = core::decodeGameCode(code, &why);
    ASSERT_TRUE(back.has_value()) << code << ": " << why;
    EXPECT_EQ(*back, record);
  }
  int score = 0;
  const core::GameRecord game = playedGame(5, 0, &score);
  const std::string code = encodeGameCode(game);
  // One byte a drop, four characters for three bytes, plus the header's six bytes.
  EXPECT_LE(code.size(), (game.drops.size() + 6) * 4 / 3 + 2);
}

TEST(GameCode, TextThatIsNoCodeIsRefusedWithAReason) {
  // The braced record has no type for argument-dependent lookup, so core:: is needed here, unlike
  // in the calls that pass a GameRecord.
  const std::string good = core::encodeGameCode({3, 0, {{0, 1, 1}}});
  const struct {
    std::string text;
    const char* what;
  } cases[] = {
      {"", "empty"},
      {"AQ", "too short"},
      {good.substr(0, 5), "cut in the header"},
      {"Ag" + good.substr(2), "another version"},
      {good + "!", "a character outside the alphabet"},
      {good.substr(0, good.size() - 1) + "+", "the other Base64 alphabet"},
      {core::encodeGameCode({3, core::kMaxReplayedDraws + 1, {}}), "a deal position past any game"},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so a reason left by the previous text cannot pass for this one's.
    std::string why;
    EXPECT_FALSE(core::decodeGameCode(c.text, &why).has_value()) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }
  // A drop byte past slot 2, row 8, column 8 (242).
  std::string why;
  EXPECT_FALSE(core::decodeGameCode("AQEAAAAA8w", &why).has_value());
  // The exact reason shows that the drop check refused the text, not an earlier one.
  EXPECT_EQ(why, "a drop outside the board");
}

TEST(GameCode, AWholeGameVerifiesToItsScore) {
  for (std::uint32_t seed : {1u, 77u, 20270103u}) {
    for (std::uint64_t start : {0ull, 42ull}) {
      int score = 0;
      const core::GameRecord record = playedGame(seed, start, &score);
      const std::optional<core::GameRecord> decoded = core::decodeGameCode(encodeGameCode(record));
      ASSERT_TRUE(decoded.has_value());
      const core::GameVerdict verdict = core::verifyGame(*decoded);
      EXPECT_EQ(verdict.refusedDrop, 0);
      EXPECT_EQ(verdict.score, score);
      EXPECT_EQ(verdict.placements, static_cast<int>(record.drops.size()));
      EXPECT_TRUE(verdict.over);
    }
  }
}

TEST(GameCode, ATamperedGameIsRefusedAtTheFirstDropTheRulesRefuse) {
  int score = 0;
  const core::GameRecord honest = playedGame(77, 0, &score);
  ASSERT_GT(honest.drops.size(), 12u);
  // The second drop made with the first drop's slot, or where the first drop's piece lies.
  core::GameRecord usedSlot = honest;
  // A new tray comes only after three placements, so at the second drop this slot is still empty.
  usedSlot.drops[1].slot = honest.drops[0].slot;
  core::GameRecord filled = honest;
  {
    core::DealStream deal(77);
    core::GameModel game(deal);
    ASSERT_TRUE(game.place(honest.drops[0].slot, honest.drops[0].row, honest.drops[0].col).placed);
    const int slot = honest.drops[1].slot;
    bool found = false;
    for (int r = 0; r < 9 && !found; ++r)
      for (int c = 0; c < 9 && !found; ++c)
        if (game.states()[r][c] == 1 && !game.fits(slot, r, c)) {
          filled.drops[1] = {slot, r, c};
          found = true;
        }
    ASSERT_TRUE(found);
  }
  for (const core::GameRecord* tampered : {&usedSlot, &filled}) {
    const core::GameVerdict verdict = core::verifyGame(*tampered);
    // Drops are numbered from 1, with 0 for none refused, so the altered drops[1] is reported as 2
    // and one placement stands before it.
    EXPECT_EQ(verdict.refusedDrop, 2);
    EXPECT_EQ(verdict.placements, 1);
  }
  // A drop after the game has ended.
  core::GameRecord longer = honest;
  longer.drops.push_back({0, 0, 0});
  const core::GameVerdict verdict = core::verifyGame(longer);
  // The added drop is the last: after 30 honest drops it would be number 31, and the score stays
  // that of the honest game.
  EXPECT_EQ(verdict.refusedDrop, static_cast<int>(longer.drops.size()));
  EXPECT_EQ(verdict.score, score);
  // Another seed deals other pieces: the same drops stop early.
  core::GameRecord reseeded = honest;
  reseeded.seed = 78;
  EXPECT_NE(core::verifyGame(reseeded).refusedDrop, 0);
}

}  // namespace
