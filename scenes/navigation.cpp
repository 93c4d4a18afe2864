#include "scenes/navigation.h"

#include "engine/context.h"
#include "engine/scene.h"
#include "scenes/game_replay.h"
#include "scenes/main_game.h"
#include "scenes/menu_scene.h"
#include "scenes/splash_scene.h"
#include "scenes/tutorial_scene.h"

namespace navigation {

void showGame(bool continueGame) { engine::ctx().director().replaceScene(MainGame::createScene(continueGame)); }

void showGame(bool continueGame, engine::FadeTransition fade) {
  engine::ctx().director().replaceScene(MainGame::createScene(continueGame), fade);
}

void showReplay(const core::GameRecord& record, std::function<void(const std::string&)> ended,
                engine::FadeTransition fade) {
  engine::ctx().director().replaceScene(game_replay::createScene(record, std::move(ended)), fade);
}

void showMenu(engine::FadeTransition fade) { engine::ctx().director().replaceScene(MenuScene::createScene(), fade); }

void showTutorial(engine::FadeTransition fade) {
  engine::ctx().director().replaceScene(TutorialScene::createScene(), fade);
}

std::unique_ptr<engine::Scene> firstScene() { return SplashScene::createScene(); }

}  // namespace navigation
