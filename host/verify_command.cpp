/*
 * Decodes a game code, plays its record through the rules and turns the verdict into one line of
 * text and an exit status. Both verdicts go to `out`; only an undecodable code goes to `err`.
 */
#include "host/verify_command.h"

#include "core/game_code.h"

int verifyGameCode(const std::string& code, std::FILE* out, std::FILE* err) {
  std::string why;
  const std::optional<core::GameRecord> record = core::decodeGameCode(code, &why);
  if (!record) {
    std::fprintf(err, "ninefold: cannot verify the game: %s\n", why.c_str());
    return 2;
  }
  const core::GameVerdict verdict = core::verifyGame(*record);
  // refusedDrop counts from 1, with 0 for none: drop 3 is drops[2].
  if (verdict.refusedDrop > 0) {
    const core::Drop& d = record->drops[static_cast<std::size_t>(verdict.refusedDrop - 1)];
    std::fprintf(out, "refused: drop %d (slot %d at row %d, column %d) breaks the rules; score %d after %d drops\n",
                 verdict.refusedDrop, d.slot + 1, d.row, d.col, verdict.score, verdict.placements);
    return 1;
  }
  std::fprintf(out, "score %d after %d drops%s\n", verdict.score, verdict.placements,
               verdict.over ? ", game over" : ", still playing");
  return 0;
}
