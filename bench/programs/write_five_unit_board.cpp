// Writes the benchmarks' saved game one move from a five-unit clear (bench/five_unit_board.h)
// to the given path, for bench/window.sh.
#include <cstdio>
#include <fstream>

#include "core/saved_game.h"
#include "five_unit_board.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_five_unit_board PATH\n");
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << core::encodeSavedGame(bench::fiveUnitBoard());
  return out ? 0 : 1;
}
