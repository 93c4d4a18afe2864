#pragma once
// The game screen's saved game: how the board and the tray on screen become core's saved-game
// record and come back from it, where the file lives, and the stored flags that travel with it.
// The file's byte form is core's (core/saved_game.h).
#include <optional>
#include <string>

#include "core/board.h"
#include "core/saved_game.h"
#include "engine/math.h"

namespace game_save {

// The file in the writable directory.
std::string savedGamePath();
// Reads and checks the file; nullopt when it is missing or refused.
std::optional<core::SavedGame> readSavedGame();

// Stores the new-best flag and the scores, writes the file atomically and, unless the game is
// over, marks it for continuing; then submits the best score. False when the settings or the
// file could not be written, and then neither the continue flag nor the submission happens; the
// file is not written at all while the settings cannot be.
bool saveGame(const core::SavedGame& game, bool gameOver);

// The store after a move, for hosts that can end without warning (a closed page, a killed
// process): the same files as saveGame, so the next start continues with this move, but nothing
// is submitted and the best score in play is not raised, so the new-best check that follows the
// release still announces. The files are handed to the store's write-behind, so the frame does
// not wait for the disk where the host writes on a worker; a failure shows on the game screen.
void storeMove(const core::SavedGame& game, bool gameOver);

// The new best of this game has been announced: kept in the settings and stored at once, so a
// continued game does not announce it again.
void markBestPassed();
// The stored new-best flag of the game being continued, back into the settings.
void restoreFlags();
// The colour a saved cell is drawn in (an index off the palette gives the board colour).
engine::Color3B cellColor(const core::SavedCell& cell);

}  // namespace game_save
