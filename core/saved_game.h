#pragma once
// The saved-game file's content and its fixed 684-byte little-endian form: the 81 cells
// (state, colour index) bottom row first, then the three tray slots (shape, colour, visible).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/board.h"
#include "core/geometry.h"

namespace core {

// Appended directly to the writable directory; the first character is a backslash.
inline constexpr const char* kSavedGameFileName = "\\ada13.p";
inline constexpr std::size_t kSavedGameSize = 684;

struct SavedCell {
  std::int32_t state = 0;   // 0 empty, 1 filled
  std::int32_t color = -1;  // palette index 0..8, or -1 for a colour off the palette
  friend bool operator==(const SavedCell&, const SavedCell&) = default;
};

struct SavedSlot {
  std::int32_t shape = 0;  // 0..15
  std::int32_t color = 0;  // 0..8
  bool visible = false;    // still in the tray
  friend bool operator==(const SavedSlot&, const SavedSlot&) = default;
};

struct SavedGame {
  std::array<std::array<SavedCell, kBoardSide>, kBoardSide> cells{};  // [row][column]
  std::array<SavedSlot, kTraySlots> tray{};
  friend bool operator==(const SavedGame&, const SavedGame&) = default;
};

// The 684 bytes of the file, independent of the host's byte order.
std::string encodeSavedGame(const SavedGame& game);

// Reads a file's bytes. Refuses the whole file (nullopt, with the reason in *why when given)
// unless it is exactly 684 bytes, every value is in range (cell state 0/1, cell colour -1..8,
// shape 0..15, tray colour 0..8, visible 0/1), so that nothing read can index the shape table or
// the palette out of range, and its board is one that play can leave (unplayableBoard).
std::optional<SavedGame> decodeSavedGame(std::string_view bytes, std::string* why = nullptr);

// Why a board in range could not have come from play, or empty when it could. Every release
// clears what it completes before the next save, so a saved board never holds a full row,
// column or zone (a release on it would score units no placement completed); and a filled cell
// is always painted in its piece's block colour. (An empty cell may keep a block colour: it was
// saved while its clear animation ran.)
std::string unplayableBoard(const SavedGame& game);

}  // namespace core
