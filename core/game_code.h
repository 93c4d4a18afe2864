#pragma once
// A game as a few bytes: the seed of its deal stream, how far the stream was drawn when the
// game began, and its drops (slot, row, column). Written as URL-safe Base64 text, so that a game
// can be shared as a link and checked by the rules alone.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

struct Drop {
  int slot = 0;
  int row = 0;
  int col = 0;
  friend bool operator==(const Drop&, const Drop&) = default;
};

struct GameRecord {
  std::uint32_t seed = 1;
  std::uint64_t startDrawn = 0;  // numbers drawn from the seeded stream before the game's first deal
  std::vector<Drop> drops;
  friend bool operator==(const GameRecord&, const GameRecord&) = default;
};

// The code's text: A-Z a-z 0-9 - _, no padding; one drop is one byte (4/3 of a character).
std::string encodeGameCode(const GameRecord& record);
// The record of a code, or nullopt (with the reason in *why) for text that is not one.
std::optional<GameRecord> decodeGameCode(std::string_view code, std::string* why = nullptr);

struct GameVerdict {
  int score = 0;        // after the last drop the rules took
  int placements = 0;   // drops taken
  int refusedDrop = 0;  // 1-based index of the first drop the rules refuse; 0 when all were taken
  bool over = false;    // the game had ended (no tray piece fits) after the last drop taken
};

// Plays the record on a new game with the rules alone.
GameVerdict verifyGame(const GameRecord& record);

}  // namespace core
