/*
 * Writes and reads a game as a flat run of 32-bit fields with no header or version number. The
 * encoder and decoder walk the cells and then the tray in the same order, so a layout change has
 * to be made in both and in the size constants. Decoding checks the length, then the ranges, then
 * the board as a whole. Encoding checks nothing, so a game with a bad value is still written and
 * is refused only when read back.
 */
#include "core/saved_game.h"

#include "core/clearing.h"

namespace core {

namespace {

constexpr std::size_t kFieldSize = 4;
constexpr std::size_t kCellRecordSize = 2 * kFieldSize;
constexpr std::size_t kTrayOffset = kCellRecordSize * kBoardSide * kBoardSide;  // 648
constexpr std::size_t kSlotRecordSize = 3 * kFieldSize;
// Stops the build when the record sizes and the declared file size disagree: 648 + 12 * 3 = 684.
static_assert(kTrayOffset + kSlotRecordSize * kTraySlots == kSavedGameSize);

void putInt32(std::string& out, std::int32_t value) {
  // Shifting the unsigned form writes negative values bit for bit: -1 becomes four 0xFF bytes, and
  // 258 becomes 2, 1, 0, 0.
  const auto u = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((u >> shift) & 0xFFu));
}

std::int32_t getInt32(std::string_view bytes, std::size_t offset) {
  std::uint32_t u = 0;
  for (std::size_t i = 0; i < kFieldSize; ++i) {
    // Without the step through unsigned char, a byte of 0x80 or more would sign-extend where char
    // is signed and fill the higher bits. The index is not checked, so the caller must ensure that
    // four bytes exist at offset.
    u |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
  }
  return static_cast<std::int32_t>(u);
}

bool inRange(std::int32_t v, std::int32_t lo, std::int32_t hi) { return v >= lo && v <= hi; }

}  // namespace

std::string encodeSavedGame(const SavedGame& game) {
  std::string out;
  out.reserve(kSavedGameSize);
  for (const auto& row : game.cells) {
    for (const SavedCell& cell : row) {
      putInt32(out, cell.state);
      putInt32(out, cell.color);
    }
  }
  for (const SavedSlot& slot : game.tray) {
    putInt32(out, slot.shape);
    putInt32(out, slot.color);
    putInt32(out, slot.visible ? 1 : 0);
  }
  return out;
}

std::string unplayableBoard(const SavedGame& game) {
  BoardStates states{};
  for (int r = 0; r < kBoardSide; ++r)
    for (int c = 0; c < kBoardSide; ++c) {
      const SavedCell& cell = game.cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      // The range check in decodeSavedGame lets -1 through because empty cells may hold it, so a
      // filled cell with -1 has to be caught here.
      if (cell.state == 1 && cell.color < 0)
        return "filled cell (" + std::to_string(r) + ", " + std::to_string(c) + ") has no block colour";
      states[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = cell.state;
    }
  // The plan is made for the board as it stands, with no piece added, so whatever it lists was
  // already full. Only the first finding is reported, with rows before columns and columns before
  // zones.
  const ClearPlan full = planClear(states);
  if (!full.fullRows.empty()) return "row " + std::to_string(full.fullRows.front()) + " is full";
  if (!full.fullColumns.empty()) return "column " + std::to_string(full.fullColumns.front()) + " is full";
  if (!full.fullZones.empty())
    return "zone (" + std::to_string(full.fullZones.front().zoneRow) + ", " +
           std::to_string(full.fullZones.front().zoneCol) + ") is full";
  return {};
}

std::optional<SavedGame> decodeSavedGame(std::string_view bytes, std::string* why) {
  const auto refuse = [why](std::string reason) -> std::optional<SavedGame> {
    // *why is written only on refusal, so after a success it keeps whatever the caller had in it.
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  // This must stay ahead of the loops, whose reads rely on the exact length.
  if (bytes.size() != kSavedGameSize)
    return refuse(std::to_string(bytes.size()) + " bytes, not " + std::to_string(kSavedGameSize));
  SavedGame game;
  std::size_t offset = 0;
  for (auto& row : game.cells) {
    for (SavedCell& cell : row) {
      cell.state = getInt32(bytes, offset);
      cell.color = getInt32(bytes, offset + kFieldSize);
      offset += kCellRecordSize;
      if (!inRange(cell.state, 0, 1) || !inRange(cell.color, -1, kBlockColorCount - 1)) {
        return refuse("a value out of range");
      }
    }
  }
  for (SavedSlot& slot : game.tray) {
    slot.shape = getInt32(bytes, offset);
    slot.color = getInt32(bytes, offset + kFieldSize);
    // Kept as an integer until its range is checked; converted straight to bool, a stored 2 would
    // pass as true.
    const std::int32_t visible = getInt32(bytes, offset + 2 * kFieldSize);
    offset += kSlotRecordSize;
    if (!inRange(slot.shape, 0, kShapeCount - 1) || !inRange(slot.color, 0, kBlockColorCount - 1) ||
        !inRange(visible, 0, 1)) {
      return refuse("a value out of range");
    }
    slot.visible = visible == 1;
  }
  if (std::string unplayable = unplayableBoard(game); !unplayable.empty())
    return refuse("a board play cannot leave: " + unplayable);
  return game;
}

}  // namespace core
