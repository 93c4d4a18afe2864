#include "core/deal_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

std::vector<std::int32_t> firstDraws(std::uint32_t seed, int count) {
  core::DealStream deal(seed);
  std::vector<std::int32_t> out;
  for (int i = 0; i < count; ++i) out.push_back(deal.next());
  return out;
}

// Seeds at the edges of the table fill (0 read as 1, the largest signed seed, seeds read as
// negative words) and a few ordinary ones.
constexpr std::uint32_t kSeeds[] = {0u,          1u,          2u,          7u,          1735689600u, 20270103u,
                                    2147483646u, 2147483647u, 2147483648u, 2147483649u, 3000000000u, 4294967295u};

TEST(DealStream, KnownFirstNumbersOfSeedOne) {
  // The C library's rand() after srand(1) (or no srand at all) starts with these on glibc.
  const std::vector<std::int32_t> expected{1804289383, 846930886, 1681692777, 1714636915, 1957747793};
  EXPECT_EQ(firstDraws(1, 5), expected);
  EXPECT_EQ(firstDraws(0, 5), expected);
  core::DealStream unseeded;
  EXPECT_EQ(unseeded.next(), expected[0]);
}

#ifdef __GLIBC__
// Where the C library is glibc, the stream is its rand() number for number, so the desktop
// deals as it always has.
TEST(DealStream, MatchesTheCLibraryRandForEverySeed) {
  for (std::uint32_t seed : kSeeds) {
    std::srand(seed);
    core::DealStream deal(seed);
    for (int i = 0; i < 1000; ++i) {
      const int expected = std::rand();
      ASSERT_EQ(deal.next(), expected) << "seed " << seed << ", draw " << i;
    }
  }
}
#endif

TEST(DealStream, SeedingAgainRestartsAndSkippingResumes) {
  core::DealStream deal(20270103u);
  const std::vector<std::int32_t> first = firstDraws(20270103u, 40);
  for (int i = 0; i < 25; ++i) deal.next();
  EXPECT_EQ(deal.drawn(), 25u);

  // A stream seeded again and moved on by what was drawn continues where the first one is.
  core::DealStream resumed(deal.seedValue());
  resumed.skip(deal.drawn());
  for (int i = 25; i < 40; ++i) {
    EXPECT_EQ(resumed.next(), first[static_cast<std::size_t>(i)]);
    EXPECT_EQ(deal.next(), first[static_cast<std::size_t>(i)]);
  }

  deal.seed(20270103u);
  EXPECT_EQ(deal.drawn(), 0u);
  EXPECT_EQ(deal.next(), first[0]);
}

TEST(DealStream, NumbersStayInRange) {
  for (std::uint32_t seed : kSeeds) {
    core::DealStream deal(seed);
    for (int i = 0; i < 2000; ++i) {
      const std::int32_t n = deal.next();
      ASSERT_GE(n, 0);
      ASSERT_LE(n, core::DealStream::kMax);
    }
  }
}

}  // namespace
