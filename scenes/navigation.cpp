/*
 * Replaces the running scene and picks the screen a run is routed to. The game, menu and tutorial
 * go through showOnceArrived, which numbers each ask in the session and runs its closure only if
 * no newer ask has been numbered since. The new scene is created inside that closure, so an
 * overtaken ask builds nothing. showReplay hands its scene to the director directly.
 */
#include "scenes/navigation.h"

#include <functional>
#include <string>
#include <vector>

#include "app/session.h"
#include "core/startup_route.h"
#include "engine/context.h"
#include "engine/files.h"
#include "engine/scene.h"
#include "engine/store.h"
#include "scenes/asset_names.h"
#include "scenes/game_replay.h"
#include "scenes/main_game.h"
#include "scenes/menu_scene.h"
#include "scenes/splash_scene.h"
#include "scenes/stored_keys.h"
#include "scenes/tutorial_layout.h"
#include "scenes/tutorial_scene.h"

namespace navigation {

namespace {

// The latest screen asked for. A browser fetches some of a screen's images after the game has
// started, so a screen is shown once its files have come; an ask made meanwhile replaces it, so
// that only the screen asked for last is shown.
struct ScreenAsk {
  unsigned latest = 0;
};

void showOnceArrived(const std::vector<std::string>& files, std::function<void()> show) {
  // The closure keeps its own number. If the menu is asked for as 1 and the tutorial as 2 before
  // the menu's files come, the menu's closure finds latest at 2 and shows nothing.
  const unsigned ask = ++session().state<ScreenAsk>([] { return std::make_unique<ScreenAsk>(); }).latest;
  engine::ctx().files().whenArrived(files, [ask, show = std::move(show)] {
    // Looked up afresh because this can run long after the ask; with no session or no counter
    // left, nothing is shown.
    Session* now = Session::current();
    const ScreenAsk* asked = now ? now->findState<ScreenAsk>() : nullptr;
    if (asked && asked->latest == ask) show();
  });
}

}  // namespace

std::vector<std::string> filesOf(Screen screen) {
  switch (screen) {
    case Screen::Menu: return {asset_names::kPlayButton};
    case Screen::Tutorial: return {tutorial_layout::kOverlayStep1, tutorial_layout::kOverlayStep2};
    // No files to wait for: the empty list below.
    case Screen::Game: break;
  }
  return {};
}

Screen routedScreen() {
  engine::Store& store = engine::ctx().store();
  core::StartupFlags flags;
  // Both flags fall back to false when the store has no value for them.
  flags.canContinue = store.getBoolForKey(stored_keys::kKeyContinue, false);
  flags.completedTutorial = store.getBoolForKey(stored_keys::kKeyCompletedTutorial, false);
  switch (core::routeStartup(flags).screen) {
    case core::StartScreen::SavedGame: return Screen::Game;
    case core::StartScreen::Menu: return Screen::Menu;
    case core::StartScreen::Tutorial: break;
  }
  return Screen::Tutorial;
}

void showGame(bool continueGame) {
  // continueGame is captured by value, as the closure may run after this call has returned.
  showOnceArrived(filesOf(Screen::Game),
                  [continueGame] { engine::ctx().director().replaceScene(MainGame::createScene(continueGame)); });
}

void showGame(bool continueGame, engine::FadeTransition fade) {
  showOnceArrived(filesOf(Screen::Game), [continueGame, fade] {
    engine::ctx().director().replaceScene(MainGame::createScene(continueGame), fade);
  });
}

void showMenu(engine::FadeTransition fade) {
  showOnceArrived(filesOf(Screen::Menu),
                  [fade] { engine::ctx().director().replaceScene(MenuScene::createScene(), fade); });
}

void showReplay(const core::GameRecord& record, std::function<void(const std::string&)> ended,
                engine::FadeTransition fade) {
  engine::ctx().director().replaceScene(game_replay::createScene(record, std::move(ended)), fade);
}

void showTutorial(engine::FadeTransition fade) {
  showOnceArrived(filesOf(Screen::Tutorial),
                  [fade] { engine::ctx().director().replaceScene(TutorialScene::createScene(), fade); });
}

std::unique_ptr<engine::Scene> firstScene() { return SplashScene::createScene(); }

}  // namespace navigation
