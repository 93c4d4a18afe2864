#include "core/random_range.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>

namespace {

struct RangeCase {
  std::uint32_t seed;
  int lo;
  int hi;
  std::array<int, 12> expected;
};

// std::uniform_int_distribution<int>(lo, hi) over std::mt19937(seed), as libc++ 14 answers:
// the mapping an Android build and the browser build had, and every host has now. libstdc++
// answers these differently (for the first case: 4, 0, 4, 4, 0, 4, ...).
constexpr RangeCase kCases[] = {
    {5489u, 0, 4, {4, 1, 4, 1, 2, 3, 3, 4, 2, 0, 4, 1}},
    {1u, 0, 3, {1, 3, 0, 0, 3, 1, 3, 1, 3, 0, 0, 1}},
    {20270103u, 0, 8, {6, 6, 0, 2, 3, 0, 1, 6, 7, 6, 6, 8}},
    {42u, 1, 6, {4, 5, 3, 5, 5, 2, 3, 3, 3, 5, 4, 3}},
    {7u, 0, 15, {15, 4, 9, 6, 3, 3, 7, 7, 12, 9, 14, 7}},
    {123456789u, -5, 5, {3, -3, 4, 5, 2, 5, -1, -2, -1, -5, -2, -1}},
    {99u, 0, 1, {1, 1, 1, 0, 1, 0, 0, 0, 1, 0, 1, 1}},
    {2024u, 0, 1000000, {532104, 314874, 576096, 952960, 703003, 620068, 461246, 966839, 794409, 454593, 316, 813283}},
};

TEST(RandomRange, MatchesLibcxxMapping) {
  for (const RangeCase& c : kCases) {
    std::mt19937 engine(c.seed);
    for (std::size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_EQ(core::uniformInt(engine, c.lo, c.hi), c.expected[i]) << "seed " << c.seed << ", draw " << i;
  }
}

TEST(RandomRange, OneValueRangeDrawsNothingAndFullRangeDrawsOnce) {
  std::mt19937 engine(3), reference(3);
  EXPECT_EQ(core::uniformInt(engine, 5, 5), 5);
  EXPECT_EQ(engine(), reference());  // the one-value range left the engine where it was

  std::mt19937 full(11), fullReference(11);
  const std::uint32_t raw = fullReference();
  EXPECT_EQ(static_cast<std::uint32_t>(core::uniformInt(full, INT32_MIN, INT32_MAX)), raw);
}

}  // namespace
