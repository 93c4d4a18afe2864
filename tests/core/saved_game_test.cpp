/*
 * Fixes the byte layout of a saved game and the conditions under which one is refused. Encoding
 * writes 81 cells and then three tray slots as little-endian 32-bit integers; decoding accepts
 * only that exact size, values within range, and a board that play could leave behind. Most
 * refusal tests encode a good game, overwrite a single integer in the bytes and decode the result.
 * A refusal returns no game and, if the caller passes a string, puts the reason in it.
 */
#include "core/saved_game.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Assembles the value as unsigned and converts at the end, so the top byte is never shifted into a
// sign bit. The caller must leave four bytes after the offset.
std::int32_t int32At(const std::string& bytes, std::size_t offset) {
  std::uint32_t u = 0;
  for (std::size_t i = 0; i < 4; ++i)
    u |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
  return static_cast<std::int32_t>(u);
}

// The counterpart of int32At: it overwrites four bytes in place, so the size stays right and a
// refusal must come from the value itself.
void patchInt32(std::string& bytes, std::size_t offset, std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((u >> (8 * i)) & 0xFFu);
}

// Relies on a default SavedGame having empty cells with colour -1. The tray is filled in because a
// tray colour of -1 would be refused on decoding.
core::SavedGame emptyBoardWithTray() {
  core::SavedGame game;
  game.tray = {{{3, 5, true}, {0, 0, true}, {15, 8, true}}};
  return game;
}

// Each cell takes 8 bytes, state then colour, and each tray slot 12 bytes, shape, colour, then
// visibility: 81 * 8 + 3 * 12 = 648 + 36 = 684.
TEST(SavedGame, EmptyBoardFileLayout) {
  const std::string bytes = core::encodeSavedGame(emptyBoardWithTray());
  ASSERT_EQ(bytes.size(), 684u);
  for (std::size_t cell = 0; cell < 81; ++cell) {
    EXPECT_EQ(int32At(bytes, 8 * cell), 0) << cell;
    EXPECT_EQ(int32At(bytes, 8 * cell + 4), -1) << cell;
  }
  const std::int32_t tray[9] = {3, 5, 1, 0, 0, 1, 15, 8, 1};
  for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(int32At(bytes, 648 + 4 * i), tray[i]) << i;
  // Little-endian on every host: -1 is four 0xFF bytes, 15 is 0F 00 00 00.
  EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\xFF'));
  // Offset 672 is 648 + 2 * 12, the shape of the third slot. The explicit length is needed because
  // the literal contains zero bytes.
  EXPECT_EQ(bytes.substr(672, 4), std::string("\x0F\x00\x00\x00", 4));
}

TEST(SavedGame, CellsAreStoredBottomRowFirst) {
  core::SavedGame game = emptyBoardWithTray();
  game.cells[2][5] = {1, 7};
  game.cells[8][0] = {0, 3};  // emptied by a clear whose animation was still running
  game.tray[1].visible = false;
  const std::string bytes = core::encodeSavedGame(game);
  // The cell index is 9 * row + column, so (2, 5) is cell 23 and its state starts at byte 184.
  EXPECT_EQ(int32At(bytes, 8 * (9 * 2 + 5)), 1);
  EXPECT_EQ(int32At(bytes, 8 * (9 * 2 + 5) + 4), 7);
  EXPECT_EQ(int32At(bytes, 8 * (9 * 8 + 0) + 4), 3);
  // Visibility is the third integer of a slot, at 648 + 8 = 656 for the first one; adding 12 moves
  // to the second.
  EXPECT_EQ(int32At(bytes, 656 + 12), 0);
}

TEST(SavedGame, RoundTrip) {
  core::SavedGame game;
  for (int r = 0; r < 9; ++r) {
    for (int c = 0; c < 9; ++c) {
      // This amounts to filling the cells where r + c is a multiple of 4, so no row, column or
      // zone is complete. A pattern that completed one would be refused on decoding and the round
      // trip would fail.
      const bool filled = (r * 7 + c * 3) % 4 == 0;
      game.cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = {filled ? 1 : 0,
                                                                              filled ? (r + c) % 9 : -1};
    }
  }
  game.tray = {{{15, 8, false}, {10, 0, true}, {0, 4, true}}};
  const auto decoded = core::decodeSavedGame(core::encodeSavedGame(game));
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(*decoded, game);
}

TEST(SavedGame, RefusesWrongSizes) {
  const std::string good = core::encodeSavedGame(emptyBoardWithTray());
  // 648 bytes is a whole board with no tray, and 683 is a single byte short.
  for (std::size_t size : {std::size_t{0}, std::size_t{4}, std::size_t{648}, std::size_t{683}}) {
    EXPECT_EQ(core::decodeSavedGame(good.substr(0, size)), std::nullopt) << size;
  }
  EXPECT_EQ(core::decodeSavedGame(good + '\0'), std::nullopt);
  EXPECT_EQ(core::decodeSavedGame(good + good), std::nullopt);
}

TEST(SavedGame, RefusesAnyValueOutOfRange) {
  struct Case {
    const char* field;
    std::size_t offset;
    std::int32_t value;
    bool accepted;
  };
  // Offsets 8 * 40 and 8 * 80 are cells (4, 4) and (8, 8). A cell colour may be -1 to 8, but a
  // tray colour must be 0 to 8. The huge shape has a zero low byte, so it is refused only if the
  // whole integer is checked, not just its first byte.
  const Case cases[] = {
      {"cell state 2", 8 * 40, 2, false},      {"cell state -1", 8 * 80, -1, false},
      {"cell colour 9", 8 * 40 + 4, 9, false}, {"cell colour -2", 4, -2, false},
      {"cell colour 8", 8 * 80 + 4, 8, true},  {"shape 16", 648, 16, false},
      {"shape -1", 648 + 24, -1, false},       {"shape 15", 648 + 12, 15, true},
      {"tray colour 9", 652, 9, false},        {"tray colour -1", 652 + 12, -1, false},
      {"tray colour 0", 652 + 24, 0, true},    {"visible 2", 656, 2, false},
      {"visible -1", 656 + 24, -1, false},     {"visible 0", 656 + 12, 0, true},
      {"huge shape", 648, 0x01000000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    std::string bytes = core::encodeSavedGame(emptyBoardWithTray());
    patchInt32(bytes, c.offset, c.value);
    EXPECT_EQ(core::decodeSavedGame(bytes).has_value(), c.accepted);
  }
}

// Each unit a release would clear, and each filled cell left without its piece's colour, makes a
// board that play never saves; the reason names what is wrong. Boards one cell short of those
// are kept, as is an empty cell still holding the colour of a clear in progress.
TEST(SavedGame, RefusesBoardsThatPlayCannotLeave) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> filled;  // (row, column), in colour 4
    std::string reason;                       // empty: accepted
  };
  // The default skip of -1 matches no cell, so the whole unit is filled; a value from 0 to 8
  // leaves one gap.
  const auto row = [](int r, int skip = -1) {
    std::vector<std::pair<int, int>> cells;
    for (int c = 0; c < 9; ++c)
      if (c != skip) cells.push_back({r, c});
    return cells;
  };
  const auto column = [](int c, int skip = -1) {
    std::vector<std::pair<int, int>> cells;
    for (int r = 0; r < 9; ++r)
      if (r != skip) cells.push_back({r, c});
    return cells;
  };
  // Walks the zone's nine cells row by row. In zone (1, 1), i = 5 gives row 3 + 1 = 4 and column 3
  // + 2 = 5; skip 4 leaves out the centre cell.
  const auto zone = [](int zr, int zc, int skip = -1) {
    std::vector<std::pair<int, int>> cells;
    for (int i = 0; i < 9; ++i)
      if (i != skip) cells.push_back({3 * zr + i / 3, 3 * zc + i % 3});
    return cells;
  };
  const Case cases[] = {
      {"bottom row full", row(0), "a board play cannot leave: row 0 is full"},
      {"top row full", row(8), "a board play cannot leave: row 8 is full"},
      {"column 4 full", column(4), "a board play cannot leave: column 4 is full"},
      {"last column full", column(8), "a board play cannot leave: column 8 is full"},
      {"centre zone full", zone(1, 1), "a board play cannot leave: zone (1, 1) is full"},
      {"corner zone full", zone(2, 2), "a board play cannot leave: zone (2, 2) is full"},
      {"a row one short", row(3, 8), ""},
      {"a column one short", column(0, 0), ""},
      {"a zone one short", zone(0, 2, 4), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    core::SavedGame game = emptyBoardWithTray();
    for (auto [r, col] : c.filled) game.cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(col)] = {1, 4};
    // unplayableBoard returns the reason as text, and an empty text means the board is acceptable.
    // The decoder must reach the same verdict from the bytes.
    EXPECT_EQ(core::unplayableBoard(game).empty(), c.reason.empty());
    std::string why;
    const auto decoded = core::decodeSavedGame(core::encodeSavedGame(game), &why);
    EXPECT_EQ(decoded.has_value(), c.reason.empty());
    // The reason is compared only after a refusal, so nothing is assumed about the string when
    // decoding succeeds.
    EXPECT_EQ(decoded ? std::string() : why, c.reason);
  }

  std::string bytes = core::encodeSavedGame(emptyBoardWithTray());
  patchInt32(bytes, 8 * 30, 1);  // cell (3, 3) filled, its colour left at -1
  std::string why;
  EXPECT_EQ(core::decodeSavedGame(bytes, &why), std::nullopt);
  EXPECT_EQ(why, "a board play cannot leave: filled cell (3, 3) has no block colour");
  // The bytes still hold the filled state from the patch above, so changing the colour from -1 to
  // 0, the lowest block colour, is all that makes the board acceptable.
  patchInt32(bytes, 8 * 30 + 4, 0);
  EXPECT_TRUE(core::decodeSavedGame(bytes).has_value()) << "filled in colour 0";
  patchInt32(bytes, 8 * 30, 0);  // empty, but still in the colour of a piece being cleared
  EXPECT_TRUE(core::decodeSavedGame(bytes).has_value());
}

TEST(SavedGame, RefusalsSayWhy) {
  std::string why;
  EXPECT_EQ(core::decodeSavedGame(std::string(683, '\0'), &why), std::nullopt);
  EXPECT_EQ(why, "683 bytes, not 684");
  std::string bytes = core::encodeSavedGame(emptyBoardWithTray());
  // Shape 16 is one past the last valid shape. Unlike the size and board reasons, this message
  // does not say which value was wrong.
  patchInt32(bytes, 648, 16);
  EXPECT_EQ(core::decodeSavedGame(bytes, &why), std::nullopt);
  EXPECT_EQ(why, "a value out of range");
}

}  // namespace
