#include "scenes/main_game.h"

#include <cassert>
#include <optional>
#include <string>
#include <utility>

#include "app/core_utility.h"
#include "app/deal.h"
#include "app/game_application.h"
#include "app/game_code_store.h"
#include "app/score.h"
#include "app/setting.h"
#include "app/visible_rect.h"
#include "core/clearing.h"
#include "core/game_over.h"
#include "engine/action.h"
#include "engine/context.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/sprite.h"
#include "engine/store.h"
#include "scenes/asset_names.h"
#include "scenes/clear_effects.h"
#include "scenes/game_colors.h"
#include "scenes/game_hud.h"
#include "scenes/game_layout.h"
#include "scenes/game_save.h"
#include "scenes/game_state_report.h"
#include "scenes/haptic_feedback.h"
#include "scenes/lose_scene.h"
#include "scenes/pause_menu.h"
#include "scenes/pause_menu_layout.h"
#include "scenes/save_notice.h"
#include "scenes/stored_keys.h"
#include "services/leader_board.h"

namespace layout = game_layout;
using engine::Vec2;

namespace {

constexpr const char* kSoundButton = asset_names::kClickSound;
constexpr const char* kSoundWow = "sfx_005.mp3";
constexpr const char* kSoundGameOver = "sfx_006.mp3";
constexpr const char* kSoundNewBest = asset_names::kSoundCelebration;
// The follow-up that is not a sound.
constexpr const char* kBestCheck = "best check";

// These numbers go into the state dump as they are, through report.state.
constexpr int kGameOver = 1;
constexpr int kPlaying = 0;

Setting& setting() { return *Setting::getInstance(); }
Score& score() { return *Score::getInstance(); }
engine::Size visibleSize() { return engine::ctx().director().getVisibleSize(); }

core::Point toPoint(Vec2 v) { return {v.x, v.y}; }
Vec2 toVec2(core::Point p) { return {p.x, p.y}; }

}  // namespace

// --- creation ----------------------------------------------------------------------------------

MainGame::MainGame()
    : board_(*this),
      drag_(tray_, {[this](Vec2 point) { return touchChecking(point); },
                    [this](Vec2 dropPoint) { return putCurrentBlockToBoard(dropPoint); },
                    [this](int slot) { return trayHome(slot); }, [this](bool placed) { afterRelease(placed); },
                    [](const char* sound) { setting().playEffect(sound); }}),
      keys_(tray_,
            {[this](int slot, core::Cell cell) { return isValidPosition(slot, cell.row, cell.col); },
             [this](int slot, core::Cell cell) { return placeAt(slot, cell.row, cell.col); },
             [this](int slot) { return trayHome(slot); },
             [this](core::Cell cell) { return toVec2(core::cellPosition(board_.origin(), cell.row, cell.col)); },
             [this](bool placed) { afterRelease(placed); }, [](const char* sound) { setting().playEffect(sound); }}) {
  setTag(kTag);
  followUps_ = std::make_unique<FollowUps>(*this, [](const std::string& what) {
    if (what == kBestCheck)
      score().checkPassHighScore();
    else
      setting().playEffect(what.c_str());
  });
  const engine::Size size = visibleSize();
  background_ = addChild(engine::LayerColor::create(toColor4B(setting().getColorBackground()), size.width, size.height),
                         layout::kZBackground);

  engine::EventDispatcher& events = engine::ctx().events();
  auto touch = engine::EventListenerTouchOneByOne::create();
  touch->setSwallowTouches(false);
  // Once the game is over no touch is taken, and a finger still down must not run the release
  // steps again (a second game-over layer and sound, a finished game counted twice).
  touch->onTouchBegan = [this](engine::Touch* t) {
    if (gameState_ == kGameOver) return false;
    keys_.interrupt();  // a finger takes over from the keys
    return drag_.began(*t);
  };
  touch->onTouchMoved = [this](engine::Touch* t) { drag_.moved(*t); };
  touch->onTouchEnded = [this](engine::Touch* t) {
    if (gameState_ != kGameOver) drag_.ended(*t);
  };
  touch->onTouchCancelled = [this](engine::Touch* t) { drag_.cancelled(*t); };
  events.addListenerForNode(std::move(touch), this);

  auto keys = engine::EventListenerKeyboard::create();
  keys->onKeyReleased = [this](engine::KeyCode code) { onKeyReleased(static_cast<int>(code)); };
  keyboardListener_ = events.addListenerForNode(std::move(keys), this);

  gameState_ = kPlaying;
  events.addCustomEventListener(
      Score::kEventPassBestScore, [this](engine::EventCustom* e) { passBestScore(e); }, this);
}

MainGame::~MainGame() = default;

std::unique_ptr<engine::Scene> MainGame::createScene(bool continueGame) {
  auto scene = engine::Scene::create();
  auto layer = std::make_unique<MainGame>();
  layer->createGame(continueGame);
  scene->addChild(std::move(layer), 0, kTag);
  return scene;
}

void MainGame::createGame(bool continueGame) {
  createMenu();
  // A save that is missing or refused cannot be continued; the game starts new instead of
  // showing a screen without a board or a tray.
  std::optional<core::SavedGame> saved;
  if (continueGame) saved = game_save::readSavedGame();
  if (!saved) score().resetCurrentScore();
  scoreInit();
  if (saved) {
    loadGameData(*saved);
  } else {
    model_ = core::GameModel(dealStream());
    dealStream() = model_.deal();
    mainBlockInit();
    miniBlocksInit();
  }
  onChangeTheme(nullptr);
}

void MainGame::createMenu() {
  auto hud =
      GameHud::create({[this](engine::MenuItem* sender) { onPause(sender); },
                       [this](engine::MenuItem* sender) { onTheme(sender); }, [] { return score().getBestScore(); }});
  hud->buildButtons(setting().theme());
  hud_ = addChild(std::move(hud));

  auto pauseMenu = MainGameUI::create([this] { resumeFromPause(); });
  pauseMenu->setPosition(0, 0);
  pauseMenu_ = addChild(std::move(pauseMenu), layout::kZOverlay);
  saveNotice_ = addChild(SaveNotice::create(), layout::kZPraise);
}

void MainGame::scoreInit() {
  hud_->buildScores(score().getCurrentScore(), score().getBestScore(), toColor3B(setting().getBoardColor(false)));
}

void MainGame::mainBlockInit() {
  board_.build([](int r, int c) { return toColor3B(setting().getZoneColor(r, c, false)); });
}

// The deal's slide, a restored tray and drag_ all take the home position from here, so they agree
// on where a piece belongs.
Vec2 MainGame::trayHome(int slot) const {
  const engine::Size size = visibleSize();
  return toVec2(core::trayHomePosition(slot, size.width, size.height, CoreUtility::isTablet()));
}

void MainGame::miniBlocksInit() {
  // Every piece of the previous deal was placed and hidden; nothing reads those nodes again.
  for (TraySlot& slot : tray_) {
    if (slot.node) slot.node->removeFromParent();
    slot.node = nullptr;
  }
  for (int k = 0; k < core::kTraySlots; ++k) tray_[k].shape = model_.tray()[k].piece;
  const engine::Size size = visibleSize();
  for (int k = 0; k < core::kTraySlots; ++k) {
    auto node = miniBlockDraw(static_cast<unsigned char>(k), core::kTrayPieceScale);
    node->setPosition(layout::kDealStartWidths[k] * size.width, layout::kDealStartY);
    tray_[k].node = addChild(std::move(node));
    tray_[k].node->runAction(engine::MoveTo(layout::kDealSlideTimes[k], trayHome(k)));
  }
}

// The piece is returned without a parent. The callers position it, add it to the layer and store
// the resulting pointer in the slot; until then the slot does not refer to it.
std::unique_ptr<engine::Node> MainGame::miniBlockDraw(unsigned char slot, float scale) {
  assert(slot < core::kTraySlots);
  TraySlot& traySlot = tray_[slot];
  return traySlot.draw(scale, toColor3B(traySlot.shape.getColor(setting().getThemeType())));
}

// --- drag and placement --------------------------------------------------------------------

int MainGame::touchChecking(Vec2 point) const {
  // Both arrays keep the tray's order, so the result can be used as a slot number. A slot without
  // a node keeps its default position, and its visible flag goes along to the rules.
  std::array<core::Point, core::kTraySlots> positions{};
  std::array<bool, core::kTraySlots> visible{};
  for (int k = 0; k < core::kTraySlots; ++k) {
    visible[k] = tray_[k].visible();
    if (tray_[k].node) positions[k] = toPoint(tray_[k].node->getPosition());
  }
  return core::touchChecking(toPoint(point), positions, visible);
}

bool MainGame::getIndexFromPosition(Vec2 point, int& row, int& column) const {
  const core::Point origin = board_.origin();
  const std::optional<core::Cell> cell = core::getIndexFromPosition(toPoint(point), origin.x, origin.y);
  // On a miss row and column keep the caller's values, so they mean something only after a true
  // result.
  if (!cell) return false;
  row = cell->row;
  column = cell->col;
  return true;
}

bool MainGame::isValidPosition(int slot, int row, int column) const { return model_.fits(slot, row, column); }

bool MainGame::putCurrentBlockToBoard(Vec2 dropPoint) {
  if (drag_.slot() >= core::kTraySlots) return false;
  int row = 0, column = 0;
  if (!getIndexFromPosition(dropPoint, row, column)) return false;
  return placeAt(drag_.slot(), row, column);
}

bool MainGame::placeAt(int slot, int row, int column) {
  if (!isValidPosition(slot, row, column)) return false;
  lastPlacement_ = model_.place(slot, row, column);
  ++placements_;
  assert(lastPlacement_.placed);
  // The process's stream moves on with the game's, for the next game and the stored position.
  dealStream() = model_.deal();
  TraySlot& placed = tray_[slot];
  const engine::Color3B shapeColor = toColor3B(placed.shape.getColor(setting().getThemeType()));
  for (const core::Cell& cell : lastPlacement_.filled)
    board_.cell(cell.row, cell.col)->setColor(placed.squareColor(cell.row - row, cell.col - column, shapeColor));
  score().increaseCurrentScore(lastPlacement_.cellPoints);
  updateScoreTarget();
  placed.node->setVisible(false);
  drag_.clearSlot();
  return true;
}

void MainGame::afterRelease(bool placed) {
  if (placed) haptic_feedback::play(haptic_feedback::forPlacement(lastPlacement_));
  initMiniBlockIfNotVisible();
  // Only a placement can complete a unit: a tap or a refused drop changes nothing and scores
  // nothing, but every release has its best check.
  if (placed)
    rowColCheckingAndScoreUpdating();
  else
    scheduleBestCheck();
  loseChecking();
  if (placed) storeMove();
}

void MainGame::initMiniBlockIfNotVisible() {
  // The model deals with the drop that empties the tray; the new pieces then slide in.
  for (const TraySlot& slot : tray_)
    if (slot.visible()) return;
  if (!lastPlacement_.dealt) return;
  lastPlacement_.dealt = false;
  miniBlocksInit();
}

// --- score ---------------------------------------------------------------------------------

void MainGame::updateScoreTarget() { hud_->setScoreTarget(score().getCurrentScore()); }

// --- clearing --------------------------------------------------------------------------------

void MainGame::rowColCheckingAndScoreUpdating() {
  const core::ClearPlan& plan = lastPlacement_.clear;
  for (const core::ClearStep& step : plan.steps) {
    if (step.kind == core::ClearKind::Zone) {
      playAnimDestroyZone(step.row, step.col);
    } else {
      playAnimComboBlock(static_cast<int>(step.clearCount), step.row, step.col, board_.cell(step.row, step.col),
                         step.isColumn);
    }
  }

  scheduleBestCheck();

  if (plan.clearPoints > 0) {
    score().increaseCurrentScore(plan.clearPoints);
    updateScoreTarget();
  }

  switch (plan.praise) {
    case core::Praise::Wow:
      showPraise("wow", layout::kWowOffset);
      score().increaseCurrentScore(core::kWowBonus);
      updateScoreTarget();
      followUps_->add(layout::kWowSoundDelay, kSoundWow);
      break;
    case core::Praise::Word: {
      const int index = core::pickPraiseWordIndex(engine::ctx().random());
      showPraise(std::string(core::praiseWord(index)), layout::kWordOffset);
      break;
    }
    case core::Praise::None: break;
  }
}

void MainGame::scheduleBestCheck() { followUps_->add(layout::kNewBestCheckDelay, kBestCheck); }

void MainGame::showPraise(const std::string& animationBase, Vec2 offset) {
  const std::string name = setting().getAnimationName(animationBase);
  // A name is recorded only when the effect reports success. The list goes into the state dump and
  // is copied to a rebuilt layer.
  if (clear_effects::showPraise(this, name, VisibleRect::center() + offset)) praisePlayed_.push_back(name);
}

void MainGame::playAnimComboBlock(int clearCount, int row, int column, engine::Sprite* /*cellSprite*/, bool isColumn) {
  board_.clearLineCell(clearCount, row, column, isColumn ? row : column,
                       [this, row, column](float d) { sequenceFinished(row, column, d); });
}

void MainGame::playAnimDestroyZone(int zoneRow, int zoneColumn) {
  for (int row = core::kZoneSide * zoneRow; row < core::kZoneSide * (zoneRow + 1); ++row)
    for (int column = core::kZoneSide * zoneColumn; column < core::kZoneSide * (zoneColumn + 1); ++column) {
      board_.clearZoneCell(row, column, [this, row, column](float d) { sequenceFinished(row, column, d); });
    }
}

void MainGame::sequenceFinished(int row, int column, float d) {
  board_.restoreCell(row, column, d, model_.states()[row][column] == 0);
}

void MainGame::passBestScore(engine::EventCustom* /*event*/) {
  game_save::markBestPassed();
  // Announced by a save: the pause menu or the background is coming, and the score keeper
  // keeps it for the next game screen shown.
  if (!score().celebrationWaiting()) celebrateNewBest();
  LeaderBoard::sendScore(score().getBestScore());
}

void MainGame::celebrateNewBest() {
  clear_effects::playNewBestCelebration(this, hud_->scorePanel(), CoreUtility::isTablet());
  ++newBestCelebrations_;
  setting().playEffect(kSoundNewBest);
  haptic_feedback::play(haptic_feedback::Kind::NewBest);
}

void MainGame::showDeferredNewBest() {
  if (!score().takeWaitingCelebration()) return;
  // In the order of a new best announced in play: the score keeper's sound, then the celebration.
  setting().playEffect(Score::kSoundPassBestScore);
  celebrateNewBest();
}

// --- game over -------------------------------------------------------------------------------

void MainGame::loseChecking() {
  if (!model_.isOver()) return;

  score().saveScore();
  gameState_ = kGameOver;
  // The final score is shown at once; the count-up stops there rather than counting on from
  // a lower value over it.
  hud_->showFinalScore(score().getCurrentScore(), score().getBestScore());
  setting().playEffect(kSoundGameOver);
  haptic_feedback::play(haptic_feedback::Kind::GameOver);
  if (keyboardListener_) {
    engine::ctx().events().removeEventListener(keyboardListener_);
    keyboardListener_ = nullptr;
  }
  auto lose = LoseScene::create();
  lose->setPosition(0, 0);
  loseScene_ = addChild(std::move(lose), layout::kZOverlay);
  runAction(engine::Seq(engine::DelayTime(layout::kLoseShowDelay), engine::CallFunc([this] {
                          if (loseScene_) loseScene_->showLose();
                        })));
  engine::Store& store = engine::ctx().store();
  store.setBoolForKey(stored_keys::kKeyContinue, false);
  storeGameCode(store, model_);  // a finished game can be shared too
  store.flush();
}

// --- HUD and themes --------------------------------------------------------------------------

void MainGame::onPause(engine::MenuItem* /*sender*/) {
  if (gameState_ == kGameOver || drag_.dragging()) return;
  keys_.interrupt();
  pauseGame();
}

void MainGame::onKeyReleased(int keyCode) {
  // While a finger drags, the keys wait; the back key with a piece held by keys puts it back.
  if (gameState_ != kPlaying || drag_.dragging()) return;
  const auto code = static_cast<engine::KeyCode>(keyCode);
  if (keys_.key(code) || code != engine::KeyCode::KEY_BACK) return;
  if (!pauseMenu_ || !pauseMenu_->canShowPause()) return;
  pauseGame();
}

void MainGame::pauseGame() {
  setting().playEffect(kSoundButton);
  // Saved before the timers stop: a new best still waiting for its delayed check is found now and
  // its celebration is kept for the resume.
  saveGameData();
  // The HUD's count-up is one of the game's timers and waits with the layer's.
  pause();
  hud_->pause();
  if (pauseMenu_) pauseMenu_->showMenu();
}

void MainGame::resumeFromPause() {
  resume();
  hud_->resume();
  // Once the pause menu's dim layer has faded out; an action of the layer, so a pause in the
  // meantime holds it back too.
  if (score().celebrationWaiting())
    runAction(engine::Seq(engine::DelayTime(pause_layout::kDimFadeTime),
                          engine::CallFunc([this] { showDeferredNewBest(); })));
}

void MainGame::onTheme(engine::MenuItem* /*sender*/) {
  setting().playEffect(kSoundButton);
  // The toggle's items are the themes in the table's order.
  setting().setThemeType(
      static_cast<Setting::THEME_TYPE>(core::kThemes[static_cast<std::size_t>(hud_->themeItem())].type));
  onChangeTheme(nullptr);
}

void MainGame::onChangeTheme(engine::Node* /*sender*/) {
  Setting& s = setting();
  background_->setColor(toColor3B(s.getColorBackground()));
  hud_->applyTheme(s);
  board_.paintEmptyCells(model_.states());
}

// --- saved game ----------------------------------------------------------------------------

void MainGame::saveGameData() {
  if (savingGuard_) return;
  savingGuard_ = true;
  // A new best reached just before pausing or leaving is announced now, once: the save below
  // raises the best score, so the delayed check would find nothing left to announce. Only its
  // sounds and label wait for the game to be shown again.
  if (followUps_->count(kBestCheck) > 0) score().checkPassHighScoreSilently();
  storeGameCode(engine::ctx().store(), model_);
  game_save::saveGame(model_.toSaved(), gameState_ == kGameOver);
  savingGuard_ = false;
}

void MainGame::loadGameData(const core::SavedGame& saved) {
  game_save::restoreFlags();
  resumeDealPosition(engine::ctx().store());
  model_ = core::GameModel(saved, score().getCurrentScore(), dealStream());
  resumeGameCode(engine::ctx().store(), model_);
  buildFromModel();
}

void MainGame::storeMove() {
  if (!GameApplication::hostFeatures().saveEveryMove) return;
  storeGameCode(engine::ctx().store(), model_);
  game_save::storeMove(model_.toSaved(), gameState_ == kGameOver);
}

void MainGame::buildFromModel() {
  board_.build([this](int r, int c) { return game_save::cellColor({model_.states()[r][c], model_.cellColor(r, c)}); });
  for (int k = 0; k < core::kTraySlots; ++k) {
    tray_[k].shape = model_.tray()[k].piece;
    auto node = miniBlockDraw(static_cast<unsigned char>(k), core::kTrayPieceScale);
    node->setVisible(model_.tray()[k].inTray);
    node->setPosition(trayHome(k));
    tray_[k].node = addChild(std::move(node));
  }
}

// --- lifecycle -------------------------------------------------------------------------------

void MainGame::backFromBackground() {
  initMiniBlockIfNotVisible();
  drag_.interrupt();
  keys_.interrupt();
  // Behind the pause menu it waits for the resume.
  if (!isPaused()) showDeferredNewBest();
}

std::unique_ptr<engine::Scene> MainGame::rebuiltForNewFrame() {
  auto scene = engine::Scene::create();
  auto layer = std::make_unique<MainGame>();
  MainGame& game = *layer;
  scene->addChild(std::move(layer), 0, kTag);
  // The dragged piece counts as still in its slot, so the new tray has it at home.
  game.createMenu();
  game.scoreInit();
  game.hud_->resumeCountFrom(hud_->scoreShown(), score().getCurrentScore());
  game.model_ = model_;
  game.buildFromModel();
  game.onChangeTheme(nullptr);
  game.praisePlayed_ = praisePlayed_;
  game.newBestCelebrations_ = newBestCelebrations_;
  // What earlier releases still have to do runs on the new layer, when it would have here.
  game.followUps_->takeOver(followUps_->due());
  game.board_.takeOverClearSounds(board_.pendingClearSounds());
  if (gameState_ == kGameOver) {
    game.gameState_ = kGameOver;
    game.hud_->showFinalScore(score().getCurrentScore(), score().getBestScore());
    if (game.keyboardListener_) {
      engine::ctx().events().removeEventListener(game.keyboardListener_);
      game.keyboardListener_ = nullptr;
    }
    if (loseScene_ && loseScene_->isShown()) {
      game.showLoseAtOnce(!loseScene_->bestSubmitted());
    } else {
      // The game-over sequence had not started: it starts on the new screen as it would have.
      auto lose = LoseScene::create();
      lose->setPosition(0, 0);
      game.loseScene_ = game.addChild(std::move(lose), layout::kZOverlay);
      game.runAction(engine::Seq(engine::DelayTime(layout::kLoseShowDelay), engine::CallFunc([&game] {
                                   if (game.loseScene_) game.loseScene_->showLose();
                                 })));
    }
  } else if (isPaused()) {
    game.pause();
    game.hud_->pause();
    if (game.pauseMenu_) game.pauseMenu_->showMenu();
  }
  return scene;
}

bool MainGame::readyForNewFrame() const { return !(pauseMenu_ && pauseMenu_->isLeaving()); }

void MainGame::showLoseAtOnce(bool submitBest) {
  auto lose = LoseScene::create();
  lose->setPosition(0, 0);
  loseScene_ = addChild(std::move(lose), layout::kZOverlay);
  loseScene_->showResultAtOnce(submitBest);
}

void MainGame::onEnterTransitionDidFinish() {
  engine::Layer::onEnterTransitionDidFinish();
  clear_effects::preloadPraisePage();
  // A new best announced while no game was on screen; behind the pause menu it waits for the resume.
  if (!isPaused()) showDeferredNewBest();
}

void MainGame::onExit() {
  // The listeners capture this layer, so they must not outlive its time on screen. The pointer is
  // cleared because loseChecking() would otherwise try to remove the same listener again.
  engine::ctx().events().removeEventListenersForTarget(this);
  keyboardListener_ = nullptr;
  engine::Layer::onExit();
}

// --- state dump ------------------------------------------------------------------------------

void MainGame::reportState(nlohmann::json& dump) const {
  GameReport report;
  report.board = model_.toSaved();
  report.code = gameCodeOf(model_);
  report.currentScore = score().getCurrentScore();
  report.bestScore = score().getBestScore();
  report.scoreShown = hud_ ? hud_->scoreShown() : 0;
  report.state = gameState_;
  report.paused = isPaused();
  report.dragSlot = drag_.slot();
  report.praise = &praisePlayed_;
  report.newBestCelebrations = newBestCelebrations_;
  report.placements = placements_;
  report.lastPlacement = &lastPlacement_;
  if (hud_) report.hud = hud_->report();
  if (saveNotice_) report.saveNotice = saveNotice_->shownText();
  if (const engine::Sprite* corner = board_.cell(0, 0)) report.boardOrigin = corner->getPosition();
  dump["game"] = reportGame(report);
  dump["game"]["held"] = keys_.report();
  if (pauseMenu_) pauseMenu_->reportState(dump);
  if (loseScene_) loseScene_->reportState(dump);
}
