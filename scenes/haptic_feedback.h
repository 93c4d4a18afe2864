#pragma once
// What the player feels: a short pulse for a placement, a longer one for a clear, patterns for a
// wow, a new best and the end of a game. They go with the sound switch: none while it is off.
#include <array>
#include <vector>

#include "core/game_model.h"

namespace haptic_feedback {

enum class Kind { Placement, Clear, Wow, NewBest, GameOver };

struct Pattern {
  Kind kind;
  const char* name;            // as the state dump lists it
  std::vector<int> patternMs;  // on, off, on, ...
};

// The patterns, one a kind.
const std::array<Pattern, 5>& patterns();

// What one placement is felt as: the wow's pattern, else a clear's pulse, else a placement's.
Kind forPlacement(const core::Placement& placement);

// Vibrates for `kind`, unless the sound switch is off.
void play(Kind kind);

}  // namespace haptic_feedback
