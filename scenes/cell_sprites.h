#pragma once
// The game screen's 81 cell sprites, [row][column] with row 0 at the bottom as on the board. The
// game layer owns them; a null entry is a cell not built yet.
#include <array>

#include "core/board.h"

namespace engine {
class Sprite;
}

using CellSprites = std::array<std::array<engine::Sprite*, core::kBoardSide>, core::kBoardSide>;
