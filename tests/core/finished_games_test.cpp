#include "core/finished_games.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

TEST(FinishedGames, CountsToFiveAndReportsTheThirdGameOnce) {
  struct Case {
    int stored;
    bool store;
    int count;
    bool reportThird;
  };
  const Case cases[] = {
      {0, true, 1, false},  // absent reads as 0: the first finished game
      {1, true, 2, false},
      {2, true, 3, true},  // the third finished game, and only it, is reported
      {3, true, 4, false},
      {4, true, 5, false},
      {5, false, 5, false},  // from the fifth on the counter stays
      {6, false, 6, false},  // a larger stored value is left as it is, never lowered or reported
      {INT_MAX, false, INT_MAX, false},
      {-1, true, 0, false},  // a negative value counts up like any other below the cap
      {INT_MIN, true, INT_MIN + 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("stored " + std::to_string(c.stored));
    const core::FinishedGameCount step = core::countFinishedGame(c.stored);
    EXPECT_EQ(step.store, c.store);
    EXPECT_EQ(step.count, c.count);
    EXPECT_EQ(step.reportThird, c.reportThird);
  }
}

TEST(FinishedGames, CountingFromNothingReportsExactlyOnceAndStopsAtFive) {
  int stored = 0, reports = 0;
  for (int game = 0; game < 20; ++game) {
    const core::FinishedGameCount step = core::countFinishedGame(stored);
    if (step.store) stored = step.count;
    if (step.reportThird) ++reports;
  }
  EXPECT_EQ(stored, core::kFinishedGamesCap);
  EXPECT_EQ(reports, 1);
}

}  // namespace
