#pragma once
// Builds boards for the rule tests from pictures drawn as on screen: the first string is the
// top row (row 8), '#' filled and '.' empty.
#include <array>
#include <cassert>
#include <string_view>

#include "core/board.h"

namespace test {

inline core::BoardStates boardFromPicture(const std::array<std::string_view, core::kBoardSide>& rows) {
  core::BoardStates board{};
  for (int i = 0; i < core::kBoardSide; ++i) {
    const std::string_view line = rows[static_cast<std::size_t>(i)];
    assert(line.size() == static_cast<std::size_t>(core::kBoardSide));
    const int row = core::kBoardSide - 1 - i;
    for (int col = 0; col < core::kBoardSide; ++col) {
      board[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] =
          line[static_cast<std::size_t>(col)] == '#' ? 1 : 0;
    }
  }
  return board;
}

inline core::BoardStates fullBoard() {
  core::BoardStates board{};
  for (auto& row : board) row.fill(1);
  return board;
}

inline void setCell(core::BoardStates& board, int row, int col, int state) {
  board[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = state;
}

inline int cellAt(const core::BoardStates& board, int row, int col) {
  return board[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

}  // namespace test
