// The saved-game reader on any bytes: it accepts exactly the files whose size and every value
// are in range and whose board play can leave (checked here against an independent reading of
// the layout), and an accepted file encodes back to the very same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/saved_game.h"
#include "fuzz/fuzz_check.h"

namespace {

std::int32_t fieldAt(std::string_view bytes, std::size_t offset) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
  return static_cast<std::int32_t>(v);
}

bool between(std::int32_t v, std::int32_t lo, std::int32_t hi) { return v >= lo && v <= hi; }

bool filledAt(std::string_view bytes, std::size_t row, std::size_t column) {
  return fieldAt(bytes, 8 * (9 * row + column)) == 1;
}

// A board play can leave: no row, column or 3x3 zone all filled.
bool hasNoFullUnit(std::string_view bytes) {
  for (std::size_t a = 0; a < 9; ++a) {
    bool row = true, column = true, zone = true;
    for (std::size_t b = 0; b < 9; ++b) {
      row = row && filledAt(bytes, a, b);
      column = column && filledAt(bytes, b, a);
      zone = zone && filledAt(bytes, 3 * (a / 3) + b / 3, 3 * (a % 3) + b % 3);
    }
    if (row || column || zone) return false;
  }
  return true;
}

// The layout: 81 cells of (state 0/1, colour -1..8, a filled one 0..8), then 3 slots of (shape
// 0..15, colour 0..8, visible 0/1), each field a little-endian int32; and the board is playable.
bool isUsableFile(std::string_view bytes) {
  if (bytes.size() != core::kSavedGameSize) return false;
  for (std::size_t cell = 0; cell < 81; ++cell) {
    const std::int32_t state = fieldAt(bytes, 8 * cell), colour = fieldAt(bytes, 8 * cell + 4);
    if (!between(state, 0, 1) || !between(colour, state == 1 ? 0 : -1, 8)) return false;
  }
  if (!hasNoFullUnit(bytes)) return false;
  for (std::size_t slot = 0; slot < 3; ++slot) {
    const std::size_t at = 648 + 12 * slot;
    if (!between(fieldAt(bytes, at), 0, 15) || !between(fieldAt(bytes, at + 4), 0, 8) ||
        !between(fieldAt(bytes, at + 8), 0, 1))
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto game = core::decodeSavedGame(bytes);
  FUZZ_CHECK(game.has_value() == isUsableFile(bytes));
  if (!game) return 0;
  for (const auto& row : game->cells)
    for (const core::SavedCell& cell : row) {
      FUZZ_CHECK(cell.state == 0 || cell.state == 1);
      FUZZ_CHECK(between(cell.color, -1, 8));
    }
  for (const core::SavedSlot& slot : game->tray) {
    FUZZ_CHECK(between(slot.shape, 0, 15));
    FUZZ_CHECK(between(slot.color, 0, 8));
  }
  const std::string again = core::encodeSavedGame(*game);
  FUZZ_CHECK(again == bytes);
  FUZZ_CHECK(core::decodeSavedGame(again) == game);
  return 0;
}
