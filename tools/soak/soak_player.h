#pragma once
// The soak run's players. Each picks the next release for a game from its state: the greedy
// player takes the placement that scores most (ties to the lowest cell, then the first slot),
// the random player any placement that fits, and junk is a release the rules must refuse or
// ignore (taps, drops off the board or on filled cells, drags from empty places).
#include <random>

#include "core/point.h"
#include "tools/soak/soak_model.h"

enum class PlayerKind { Greedy, Random };

struct Layout {
  core::Point boardOrigin;
  float width = 0, height = 0;  // the visible area
  bool tablet = false;
  core::Point home(int slot) const;
};

// nullopt when no piece fits (the game should be over).
std::optional<Release> choosePlacement(PlayerKind kind, const GameView& game, const Layout& layout, std::mt19937& rng);
Release chooseJunk(const GameView& game, const Layout& layout, std::mt19937& rng);
