#include "core/random_range.h"

#include <bit>
#include <cassert>

namespace core {

int uniformInt(std::mt19937& engine, int lo, int hi) {
  assert(lo <= hi);
  if (hi < lo) return lo;
  const std::uint32_t range = static_cast<std::uint32_t>(hi) - static_cast<std::uint32_t>(lo) + 1u;
  if (range == 1) return lo;
  // The full 32-bit range: one draw, read as a signed number, is the answer.
  if (range == 0) return static_cast<int>(static_cast<std::uint32_t>(engine()));
  // The fewest bits that hold range - 1.
  int bits = 32 - std::countl_zero(range) - 1;
  if ((range & (0xFFFFFFFFu >> (32 - bits))) != 0) ++bits;
  const std::uint32_t mask = 0xFFFFFFFFu >> (32 - bits);
  std::uint32_t u = 0;
  do {
    u = static_cast<std::uint32_t>(engine()) & mask;
  } while (u >= range);
  return static_cast<int>(static_cast<std::uint32_t>(lo) + u);
}

}  // namespace core
