#pragma once
// A shared game replayed on the board: a new game dealt from the code's seed and position, its
// drops played one by one at the pace of a game (a tap on the screen plays the rest faster).
// The player's touches go to the replay, never to the board or the game's buttons, so nothing
// is played by hand; the host's run stores nothing of its own (HostFeatures::replayGame).
#include <memory>
#include <string>

#include "core/game_code.h"
#include "engine/scene.h"

namespace game_replay {

// The time between two drops, and after a tap.
inline constexpr float kDropInterval = 0.9f;
inline constexpr float kFastDropInterval = 0.25f;
// The first drop waits for the screen to fade in and the tray to slide in.
inline constexpr float kFirstDropDelay = 1.2f;

// The line that says how the replay ended: every drop played (with the score and whether the
// game was over), or the first drop the rules refuse.
std::string endLine(const core::GameRecord& record, const core::GameVerdict& verdict);

// The game screen with the replay on top; `ended` hears endLine once the last drop is played.
std::unique_ptr<engine::Scene> createScene(const core::GameRecord& record,
                                           std::function<void(const std::string&)> ended);

}  // namespace game_replay
