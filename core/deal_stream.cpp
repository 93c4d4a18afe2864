#include "core/deal_stream.h"

namespace core {

namespace {

// The seed fills the table through the minimal standard generator (16807 * x mod 2^31 - 1),
// computed with Schrage's method so that no step overflows 32 bits.
constexpr std::int32_t kMultiplier = 16807;
constexpr std::int32_t kQuotient = 127773;  // (2^31 - 1) / 16807
constexpr std::int32_t kRemainder = 2836;   // (2^31 - 1) % 16807

// The first 10 * degree numbers are thrown away: right after the fill the stream still shows
// the seed's linear structure.
constexpr int kDiscardedPerDegree = 10;

}  // namespace

void DealStream::seed(std::uint32_t seed) {
  if (seed == 0) seed = 1;
  seed_ = seed;
  // The table's words are signed: a seed of 2^31 or more starts from its negative reading, as
  // the C library's does.
  std::int32_t word = static_cast<std::int32_t>(seed);
  state_[0] = word;
  for (int i = 1; i < kDegree; ++i) {
    const std::int32_t hi = word / kQuotient;
    const std::int32_t lo = word % kQuotient;
    word = kMultiplier * lo - kRemainder * hi;
    if (word < 0) word += kMax;
    state_[static_cast<std::size_t>(i)] = word;
  }
  front_ = kSeparation;
  rear_ = 0;
  for (int i = 0; i < kDiscardedPerDegree * kDegree; ++i) step();
  drawn_ = 0;
}

std::int32_t DealStream::step() {
  // Unsigned sums wrap as the C library's do; the lowest bit is the least random and goes.
  const std::uint32_t sum = static_cast<std::uint32_t>(state_[static_cast<std::size_t>(front_)]) +
                            static_cast<std::uint32_t>(state_[static_cast<std::size_t>(rear_)]);
  state_[static_cast<std::size_t>(front_)] = static_cast<std::int32_t>(sum);
  front_ = (front_ + 1) % kDegree;
  rear_ = (rear_ + 1) % kDegree;
  return static_cast<std::int32_t>(sum >> 1);
}

std::int32_t DealStream::next() {
  ++drawn_;
  return step();
}

void DealStream::skip(std::uint64_t count) {
  for (std::uint64_t i = 0; i < count; ++i) next();
}

}  // namespace core
