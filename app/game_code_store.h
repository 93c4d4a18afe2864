#pragma once
// The running game's code (its seed and drops) kept in the settings beside the saved game, so
// that a game continued later, by a run that deals on from the same stream, can still be
// shared and checked whole.
#include <string>

#include "app/settings_keys.h"
#include "core/game_model.h"

namespace engine {
class Store;
}

// The settings key; empty text when the saved game has no code (it was continued under another
// stream, or began before codes were kept).
inline constexpr const char* kKeyGameCode = settings_keys::kGameCode.name;

// Into the settings, before they are written with the saved game.
void storeGameCode(engine::Store& store, const core::GameModel& game);

// A continued game takes the stored code as its own when the code replays to exactly it.
void resumeGameCode(const engine::Store& store, core::GameModel& game);

// The game's code, or empty text when it has none.
std::string gameCodeOf(const core::GameModel& game);
