/*
 * Produces the releases that drive a game, either a fitting placement or junk. choosePlacement
 * lists the fitting placements, picks one by score or at random, and turns it into a drag from the
 * slot's home to the point fingerFor gives. chooseJunk draws one of five kinds of touch. Random
 * choices come from the caller's generator, so the number and order of draws affect all later
 * choices.
 */
#include "tools/soak/soak_player.h"

#include <vector>

#include "core/clearing.h"

namespace {

struct Placement {
  int slot = 0, row = 0, col = 0;
};

// The order is slot, then row, then column, and the greedy player's ties depend on it.
std::vector<Placement> placementsThatFit(const GameView& game) {
  std::vector<Placement> out;
  for (int k = 0; k < core::kTraySlots; ++k) {
    if (!game.tray[k].visible) continue;
    const core::ShapeMask mask = game.tray[k].mask();
    for (int r = 0; r < core::kBoardSide; ++r)
      for (int c = 0; c < core::kBoardSide; ++c)
        if (core::isValidPosition(game.board, mask, r, c)) out.push_back({k, r, c});
  }
  return out;
}

// Must add up points exactly as checkRelease does. It plays on a copy of the board and expects a
// placement that fits.
int pointsOf(const GameView& game, const Placement& p) {
  core::BoardStates board = game.board;
  const int cells = static_cast<int>(core::placeShape(board, game.tray[p.slot].mask(), p.row, p.col).size());
  const core::ClearPlan plan = core::planClear(board);
  return cells + plan.clearPoints + (plan.praise == core::Praise::Wow ? core::kWowBonus : 0);
}

float uniform(std::mt19937& rng, float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }

}  // namespace

core::Point Layout::home(int slot) const { return core::trayHomePosition(slot, width, height, tablet); }

std::optional<Release> choosePlacement(PlayerKind kind, const GameView& game, const Layout& layout, std::mt19937& rng) {
  const std::vector<Placement> fits = placementsThatFit(game);
  if (fits.empty()) return std::nullopt;
  Placement chosen = fits.front();
  if (kind == PlayerKind::Random) {
    chosen = fits[std::uniform_int_distribution<std::size_t>(0, fits.size() - 1)(rng)];
  } else {
    // Starting at -1 lets a placement worth 0 be taken, and the strict comparison keeps the
    // earliest of equals.
    int best = -1;
    for (const Placement& p : fits)
      if (const int points = pointsOf(game, p); points > best) best = points, chosen = p;
  }
  return Release{layout.home(chosen.slot),
                 fingerFor(game.tray[chosen.slot], layout.boardOrigin, chosen.row, chosen.col)};
}

Release chooseJunk(const GameView& game, const Layout& layout, std::mt19937& rng) {
  // The slot may already be empty, in which case the touch at its home finds no piece there.
  const int slot = std::uniform_int_distribution<int>(0, core::kTraySlots - 1)(rng);
  const core::Point home = layout.home(slot);
  const core::Point board = layout.boardOrigin;
  const float side = core::kBoardExtent;
  switch (std::uniform_int_distribution<int>(0, 4)(rng)) {
    case 0: {  // a tap on the board
      const core::Point at{board.x + uniform(rng, 0, side), board.y + uniform(rng, 0, side)};
      return {at, at};
    }
    case 1:  // a tap on a tray piece: taps never place
      return {home, home};
    case 2: {  // a drop anywhere on screen, also far off it
      // One time in four the range grows by 5000 on all sides. Nothing tests the fit, so a drop
      // may also land validly; checkRelease works out either outcome.
      const float reach = std::uniform_int_distribution<int>(0, 3)(rng) == 0 ? 5000.0f : 0.0f;
      return {home, {uniform(rng, -reach, layout.width + reach), uniform(rng, -reach, layout.height + reach)}};
    }
    case 3: {  // a drop with its origin on a filled cell, when there is one
      // The tries are capped because the board may have no filled cell; the last cell, (8, 8), is
      // then the target.
      for (int tries = 0; tries < 20; ++tries) {
        const int r = std::uniform_int_distribution<int>(0, 8)(rng), c = std::uniform_int_distribution<int>(0, 8)(rng);
        if (game.board[r][c] == 1) return {home, fingerFor(game.tray[slot], board, r, c)};
      }
      return {home, fingerFor(game.tray[slot], board, 8, 8)};
    }
    default: {  // a drag that starts between the board and the tray
      const core::Point from{uniform(rng, 0, layout.width), board.y - uniform(rng, 5, 40)};
      return {from, {board.x + uniform(rng, 0, side), board.y + uniform(rng, 0, side)}};
    }
  }
}
