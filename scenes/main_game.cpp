#include "scenes/main_game.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <string>
#include <utility>

#include "app/core_utility.h"
#include "app/my_helper.h"
#include "app/score.h"
#include "app/setting.h"
#include "app/visible_rect.h"
#include "core/clearing.h"
#include "core/game_over.h"
#include "engine/action.h"
#include "engine/context.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/files.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/scale9_sprite.h"
#include "engine/skeleton_animation.h"
#include "engine/sprite.h"
#include "engine/store.h"
#include "scenes/clear_effects.h"
#include "scenes/game_colors.h"
#include "scenes/game_layout.h"
#include "scenes/lose_scene.h"
#include "scenes/pause_menu.h"
#include "services/leader_board.h"
#include "scenes/screen_names.h"

namespace gl = game_layout;
using engine::Vec2;

namespace {

constexpr const char* kSoundButton = screen_names::kClickSound;
constexpr const char* kSoundPlaced = "sfx_003.mp3";
constexpr const char* kSoundRefused = "sfx_004.mp3";
constexpr const char* kSoundWow = "sfx_005.mp3";
constexpr const char* kSoundGameOver = "sfx_006.mp3";
constexpr const char* kSoundClearCell = "sfx_007.mp3";
constexpr const char* kSoundNewBest = "sfx_001.mp3";

constexpr int kGameOver = 1;
constexpr int kPlaying = 0;

Setting& setting() { return *Setting::getInstance(); }
Score& score() { return *Score::getInstance(); }
engine::Size visibleSize() { return engine::ctx().director().getVisibleSize(); }

core::Point toPoint(Vec2 v) { return {v.x, v.y}; }
Vec2 toVec2(core::Point p) { return {p.x, p.y}; }

std::string decimal(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return text;
}

}  // namespace

// --- creation ----------------------------------------------------------------------------------

MainGame::MainGame() {
  setTag(kTag);
  const engine::Size size = visibleSize();
  background_ = addChild(engine::LayerColor::create(toColor4B(setting().getColorBackground()), size.width, size.height),
                         gl::kZBackground);

  engine::EventDispatcher& events = engine::ctx().events();
  auto touch = engine::EventListenerTouchOneByOne::create();
  touch->setSwallowTouches(false);
  touch->onTouchBegan = [this](engine::Touch* t) { return onTouchBegan(t); };
  touch->onTouchMoved = [this](engine::Touch* t) { onTouchMoved(t); };
  touch->onTouchEnded = [this](engine::Touch* t) { onTouchEnded(t); };
  touch->onTouchCancelled = [this](engine::Touch* t) { onTouchCancelled(t); };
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
  if (continueGame) saved = readSavedGame();
  if (!saved) score().resetCurrentScore();
  scoreInit();
  if (saved) {
    loadGameData(*saved);
  } else {
    mainBlockInit();
    miniBlocksInit();
  }
  onChangeTheme(nullptr);
}

void MainGame::createMenu() {
  const engine::Size size = visibleSize();
  const float hudY = size.height / 2 + (CoreUtility::isTablet ? gl::kHudRowAboveCentreTablet : gl::kHudRowAboveCentre);

  hudMenu_ = addChild(engine::Menu::create());
  hudMenu_->setPosition(0, 0);

  auto pause = engine::MenuItemImage::create(MyHelper::getSFN("btn_pause.png"), MyHelper::getSFN2("btn_pause.png"),
                                             [this](engine::MenuItem* sender) { onPause(sender); });
  const float pauseWidth = pause->getContentSize().width;
  pause->setPosition(size.width - pauseWidth / 2 - gl::kPauseRightMargin, hudY);
  pause->setScale(gl::kPauseScale);
  pauseButton_ = hudMenu_->addChild(std::move(pause));

  auto moon =
      engine::MenuItemImage::create(MyHelper::getSFN("icon_moon.png"), MyHelper::getSFN2("icon_moon.png"), nullptr);
  auto sun =
      engine::MenuItemImage::create(MyHelper::getSFN("icon_sun.png"), MyHelper::getSFN2("icon_sun.png"), nullptr);
  auto toggle = engine::MenuItemToggle::createWithCallback([this](engine::MenuItem* sender) { onTheme(sender); },
                                                           std::move(moon), std::move(sun));
  const float toggleWidth = toggle->getContentSize().width;
  toggle->setPosition(toggleWidth / 2 + gl::kThemeLeftMargin, hudY);
  toggle->setSelectedIndex(setting().getThemeType() != Setting::THEME_DAY ? 1 : 0);
  toggle->setScale(gl::kThemeScale);
  themeToggle_ = hudMenu_->addChild(std::move(toggle));

  auto pauseMenu = MainGameUI::create();
  pauseMenu->setPosition(0, 0);
  pauseMenu_ = addChild(std::move(pauseMenu), gl::kZOverlay);
}

void MainGame::scoreInit() {
  const engine::Size size = visibleSize();
  auto panel = engine::Scale9Sprite::createWithSpriteFrameName("shape.png");
  panel->setContentSize({gl::kPanelWidthFraction * size.width, gl::kPanelHeight});
  const float panelY = gl::kPanelHeightFraction * size.height - (CoreUtility::isIphoneXRatio ? gl::kPanelTallDrop : 0);
  panel->setPosition(size.width / 2, panelY);
  panel->setColor(toColor3B(setting().getBoardColor(false)));
  scorePanel_ = addChild(std::move(panel));

  scoreTarget_ = scoreShown_ = score().getCurrentScore();

  auto current = engine::Label::createWithTTF(
      decimal(scoreShown_), gl::kFont, CoreUtility::isTablet ? gl::kCurrentScoreFontTablet : gl::kCurrentScoreFont);
  current->setOpacity(gl::kCurrentScoreOpacity);
  current->setAnchorPoint({0.5f, 0.5f});
  current->setPosition(size.width / 2, panelY - gl::kCurrentScoreBelowPanel);
  currentScoreLabel_ = addChild(std::move(current));

  auto best = engine::Label::createWithTTF(decimal(score().getBestScore()), gl::kFont, gl::kBestScoreFont);
  best->setOpacity(255);
  best->setAnchorPoint({0.5f, 0.5f});
  best->setPosition(scorePanel_->getContentSize().width / 2, gl::kPanelHeight / 2);
  bestScoreLabel_ = scorePanel_->addChild(std::move(best));
}

void MainGame::computeBoardGeometry() {
  const engine::Size size = visibleSize();
  boardOrigin_ = core::boardOrigin(size.width, size.height, CoreUtility::isIphoneXRatio);
  boardRect_ = core::boardRect(boardOrigin_);
}

Vec2 MainGame::cellPosition(int row, int column) const { return toVec2(core::cellPosition(boardOrigin_, row, column)); }

engine::Sprite* MainGame::makeCellSprite(int row, int column, engine::Color3B color) {
  auto cell = engine::Sprite::createWithSpriteFrameName("square_board.png");
  cell->setAnchorPoint({0, 0});
  cell->setScale(core::kCellSpriteScale);
  cell->setPosition(cellPosition(row, column));
  cell->setColor(color);
  engine::Sprite* raw = addChild(std::move(cell));
  cellSprites_[row][column] = raw;
  return raw;
}

void MainGame::mainBlockInit() {
  computeBoardGeometry();
  for (int r = 0; r < core::kBoardSide; ++r)
    for (int c = 0; c < core::kBoardSide; ++c) {
      states_[r][c] = 0;
      makeCellSprite(r, c, toColor3B(setting().getZoneColor(r, c, false)));
    }
}

Vec2 MainGame::trayHome(int slot) const {
  const engine::Size size = visibleSize();
  return toVec2(core::trayHomePosition(slot, size.width, size.height, CoreUtility::isTablet));
}

void MainGame::miniBlocksInit() {
  // Every piece of the previous deal was placed and hidden; nothing reads those nodes again.
  for (engine::Node*& node : trayNodes_) {
    if (node) node->removeFromParent();
    node = nullptr;
  }
  for (core::Hinh2& shape : shapes_) {
    shape = core::Hinh2();
    shape.initShape();
  }
  const engine::Size size = visibleSize();
  for (int k = 0; k < core::kTraySlots; ++k) {
    auto node = miniBlockDraw(static_cast<unsigned char>(k), core::kTrayPieceScale);
    node->setPosition(gl::kDealStartWidths[k] * size.width, gl::kDealStartY);
    trayNodes_[k] = addChild(std::move(node));
    trayNodes_[k]->runAction(engine::MoveTo(gl::kDealSlideTimes[k], trayHome(k)));
  }
}

std::unique_ptr<engine::Node> MainGame::miniBlockDraw(unsigned char slot, float scale) {
  assert(slot < core::kTraySlots);
  const core::Hinh2& shape = shapes_[slot];
  const core::ShapeMask& mask = shape.mask();
  const engine::Color3B color = toColor3B(shape.getColor(setting().getThemeType()));
  auto node = engine::Node::create();
  cellCounts_[slot] = 0;
  for (int r = 0; r < core::kMaskSide; ++r)
    for (int c = 0; c < core::kMaskSide; ++c) {
      TrayCell& cell = trayCells_[slot][r][c];
      cell.filled = mask[r][c];
      cell.square = nullptr;
      if (mask[r][c] != 1) continue;
      auto square = engine::Sprite::createWithSpriteFrameName("square.png");
      square->setColor(color);
      square->setAnchorPoint({0, 0});
      square->setScale(core::kCellSpriteScale * scale);
      square->setPosition(core::kCellPitch * c * scale, core::kCellPitch * r * scale);
      cell.square = node->addChild(std::move(square));
      ++cellCounts_[slot];
    }
  node->setContentSize({gl::kTrayNodeSide, gl::kTrayNodeSide});
  node->setAnchorPoint({shape.getBlockAnchorPoint().x / 2, 0});
  return node;
}

// --- drag and placement --------------------------------------------------------------------

bool MainGame::trayVisible(int slot) const { return trayNodes_[slot] && trayNodes_[slot]->isVisible(); }

core::ShapeMask MainGame::trayMask(int slot) const {
  core::ShapeMask mask{};
  for (int r = 0; r < core::kMaskSide; ++r)
    for (int c = 0; c < core::kMaskSide; ++c) mask[r][c] = trayCells_[slot][r][c].filled == 1 ? 1 : 0;
  return mask;
}

int MainGame::touchChecking(Vec2 point) const {
  std::array<core::Point, core::kTraySlots> positions{};
  std::array<bool, core::kTraySlots> visible{};
  for (int k = 0; k < core::kTraySlots; ++k) {
    visible[k] = trayVisible(k);
    if (trayNodes_[k]) positions[k] = toPoint(trayNodes_[k]->getPosition());
  }
  return core::touchChecking(toPoint(point), positions, visible);
}

bool MainGame::getIndexFromPosition(Vec2 point, int& row, int& column) const {
  const std::optional<core::Cell> cell = core::getIndexFromPosition(toPoint(point), boardOrigin_.x, boardOrigin_.y);
  if (!cell) return false;
  row = cell->row;
  column = cell->col;
  return true;
}

bool MainGame::isValidPosition(int slot, int row, int column) const {
  return core::isValidPosition(states_, trayMask(slot), row, column);
}

bool MainGame::putCurrentBlockToBoard(Vec2 dropPoint) {
  if (dragSlot_ >= core::kTraySlots) return false;
  const int slot = dragSlot_;
  int row = 0, column = 0;
  if (!getIndexFromPosition(dropPoint, row, column)) return false;
  if (!isValidPosition(slot, row, column)) return false;
  for (const core::Cell& cell : core::placeShape(states_, trayMask(slot), row, column)) {
    const TrayCell& square = trayCells_[slot][cell.row - row][cell.col - column];
    cellSprites_[cell.row][cell.col]->setColor(
        square.square ? square.square->getColor() : toColor3B(shapes_[slot].getColor(setting().getThemeType())));
  }
  score().increaseCurrentScore(cellCounts_[slot]);
  updateScoreTarget();
  trayNodes_[slot]->setVisible(false);
  dragSlot_ = core::kNoSlot;
  return true;
}

void MainGame::initMiniBlockIfNotVisible() {
  for (int k = 0; k < core::kTraySlots; ++k)
    if (trayVisible(k)) return;
  miniBlocksInit();
}

void MainGame::slideHome(int slot) {
  trayNodes_[slot]->runAction(
      engine::Par(engine::MoveTo(gl::kReturnTime, trayHome(slot)), engine::ScaleTo(gl::kReturnTime, 1.0f)));
}

bool MainGame::onTouchBegan(engine::Touch* touch) {
  if (gameState_ == kGameOver) return false;
  if (dragging_) return true;  // a second finger: its moves and end act on the dragged piece
  const Vec2 location = touch->getLocation();
  touchBegin_ = location;
  dragSlot_ = static_cast<std::uint8_t>(touchChecking(location));
  if (dragSlot_ == core::kNoSlot) return true;
  dragging_ = true;
  engine::Node* node = trayNodes_[dragSlot_];
  node->setLocalZOrder(gl::kZOverlay);
  node->runAction(
      engine::Par(engine::ScaleTo(gl::kPickUpTime, core::kDragScale),
                  engine::MoveBy(gl::kPickUpTime, (location - node->getPosition()) + Vec2{0, core::kDragLift})));
  return true;
}

void MainGame::onTouchMoved(engine::Touch* touch) {
  if (dragSlot_ >= core::kTraySlots) return;
  engine::Node* node = trayNodes_[dragSlot_];
  node->setPosition(node->getPosition() + (touch->getLocation() - touch->getPreviousLocation()));
}

void MainGame::onTouchEnded(engine::Touch* touch) {
  if (dragSlot_ < core::kTraySlots) {
    const int slot = dragSlot_;
    engine::Node* node = trayNodes_[slot];
    node->setLocalZOrder(gl::kZNormal);
    node->stopAllActions();
    const Vec2 location = touch->getLocation();
    if (location == touchBegin_) {
      // A tap never places: the piece goes home and the slot stays picked.
      setting().playEffect(kSoundRefused);
      slideHome(slot);
    } else {
      const core::Point drop = core::dropPoint(toPoint(node->getPosition()), node->getAnchorPoint().x);
      if (putCurrentBlockToBoard(toVec2(drop))) {
        setting().playEffect(kSoundPlaced);
      } else {
        slideHome(slot);
        dragSlot_ = core::kNoSlot;
        setting().playEffect(kSoundRefused);
      }
    }
  }
  dragging_ = false;
  initMiniBlockIfNotVisible();
  rowColCheckingAndScoreUpdating();
  loseChecking();
}

void MainGame::onTouchCancelled(engine::Touch* /*touch*/) {
  // The system took the touch away: nothing is placed and the piece goes back to its slot.
  if (dragSlot_ < core::kTraySlots) {
    engine::Node* node = trayNodes_[dragSlot_];
    node->setLocalZOrder(gl::kZNormal);
    node->stopAllActions();
    slideHome(dragSlot_);
    dragSlot_ = core::kNoSlot;
  }
  dragging_ = false;
}

// --- score ---------------------------------------------------------------------------------

void MainGame::updateScoreTarget() {
  scoreTarget_ = score().getCurrentScore();
  if (scoreShown_ != scoreTarget_ && !isScheduled(gl::kCountUpKey))
    schedule([this](float) { countUpStep(); }, gl::kCountUpStep, gl::kCountUpKey);
}

void MainGame::countUpStep() {
  if (scoreShown_ < scoreTarget_) {
    ++scoreShown_;
    currentScoreLabel_->setString(decimal(scoreShown_));
    const int best = score().getBestScore();
    bestScoreLabel_->setString(decimal(scoreShown_ >= best ? scoreShown_ : best));
  } else {
    unschedule(gl::kCountUpKey);
  }
}

// --- clearing --------------------------------------------------------------------------------

bool MainGame::isZoneFullfilled(int zoneRow, int zoneColumn) const {
  return core::isZoneFullfilled(states_, zoneRow, zoneColumn);
}

bool MainGame::isBoardCleared() const { return core::isBoardCleared(states_); }

void MainGame::rowColCheckingAndScoreUpdating() {
  const core::ClearPlan plan = core::planClear(states_);
  for (const core::ClearStep& step : plan.steps) {
    if (step.kind == core::ClearKind::Zone) {
      playAnimDestroyZone(step.row, step.col);
    } else {
      playAnimComboBlock(static_cast<int>(step.clearCount), step.row, step.col, cellSprites_[step.row][step.col],
                         step.isColumn);
      states_[step.row][step.col] = 0;
    }
  }
  assert(states_ == plan.boardAfter);

  runAction(engine::Seq(engine::DelayTime(gl::kNewBestCheckDelay),
                        engine::CallFunc([] { Score::getInstance()->checkPassHighScore(); })));

  if (plan.clearPoints > 0) {
    score().increaseCurrentScore(plan.clearPoints);
    updateScoreTarget();
  }

  switch (plan.praise) {
    case core::Praise::Wow:
      showPraise("wow", gl::kWowOffset);
      score().increaseCurrentScore(core::kWowBonus);
      updateScoreTarget();
      runAction(engine::Seq(engine::DelayTime(gl::kWowSoundDelay),
                            engine::CallFunc([] { Setting::getInstance()->playEffect(kSoundWow); })));
      break;
    case core::Praise::Word: {
      const int index = core::pickPraiseWordIndex(engine::ctx().random());
      showPraise(std::string(core::praiseWord(index)), gl::kWordOffset);
      break;
    }
    case core::Praise::None:
      break;
  }
}

void MainGame::showPraise(const std::string& animationBase, Vec2 offset) {
  auto praise = engine::SkeletonAnimation::createWithJsonFile(gl::kEffectJson, gl::kEffectAtlas, 1.0f);
  if (!praise || praise->isEmpty()) return;
  praise->setPosition(VisibleRect::center() + offset);
  const std::string name = setting().getAnimationName(animationBase);
  praise->setAnimation(0, name, false);
  praisePlayed_.push_back(name);
  praise->setScale(gl::kPraiseScale);
  // The animation ends fully faded out, so the node can go once it has played.
  engine::SkeletonAnimation* raw = praise.get();
  raw->setCompleteListener([raw](const std::string& /*name*/) { raw->removeFromParent(); });
  addChild(std::move(praise), gl::kZPraise);
}

void MainGame::playAnimComboBlock(int clearCount, int row, int column, engine::Sprite* cellSprite, bool isColumn) {
  const int order = isColumn ? row : column;
  cellSprite->setLocalZOrder(gl::kZClearingCell);
  cellSprite->runAction(clear_effects::comboCellSequence(
      static_cast<std::uint32_t>(clearCount), order, [] { Setting::getInstance()->playEffect(kSoundClearCell); },
      [this, row, column](float d) { sequenceFinished(row, column, d); }));
}

void MainGame::playAnimDestroyZone(int zoneRow, int zoneColumn) {
  for (int row = core::kZoneSide * zoneRow; row < core::kZoneSide * (zoneRow + 1); ++row)
    for (int column = core::kZoneSide * zoneColumn; column < core::kZoneSide * (zoneColumn + 1); ++column) {
      engine::Sprite* cell = cellSprites_[row][column];
      cell->setLocalZOrder(gl::kZClearingCell);
      // A row or column animation of this cell from the same release gives way to the zone's.
      cell->stopAllActions();
      cell->runAction(clear_effects::zoneCellSequence(
          row, column, [] { Setting::getInstance()->playEffect(kSoundClearCell); },
          [this, row, column](float d) { sequenceFinished(row, column, d); }));
      states_[row][column] = 0;
    }
}

void MainGame::sequenceFinished(int row, int column, float d) {
  engine::Sprite* cell = cellSprites_[row][column];
  computeBoardGeometry();
  cell->setPosition(cellPosition(row, column));
  cell->setVisible(true);
  cell->setLocalZOrder(gl::kZNormal);
  cell->setOpacity(255);
  cell->setAnchorPoint({0, 0});
  cell->setRotation(0);
  cell->runAction(engine::ScaleTo(d, core::kCellSpriteScale));
  // A piece placed here while the animation ran keeps its colour.
  if (states_[row][column] == 0) cell->setColor(toColor3B(setting().getZoneColor(row, column, false)));
}

void MainGame::passBestScore(engine::EventCustom* /*event*/) {
  setting().isPassBestScore = true;
  engine::Store& store = engine::ctx().store();
  store.setBoolForKey(kKeyPassBestScore, true);
  store.flush();
  clear_effects::playNewBestCelebration(this, scorePanel_, CoreUtility::isTablet);
  setting().playEffect(kSoundNewBest);
  LeaderBoard::sendScore(score().getBestScore());
}

// --- game over -------------------------------------------------------------------------------

void MainGame::loseChecking() {
  std::array<core::TraySlot, core::kTraySlots> tray{};
  for (int k = 0; k < core::kTraySlots; ++k) tray[k] = {trayMask(k), trayVisible(k)};
  if (core::canAnySlotMove(states_, tray)) return;

  score().saveScore();
  gameState_ = kGameOver;
  // The final score is shown at once; the count-up stops there rather than counting on from
  // a lower value over it.
  scoreTarget_ = scoreShown_ = score().getCurrentScore();
  unschedule(gl::kCountUpKey);
  currentScoreLabel_->setString(decimal(scoreShown_));
  bestScoreLabel_->setString(decimal(std::max(score().getBestScore(), scoreShown_)));
  setting().playEffect(kSoundGameOver);
  if (keyboardListener_) {
    engine::ctx().events().removeEventListener(keyboardListener_);
    keyboardListener_ = nullptr;
  }
  auto lose = LoseScene::create();
  lose->setPosition(0, 0);
  loseScene_ = addChild(std::move(lose), gl::kZOverlay);
  runAction(engine::Seq(engine::DelayTime(gl::kLoseShowDelay), engine::CallFunc([this] {
                          if (loseScene_) loseScene_->showLose();
                        })));
  engine::Store& store = engine::ctx().store();
  store.setBoolForKey(kKeyContinue, false);
  store.flush();
}

// --- HUD and themes --------------------------------------------------------------------------

void MainGame::onPause(engine::MenuItem* /*sender*/) {
  if (gameState_ == kGameOver || dragging_) return;
  pauseGame();
}

void MainGame::onKeyReleased(int keyCode) {
  if (keyCode != static_cast<int>(engine::KeyCode::KEY_BACK)) return;
  if (!pauseMenu_ || !pauseMenu_->canShowPause() || gameState_ != kPlaying || dragging_) return;
  pauseGame();
}

void MainGame::pauseGame() {
  setting().playEffect(kSoundButton);
  saveGameData();
  pause();
  if (pauseMenu_) pauseMenu_->showMenu();
}

void MainGame::resumeFromPause() { resume(); }

void MainGame::onTheme(engine::MenuItem* /*sender*/) {
  setting().playEffect(kSoundButton);
  setting().setThemeType(themeToggle_->getSelectedIndex() != 0 ? Setting::THEME_NIGHT : Setting::THEME_DAY);
  onChangeTheme(nullptr);
}

void MainGame::onChangeTheme(engine::Node* /*sender*/) {
  Setting& s = setting();
  background_->setColor(toColor3B(s.getColorBackground()));
  const engine::Color3B label = toColor3B(s.getColorLabel());
  currentScoreLabel_->setColor(label);
  bestScoreLabel_->setColor(label);
  pauseButton_->setColor(label);
  for (int r = 0; r < core::kBoardSide; ++r)
    for (int c = 0; c < core::kBoardSide; ++c)
      if (states_[r][c] == 0 && cellSprites_[r][c])
        cellSprites_[r][c]->setColor(toColor3B(s.getZoneColor(r, c, false)));
  for (engine::MenuItem* item : themeToggle_->getSubItems()) item->setColor(label);
  scorePanel_->setColor(s.getThemeType() == Setting::THEME_NIGHT ? gl::kPanelNightColor
                                                                 : toColor3B(s.getBoardColor(false)));
}

// --- saved game ----------------------------------------------------------------------------

std::string MainGame::savedGamePath() { return engine::ctx().files().getWritablePath() + core::kSavedGameFileName; }

std::optional<core::SavedGame> MainGame::readSavedGame() {
  const std::optional<std::string> bytes = engine::readWholeFile(savedGamePath());
  if (!bytes) return std::nullopt;
  return core::decodeSavedGame(*bytes);
}

void MainGame::saveGameData() {
  if (savingGuard_) return;
  savingGuard_ = true;
  engine::Store& store = engine::ctx().store();
  store.setBoolForKey(kKeyPassBestScore, setting().isPassBestScore);
  score().saveScore();

  core::SavedGame saved;
  for (int r = 0; r < core::kBoardSide; ++r)
    for (int c = 0; c < core::kBoardSide; ++c) {
      saved.cells[r][c].state = states_[r][c];
      saved.cells[r][c].color =
          cellSprites_[r][c] ? core::Hinh2::BlockColor2Index(toRgb(cellSprites_[r][c]->getColor())) : -1;
    }
  for (int k = 0; k < core::kTraySlots; ++k) {
    saved.tray[k].shape = shapes_[k].getShapeIndex();
    saved.tray[k].color = shapes_[k].getColorIndex();
    saved.tray[k].visible = trayVisible(k);
  }
  if (!engine::writeFileAtomically(savedGamePath(), core::encodeSavedGame(saved))) {
    savingGuard_ = false;
    return;
  }
  if (gameState_ != kGameOver) {
    store.setBoolForKey(kKeyContinue, true);
    store.flush();
  }
  savingGuard_ = false;
  LeaderBoard::sendScore(score().getBestScore());
}

void MainGame::loadGameData(const core::SavedGame& saved) {
  setting().isPassBestScore = engine::ctx().store().getBoolForKey(kKeyPassBestScore, false);
  computeBoardGeometry();
  for (int r = 0; r < core::kBoardSide; ++r)
    for (int c = 0; c < core::kBoardSide; ++c) {
      const core::SavedCell& cell = saved.cells[r][c];
      makeCellSprite(r, c, toColor3B(setting().getBlockColor(cell.color, false)));
      states_[r][c] = cell.state;
    }
  for (int k = 0; k < core::kTraySlots; ++k) {
    const core::SavedSlot& slot = saved.tray[k];
    shapes_[k].initShape(slot.shape, slot.color);
    auto node = miniBlockDraw(static_cast<unsigned char>(k), core::kTrayPieceScale);
    node->setVisible(slot.visible);
    node->setPosition(trayHome(k));
    trayNodes_[k] = addChild(std::move(node));
  }
}

// --- lifecycle -------------------------------------------------------------------------------

void MainGame::backFromBackground() {
  dragging_ = false;
  initMiniBlockIfNotVisible();
  if (dragSlot_ < core::kTraySlots) {
    engine::Node* node = trayNodes_[dragSlot_];
    node->stopAllActions();
    node->setScale(1.0f);
    node->setPosition(trayHome(dragSlot_));
    node->setLocalZOrder(gl::kZNormal);
    dragSlot_ = core::kNoSlot;
  }
}

void MainGame::onExit() {
  engine::ctx().events().removeEventListenersForTarget(this);
  keyboardListener_ = nullptr;
  engine::Layer::onExit();
}

// --- state dump ------------------------------------------------------------------------------

void MainGame::reportState(nlohmann::json& dump) const {
  using nlohmann::json;
  json board = json::array();
  for (int r = 0; r < core::kBoardSide; ++r) {
    json row = json::array();
    for (int c = 0; c < core::kBoardSide; ++c) {
      const engine::Sprite* sprite = cellSprites_[r][c];
      row.push_back({{"state", states_[r][c]},
                     {"color", sprite ? core::Hinh2::BlockColor2Index(toRgb(sprite->getColor())) : -1}});
    }
    board.push_back(row);
  }
  json tray = json::array();
  for (int k = 0; k < core::kTraySlots; ++k)
    tray.push_back(
        {{"shape", shapes_[k].getShapeIndex()}, {"color", shapes_[k].getColorIndex()}, {"visible", trayVisible(k)}});
  const Score& s = *Score::getInstance();
  dump["game"] = {{"board", board},
                  {"tray", tray},
                  {"score", {{"current", s.getCurrentScore()}, {"best", s.getBestScore()}, {"shown", scoreShown_}}},
                  {"state", gameState_},
                  {"paused", isPaused()},
                  {"drag_slot", dragSlot_},
                  {"praise", praisePlayed_}};
  if (pauseButton_ && themeToggle_ && scorePanel_ && currentScoreLabel_) {
    // Where the HUD is, so that scripts can press its buttons on any screen.
    const Vec2 pause = pauseButton_->getPosition(), theme = themeToggle_->getPosition();
    const Vec2 panel = scorePanel_->getPosition(), label = currentScoreLabel_->getPosition();
    dump["game"]["hud"] = {{"pause", {pause.x, pause.y}},
                           {"theme", {theme.x, theme.y}},
                           {"theme_item", themeToggle_->getSelectedIndex()},
                           {"panel", {panel.x, panel.y}},
                           {"score_label", {label.x, label.y}},
                           {"score_font", currentScoreLabel_->getFontSize()}};
  }
  if (const engine::Sprite* corner = cellSprites_[0][0])
    dump["game"]["board_origin"] = {corner->getPositionX(), corner->getPositionY()};
  if (pauseMenu_) pauseMenu_->reportState(dump);
  if (loseScene_) loseScene_->reportState(dump);
}
