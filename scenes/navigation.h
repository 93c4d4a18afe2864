#pragma once
// The one place that knows the screens. A screen moves on by asking for the next one here, so
// no screen includes another screen's header, and the first scene of a run is made here too.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/game_code.h"
#include "engine/director.h"
#include "engine/scene.h"

namespace navigation {

// Each screen is shown once the shipped files it draws beyond the atlas are in place (a browser
// fetches them after the game starts: engine::Files::isComing); until then the screen on show
// stays, and a later ask for another screen wins.
enum class Screen { Game, Menu, Tutorial };
std::vector<std::string> filesOf(Screen screen);
// The screen the splash routes to, from the stored flags as they stand.
Screen routedScreen();

// The game screen: the saved game when continueGame is true and the file is usable, else a
// new game. Without a fade the running scene is replaced at once.
void showGame(bool continueGame);
void showGame(bool continueGame, engine::FadeTransition fade);

// A shared game replayed on the board (game_replay.h).
void showReplay(const core::GameRecord& record, std::function<void(const std::string&)> ended,
                engine::FadeTransition fade);

// The main menu.
void showMenu(engine::FadeTransition fade);

// The tutorial.
void showTutorial(engine::FadeTransition fade);

// The scene a run starts on: the splash screen, which routes the player onward.
std::unique_ptr<engine::Scene> firstScene();

}  // namespace navigation
