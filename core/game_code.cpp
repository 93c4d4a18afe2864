/*
 * Turns a game record into short URL-safe text and back, and judges a record by replaying it.
 * Encoding and decoding share one byte layout: a version byte, four seed bytes with the low byte
 * first, a varint of the start position, then one byte a drop until the end. Decoding checks form
 * and ranges alone; whether the drops obey the rules is settled by verifyGame, which plays them on
 * a fresh model.
 */
#include "core/game_code.h"

#include "core/base64.h"
#include "core/board.h"
#include "core/game_model.h"
#include "core/shape.h"

namespace core {

namespace {

constexpr unsigned char kVersion = 1;
constexpr int kCellsPerSlot = kBoardSide * kBoardSide;
// A varint of a 64-bit count takes at most ten bytes.
constexpr int kMaxVarintBytes = 10;
// A drop is one byte: slot * 81 + row * 9 + column, 0..242.
constexpr int kDropValues = kTraySlots * kCellsPerSlot;

std::string toUrlSafe(std::string text) {
  while (!text.empty() && text.back() == '=') text.pop_back();
  for (char& ch : text) ch = ch == '+' ? '-' : ch == '/' ? '_' : ch;
  return text;
}

std::optional<std::string> fromUrlSafe(std::string_view code) {
  std::string text(code);
  for (char& ch : text) {
    if (ch == '+' || ch == '/' || ch == '=') return std::nullopt;  // the other alphabet is not ours
    ch = ch == '-' ? '+' : ch == '_' ? '/' : ch;
  }
  // Four characters carry three bytes, so one character left over holds six bits, too few for a
  // byte; two or three left over are padded to a full group.
  if (text.size() % 4 == 1) return std::nullopt;
  while (text.size() % 4 != 0) text += '=';
  return base64Decode(text);
}

}  // namespace

std::string encodeGameCode(const GameRecord& record) {
  std::string bytes;
  bytes += static_cast<char>(kVersion);
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((record.seed >> (8 * i)) & 0xFF);
  std::uint64_t drawn = record.startDrawn;
  // Seven bits a byte, low group first, the top bit set while more follow: 300 becomes 0xAC 0x02.
  // Testing at the end still writes one byte for 0.
  do {
    unsigned char b = drawn & 0x7F;
    drawn >>= 7;
    if (drawn) b |= 0x80;
    bytes += static_cast<char>(b);
  } while (drawn);
  // Slot 1, row 2, column 3 gives 81 + 18 + 3 = 102. The fields must already be in range, or the
  // byte would name another drop.
  for (const Drop& d : record.drops) bytes += static_cast<char>(d.slot * kCellsPerSlot + d.row * kBoardSide + d.col);
  return toUrlSafe(base64Encode(bytes));
}

std::optional<GameRecord> decodeGameCode(std::string_view code, std::string* why) {
  const auto refuse = [why](const char* reason) -> std::optional<GameRecord> {
    if (why) *why = reason;
    return std::nullopt;
  };
  const std::optional<std::string> decoded = fromUrlSafe(code);
  if (!decoded) return refuse("not a game code (only A-Z, a-z, 0-9, - and _)");
  const std::string& bytes = *decoded;
  // Version, seed and a one-byte varint make six bytes, so the fixed reads below stay in bounds; a
  // game without drops is valid.
  if (bytes.size() < 6) return refuse("too short for a game code");
  if (static_cast<unsigned char>(bytes[0]) != kVersion) return refuse("a game code of another version");
  GameRecord record;
  record.seed = 0;
  for (int i = 0; i < 4; ++i)
    record.seed |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[1 + i])) << (8 * i);
  std::size_t at = 5;
  record.startDrawn = 0;
  for (int n = 0;; ++n) {
    // The tenth byte shifts by 63; an eleventh would shift by 70, past the width of the 64-bit
    // count.
    if (at >= bytes.size() || n >= kMaxVarintBytes) return refuse("a game code cut short");
    const unsigned char b = static_cast<unsigned char>(bytes[at++]);
    record.startDrawn |= static_cast<std::uint64_t>(b & 0x7F) << (7 * n);
    if (!(b & 0x80)) break;
  }
  if (record.startDrawn > kMaxReplayedDraws) return refuse("a deal position past any game");
  for (; at < bytes.size(); ++at) {
    const int v = static_cast<unsigned char>(bytes[at]);
    if (v >= kDropValues) return refuse("a drop outside the board");
    // 102 gives slot 1, then 102 % 81 = 21 and row 2, and 102 % 9 = column 3. The column needs no
    // % 81 first, as 81 is a multiple of 9.
    record.drops.push_back({v / kCellsPerSlot, v % kCellsPerSlot / kBoardSide, v % kBoardSide});
  }
  return record;
}

GameVerdict verifyGame(const GameRecord& record) {
  DealStream deal(record.seed);
  // Must come before the model is built, because its constructor deals the first tray from the
  // stream's current position.
  deal.skip(record.startDrawn);
  GameModel game(deal);
  GameVerdict verdict;
  verdict.over = game.isOver();
  for (std::size_t i = 0; i < record.drops.size(); ++i) {
    const Drop& d = record.drops[i];
    // A game that has ended takes no drop; nor does a slot already used, or a cell it misses.
    const Placement p = verdict.over ? Placement{} : game.place(d.slot, d.row, d.col);
    if (!p.placed) {
      verdict.refusedDrop = static_cast<int>(i) + 1;
      break;
    }
    ++verdict.placements;
    verdict.over = p.gameOver;
  }
  verdict.score = game.score();
  return verdict;
}

}  // namespace core
