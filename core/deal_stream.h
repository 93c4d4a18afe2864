#pragma once
// The stream of numbers the pieces are dealt from: the additive feedback generator of the GNU C
// library's random() (and so rand()), written out so that one seed deals the same pieces on
// every host, whatever its C library.
#include <array>
#include <cstdint>

namespace core {

// No game gets further into its stream than this (a deal draws six numbers for three
// placements): a stored or shared position past it is damage, and replaying it would stall.
inline constexpr std::uint64_t kMaxReplayedDraws = 100'000'000;

class DealStream {
 public:
  // The largest value next() returns.
  static constexpr std::int32_t kMax = 2147483647;

  // Seeded with 1, as the C library's generator is before any srand().
  DealStream() { seed(1); }
  explicit DealStream(std::uint32_t seed) { this->seed(seed); }

  // Starts the stream again from `seed` (0 is read as 1).
  void seed(std::uint32_t seed);
  // The next number, 0..kMax.
  std::int32_t next();

  std::uint32_t seedValue() const { return seed_; }
  // How many numbers were drawn since the last seeding; seeding again and skipping that many
  // gives the same stream.
  std::uint64_t drawn() const { return drawn_; }
  void skip(std::uint64_t count);

 private:
  static constexpr int kDegree = 31;
  static constexpr int kSeparation = 3;

  std::array<std::int32_t, kDegree> state_{};
  int front_ = kSeparation;
  int rear_ = 0;
  std::uint32_t seed_ = 1;
  std::uint64_t drawn_ = 0;

  std::int32_t step();
};

}  // namespace core
