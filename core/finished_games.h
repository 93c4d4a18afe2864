#pragma once
// The finished-games counter kept for analytics: every finished game counts it up until it reaches
// five, where it stays, and the game that brings it to three is the one reported.
namespace core {

inline constexpr int kFinishedGamesCap = 5;
inline constexpr int kFinishedGamesReported = 3;

// What one more finished game does to the stored counter.
struct FinishedGameCount {
  bool store = false;        // the stored counter changes (and is written through)
  int count = 0;             // the counter's new value; the old one when store is false
  bool reportThird = false;  // this is the third finished game: log it for analytics
};

// `stored` is the counter as read from the store (0 when absent).
FinishedGameCount countFinishedGame(int stored);

}  // namespace core
