/*
 * Steps the stored counter towards its cap: a stored 2 gives {true, 3, true}, while a stored 5
 * stays 5 with nothing to write.
 */
#include "core/finished_games.h"

#include "core/saturating.h"

namespace core {

FinishedGameCount countFinishedGame(int stored) {
  if (stored >= kFinishedGamesCap) return {false, stored, false};
  const int next = saturatingIncrement(stored);
  return {true, next, next == kFinishedGamesReported};
}

}  // namespace core
