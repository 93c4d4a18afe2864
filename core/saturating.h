#pragma once
// Stored counters only ever grow by one; at the top of the range they stay there instead of
// wrapping to a negative count.
#include <limits>

namespace core {

constexpr int saturatingIncrement(int value) { return value == std::numeric_limits<int>::max() ? value : value + 1; }

}  // namespace core
