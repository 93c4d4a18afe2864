/*
 * Runs a step-by-step lesson on a board of cell sprites, with flags_ holding which cells are
 * filled. setStep stages the tray, the board and the moving pointer; the touch handlers then carry
 * the one active piece. An accepted drop fills flags_ in ruleChecking, and
 * rowColCheckingAndScoreUpdating empties the full units and schedules the next setStep. Past the
 * last step showTutOver plays the celebration, and leave switches to the game or the menu. busy_
 * keeps new touches out from a clear until the next step is staged, and for good once the lesson
 * ends.
 */
#include "scenes/tutorial_scene.h"

#include <algorithm>
#include <cmath>

#include "app/core_utility.h"
#include "app/my_helper.h"
#include "app/setting.h"
#include "app/visible_rect.h"
#include "core/random_range.h"
#include "engine/action.h"
#include "engine/button.h"
#include "engine/context.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/skeleton_animation.h"
#include "engine/sprite.h"
#include "engine/store.h"
#include "scenes/asset_names.h"
#include "scenes/clear_effects.h"
#include "scenes/focus_report.h"
#include "scenes/game_colors.h"
#include "scenes/navigation.h"
#include "scenes/tutorial_layout.h"

namespace {

namespace tutorial = core::tutorial;
using namespace tutorial_layout;

// Values of selectedSlot_ that name no slot: -1 when a step is staged or a touch begins off the
// piece, 3 once the piece is placed, missed or taken away. ruleChecking refuses both.
constexpr int kNoSelection = -1;
constexpr int kDropped = 3;

Setting& setting() { return *Setting::getInstance(); }
void play(const char* sound) { setting().playEffect(sound); }

engine::Vec2 toVec2(core::Point p) { return {p.x, p.y}; }
core::Point toPoint(engine::Vec2 v) { return {v.x, v.y}; }

}  // namespace

TutorialScene::TutorialScene() {
  const engine::Size size = engine::ctx().director().getVisibleSize();
  const float w = size.width, h = size.height;
  // Needed before the first cell is made, since cellPosition reads geometry_.
  geometry_ = tutorial::makeGeometry(w, h, CoreUtility::isTablet(), CoreUtility::isIphoneXRatio());
  // The closing fade must take every child with it.
  setCascadeOpacityEnabled(true);

  addChild(engine::LayerColor::create(kBackdrop, w, h));

  for (int i = 0; i < core::kBoardSide; ++i)
    for (int j = 0; j < core::kBoardSide; ++j) {
      auto cell = MyHelper::getSFN(kCellFrame);
      cell->setAnchorPoint({0, 0});
      cell->setPosition(cellPosition(i, j));
      cell->setScale(core::kCellSpriteScale);
      // The layer owns the sprites; cells_ keeps plain pointers to them, and they are reused for
      // every step rather than made again.
      cells_[i][j] = addChild(std::move(cell), kZBoard);
      flags_[i][j] = 0;
    }

  auto skip = engine::Button::create();
  skip->setContentSize(kSkipSize);  // before the title, which centres itself on it
  skip->setTitleFontName(kFont);
  skip->setTitleFontSize(kSkipFontSize);
  skip->setTitleText("SKIP");
  skip->setOpacity(kSkipOpacity);
  skip->setPosition(kSkipX * w, kSkipY * h);
  skip->addClickEventListener([this](engine::Button* b) { onSkipClicked(b); });
  skipButton_ = addChild(std::move(skip), kZSkip);

  auto pointer = MyHelper::getSFN(kPointerFrame);
  pointer->setAnchorPoint(kPointerAnchor);
  pointer->setVisible(false);
  pointer_ = addChild(std::move(pointer), kZPointer);

  auto touches = engine::EventListenerTouchOneByOne::create();
  touches->setSwallowTouches(true);
  touches->onTouchBegan = [this](engine::Touch* t) { return onTouchBegan(t); };
  touches->onTouchMoved = [this](engine::Touch* t) { onTouchMoved(t); };
  touches->onTouchEnded = [this](engine::Touch* t) { onTouchEnded(t); };
  // A touch taken away (never by the player's own hand) puts the piece back like a miss.
  touches->onTouchCancelled = [this](engine::Touch* t) {
    // A cancelled touch that does not hold the piece changes nothing.
    if (!holdsPiece(*t)) return;
    holdingTouch_.reset();
    activePiece_->stopAllActions();
    returnPiece();
    selectedSlot_ = kDropped;
  };
  engine::ctx().events().addListenerForNode(std::move(touches), this);

  focus_.setItems({{skipButton_, "skip", [this] { onSkipClicked(skipButton_); }}});
  auto keys = engine::EventListenerKeyboard::create();
  keys->onKeyReleased = [this](engine::KeyCode code) {
    if (!celebrating_ && !leaving_) focus_.handleKey(code);
  };
  engine::ctx().events().addListenerForNode(std::move(keys), this);

  // Staging comes last because setStep recolours cells_ and drives pointer_, which must both exist
  // by then.
  step_ = tutorial::kFirstStep;
  setStep(step_);
}

TutorialScene::~TutorialScene() = default;

void TutorialScene::onEnterTransitionDidFinish() {
  engine::Layer::onEnterTransitionDidFinish();
  clear_effects::preloadPraisePage();
}

std::unique_ptr<engine::Scene> TutorialScene::createScene() {
  auto scene = engine::Scene::create();
  scene->addChild(std::make_unique<TutorialScene>());
  return scene;
}

// A rebuilt scene takes over nothing but step_, so a clear under way, the celebration or the
// departure could not be carried across.
bool TutorialScene::readyForNewFrame() const {
  return !(busy_ || celebrating_ || leaving_ || step_ >= tutorial::kDoneStep);
}

// Returns null when the lesson cannot be rebuilt now. Otherwise board, tray and pointer are staged
// afresh, so a piece being held starts again from its home, and colours left to chance are drawn
// again.
std::unique_ptr<engine::Scene> TutorialScene::rebuiltForNewFrame() {
  if (!readyForNewFrame()) return nullptr;
  auto scene = engine::Scene::create();
  auto lesson = std::make_unique<TutorialScene>();
  // The constructor has already staged the first step, so only a later one needs staging here.
  if (step_ != lesson->step_) lesson->setStep(step_);
  scene->addChild(std::move(lesson));
  return scene;
}

engine::Vec2 TutorialScene::cellPosition(int row, int col) const {
  return toVec2(tutorial::cellCorner(geometry_, row, col));
}

// --- staging ---------------------------------------------------------------------------------

void TutorialScene::setStep(int step) {
  // A piece node carries its slot number as its tag, which is how it is found here. Its record is
  // reset along with it because the sprite pointers inside die with the node; activePiece_ is
  // cleared for the same reason.
  for (int slot = 0; slot < core::kTraySlots; ++slot) {
    removeChildByTag(slot);
    pieces_[slot] = PieceCells{};
  }
  activePiece_ = nullptr;
  step_ = step;
  if (step >= tutorial::kDoneStep) {
    showTutOver();
    return;  // busy stays set: no touch reaches the board any more
  }

  const tutorial::StepPlan& plan = tutorial::stepPlan(step);
  for (int slot = 0; slot < core::kTraySlots; ++slot) {
    const tutorial::PiecePlan& piece = plan.pieces[slot];
    // A plan may leave a piece's colour open; it is then drawn anew each time the step is staged.
    const int colour = piece.colour == tutorial::kRandomColour
                           ? core::uniformInt(engine::ctx().random(), 0, tutorial::kRandomColourMax)
                           : piece.colour;
    createMiniBlock(slot, piece.shape, colour, piece.active);
  }
  // Must come before startPointer, which builds its travel from pointerTarget_.
  pointerTarget_ = createBoard(step);
  activeSlot_ = plan.activeSlot;
  selectedSlot_ = kNoSelection;
  // Touches are let in only now that pieces, board and active slot agree with each other.
  busy_ = false;
  startPointer();
}

void TutorialScene::startPointer() {
  pointer_->stopAllActions();
  // One round lasts 0.5 + 0.75 + 0.5 = 1.75 seconds, then repeats. The start position is read anew
  // each round, because the travel leaves the pointer at its target.
  pointer_->runAction(engine::RepeatForever(engine::Seq(engine::CallFunc([this] {
                                                          if (activePiece_)
                                                            pointer_->setPosition(activePiece_->getPosition());
                                                          pointer_->setVisible(true);
                                                        }),
                                                        engine::DelayTime(kPointerPause),
                                                        engine::MoveTo(kPointerTravel, pointerTarget_),
                                                        engine::DelayTime(kPointerPause), engine::Hide())));
}

// The pointer stays away for the rest of the step, as only setStep starts it again.
void TutorialScene::stopPointer() {
  pointer_->stopAllActions();
  pointer_->setVisible(false);
}

engine::Vec2 TutorialScene::createBoard(int step) {
  const tutorial::BoardValues& values = tutorial::stepBoard(step);
  for (int i = 0; i < core::kBoardSide; ++i)
    for (int j = 0; j < core::kBoardSide; ++j) {
      engine::Sprite* cell = cells_[i][j];
      // Scale and visibility are set again because a clear shrinks cells and may hide them.
      cell->setScale(core::kCellSpriteScale);
      cell->setVisible(true);
      const int v = values[i][j];
      // A negative value is an empty cell in its zone's colour; any other is a block colour. So -1
      // gives flag 0, while 0 gives flag 1 and block colour 0.
      if (v < 0) {
        cell->setColor(toColor3B(setting().getZoneColor(i, j, true)));
        flags_[i][j] = 0;
      } else {
        cell->setColor(toColor3B(setting().getBlockColor(v, true)));
        flags_[i][j] = 1;
      }
    }

  const tutorial::StepPlan& plan = tutorial::stepPlan(step);
  // The overlay and the pointer's goal are both offsets from the lower left corner of the plan's
  // target cell, so they follow the board wherever the geometry puts it.
  const engine::Vec2 corner = cellPosition(plan.target.row, plan.target.col);
  // sequenceFinished may have removed the last step's overlay already; it nulls the pointer, so
  // the overlay is never removed twice.
  if (hintOverlay_) hintOverlay_->removeFromParent();
  auto overlay = engine::Sprite::create(step == 2 ? kOverlayStep2 : kOverlayStep1);
  overlay->setAnchorPoint({0, 0});
  overlay->setPosition(corner + toVec2(plan.overlayOffset));
  overlay->setScale(core::kCellSpriteScale);
  hintOverlay_ = addChild(std::move(overlay), kZOverlay);
  return corner + toVec2(plan.pointerOffset);
}

void TutorialScene::createMiniBlock(int slot, int shape, int colour, bool active) {
  core::Hinh2 piece;
  piece.initShape(shape, colour);
  PieceCells& cells = pieces_[slot];
  piece.getBlockData(cells.mask);
  cells.shape = shape;
  cells.colour = colour;
  cells.active = active;

  auto node = engine::Node::create();
  const engine::Color3B tint = toColor3B(setting().getBlockColor(colour, true));
  // The spacing of the squares shrinks by the same tray scale as the squares themselves;
  // kTrayCellScale already contains that scale.
  const float pitch = tutorial::kTrayPieceScale * core::kCellPitch;
  for (int r = 0; r < core::kMaskSide; ++r)
    for (int c = 0; c < core::kMaskSide; ++c) {
      if (cells.mask[r][c] != 1) continue;
      auto square = MyHelper::getSFN(kPieceCellFrame);
      square->setAnchorPoint({0, 0});
      square->setScale(kTrayCellScale);
      square->setColor(tint);
      if (!active) square->setOpacity(kDimmedOpacity);
      square->setPosition(pitch * static_cast<float>(c), pitch * static_cast<float>(r));
      // Row by row: with a mask side of 5, row 2, column 3 is entry 13. Unfilled positions keep a
      // null pointer.
      cells.sprites[r * core::kMaskSide + c] = node->addChild(std::move(square));
    }
  node->setContentSize(kPieceSize);
  node->setAnchorPoint({piece.getBlockAnchorPoint().x / 2, 0});
  node->setPosition(toVec2(geometry_.homes[slot]));
  // The slot number becomes the tag that setStep, onTouchBegan, ruleChecking and reportState look
  // the piece up by.
  engine::Node* added = addChild(std::move(node), kZPiece, slot);
  // The plan's activeSlot must name this same slot, since onTouchBegan compares the piece's tag
  // with it before lifting the piece.
  if (active) activePiece_ = added;
}

// --- touches ---------------------------------------------------------------------------------

bool TutorialScene::holdsPiece(const engine::Touch& touch) const {
  // The touch id alone is not enough: the selected slot must still be the active one, and the
  // piece must exist before the handlers use it.
  return holdingTouch_ && *holdingTouch_ == touch.id && selectedSlot_ == activeSlot_ && activePiece_;
}

bool TutorialScene::onTouchBegan(engine::Touch* touch) {
  if (busy_) return false;
  // While one finger holds the piece another is taken and ignored: it neither picks the piece
  // again nor lets it go, so the piece stays with the finger that holds it.
  if (holdingTouch_) return true;
  // Between two rounds the pointer is hidden while its loop still runs, so visibility alone would
  // miss it and it would reappear.
  if (pointer_->isVisible() || pointer_->getNumberOfRunningActions() > 0) stopPointer();
  const engine::Vec2 at = touch->getLocation();
  touchStart_ = at;

  // Cleared first, so a touch beside the piece does not inherit the slot that an earlier tap left
  // selected.
  selectedSlot_ = kNoSelection;
  const bool onPiece = activePiece_ && activePiece_->isVisible() &&
                       tutorial::touchesPiece(toPoint(activePiece_->getPosition()), toPoint(at));
  if (onPiece) selectedSlot_ = activePiece_->getTag();
  if (selectedSlot_ == activeSlot_) {
    holdingTouch_ = touch->id;
    // The lift is measured from the slot's home: with the home at (100, 200) and the finger at
    // (110, 230), the piece moves by (10, 30 + kDragLift).
    const engine::Vec2 home = toVec2(geometry_.homes[activeSlot_]);
    activePiece_->runAction(engine::Par(engine::ScaleTo(kPickUpTime, tutorial::kDragScale),
                                        engine::MoveBy(kPickUpTime, at - home + engine::Vec2{0, tutorial::kDragLift})));
  }
  return true;
}

void TutorialScene::onTouchMoved(engine::Touch* touch) {
  if (!holdsPiece(*touch)) return;
  // Adding the finger's step, rather than jumping to its position, keeps the piece's offset from
  // the finger.
  activePiece_->setPosition(activePiece_->getPosition() + touch->getDelta());
}

void TutorialScene::onTouchEnded(engine::Touch* touch) {
  if (!holdsPiece(*touch)) return;
  holdingTouch_.reset();
  // A lift still under way must end here, or it would go on moving the piece during the return
  // below.
  activePiece_->stopAllActions();
  // A tap means ending on exactly the starting point, without tolerance. A drag that comes back to
  // that very point counts as one too and places nothing.
  if (touch->getLocation() == touchStart_) {
    play(kSoundRefused);
    returnPiece();
    return;
  }
  const core::Point drop = core::dropPoint(toPoint(activePiece_->getPosition()), activePiece_->getAnchorPoint().x);
  // The order matters: ruleChecking writes the piece into flags_, and the clear is then planned
  // from those flags.
  if (ruleChecking(toVec2(drop))) {
    play(kSoundPlaced);
    rowColCheckingAndScoreUpdating();
  } else {
    returnPiece();
    selectedSlot_ = kDropped;
    play(kSoundRefused);
  }
}

// Goes by activeSlot_, so it works whatever selectedSlot_ holds. Callers stop the piece's running
// actions first.
void TutorialScene::returnPiece() {
  activePiece_->runAction(engine::Par(engine::MoveTo(kReturnTime, toVec2(geometry_.homes[activeSlot_])),
                                      engine::ScaleTo(kReturnTime, 1.0f)));
}

// --- rules -----------------------------------------------------------------------------------

bool TutorialScene::fixChecking(unsigned char slot, unsigned char row, unsigned char col) const {
  // Checked before pieces_ is indexed; a slot of -1 cast to unsigned char arrives as 255 and is
  // refused here as well.
  if (slot >= core::kTraySlots) return false;
  return core::isValidPosition(flags_, pieces_[slot].mask, row, col);
}

// Nothing is changed until both tests have passed, so a refused drop leaves board and overlay as
// they were.
bool TutorialScene::ruleChecking(engine::Vec2 point) {
  if (selectedSlot_ < 0 || selectedSlot_ >= core::kTraySlots) return false;
  const std::optional<core::Cell> cell =
      tutorial::acceptDrop(geometry_, flags_, pieces_[selectedSlot_].mask, step_, {point.x, point.y});
  // acceptDrop already asks the fit rule; the slot's own fit test states it for this piece.
  if (!cell || !fixChecking(static_cast<unsigned char>(selectedSlot_), static_cast<unsigned char>(cell->row),
                            static_cast<unsigned char>(cell->col)))
    return false;
  if (hintOverlay_) hintOverlay_->setVisible(false);
  const core::ShapeMask& mask = pieces_[selectedSlot_].mask;
  for (int r = 0; r < core::kMaskSide; ++r)
    for (int c = 0; c < core::kMaskSide; ++c) {
      if (mask[r][c] != 1) continue;
      // The placed cells keep the board's colour: the lesson is about the clear, not the paint.
      flags_[cell->row + r][cell->col + c] = 1;
      cells_[cell->row + r][cell->col + c]->setOpacity(255);
    }
  // Hidden, not removed: onTouchBegan skips an invisible piece, and the node remains in the tray
  // until the next setStep.
  if (engine::Node* piece = getChildByTag(selectedSlot_)) piece->setVisible(false);
  selectedSlot_ = kDropped;
  return true;
}

void TutorialScene::rowColCheckingAndScoreUpdating() {
  // Every unit is found on the flags as they stand before anything is emptied.
  const core::ClearPlan units = core::planClear(flags_);
  fullZones_ = units.fullZones;

  // Cell k of a line waits k times 0.03 seconds, so cell 4 starts after 0.12 and has shrunk at
  // 0.27. The flag is emptied at once, not when the animation ends, so that sequenceFinished finds
  // it 0 and restores the zone colour.
  auto clearLineCell = [this](int row, int col, int k) {
    cells_[row][col]->runAction(engine::Seq(engine::DelayTime(kLineCellStagger * static_cast<float>(k)),
                                            engine::ScaleTo(kLineShrinkTime, kLineShrinkScale), engine::Hide(),
                                            engine::CallFunc([this, row, col] { sequenceFinished(row, col); })));
    flags_[row][col] = 0;
  };
  for (int c : units.fullColumns)
    for (int k = 0; k < core::kBoardSide; ++k) clearLineCell(k, c, k);
  for (int r : units.fullRows)
    for (int k = 0; k < core::kBoardSide; ++k) clearLineCell(r, k, k);
  // Zones follow the lines because playAnimDestroyZone stops whatever a cell is running: a cell in
  // both a full line and a full zone shows only the zone's animation.
  for (const core::ZoneIndex& z : fullZones_) playAnimDestroyZone(z.zoneRow, z.zoneCol);

  if (units.clearCount == 0) return;  // nothing cleared: the step stays
  play(kSoundPlaced);
  // Holds touches off until setStep has staged the next step.
  busy_ = true;
  // The delay has to outlast the slowest cell animation. A sequenceFinished that came after
  // setStep would take away the new step's overlay.
  const float pause = tutorial::stepPlan(step_).nextStepDelay;
  runAction(engine::Seq(engine::DelayTime(pause), engine::CallFunc([this] { setStep(step_ + 1); })));
}

void TutorialScene::playAnimDestroyZone(int zoneRow, int zoneCol) {
  for (int i = 0; i < core::kZoneSide; ++i)
    for (int j = 0; j < core::kZoneSide; ++j) {
      // Zone indices become board indices: with a zone side of 3, zone row 1 and i = 2 give board
      // row 5.
      const int row = core::kZoneSide * zoneRow + i, col = core::kZoneSide * zoneCol + j;
      engine::Sprite* cell = cells_[row][col];
      // Raised above its neighbours while it shrinks; sequenceFinished lowers it again.
      cell->setLocalZOrder(kZClearing);
      cell->stopAllActions();
      // The wait falls as row plus column grows: cell (0, 0) waits 8 steps or 0.24 seconds, cell
      // (3, 4) one step, and from a sum of 8 on there is no wait. The clear therefore runs towards
      // (0, 0).
      const int stagger = std::max(0, kZoneStaggerBase - row - col);
      cell->runAction(
          engine::Seq(engine::DelayTime(kZoneCellStagger * static_cast<float>(stagger)),
                      engine::CallFunc([] { play(kSoundClearCell); }),
                      engine::Par(engine::ScaleTo(kZoneShrinkTime, kZoneShrinkScale), engine::FadeOut(kZoneFadeTime)),
                      engine::CallFunc([this, row, col] { sequenceFinished(row, col); })));
      flags_[row][col] = 0;
    }
}

// Shared end of both clears, so it undoes what either leaves behind: the hiding of a line cell,
// the fade and raised order of a zone cell, and the reduced scale of both.
void TutorialScene::sequenceFinished(int row, int col) {
  engine::Sprite* cell = cells_[row][col];
  cell->setPosition(cellPosition(row, col));
  cell->setVisible(true);
  cell->setLocalZOrder(0);
  cell->runAction(engine::ScaleTo(kCellRegrowTime, core::kCellSpriteScale));
  cell->setOpacity(255);
  cell->setAnchorPoint({0, 0});
  cell->setRotation(0);
  // A cell whose flag is set again by now keeps its block colour.
  if (flags_[row][col] == 0) cell->setColor(toColor3B(setting().getZoneColor(row, col, true)));
  play(kSoundClearCell);
  // The first cell to finish removes the overlay; the null pointer makes the others pass over it.
  if (hintOverlay_) {
    hintOverlay_->removeFromParent();
    hintOverlay_ = nullptr;
  }
}

// --- the end -----------------------------------------------------------------------------------

void TutorialScene::showTutOver() {
  busy_ = true;
  // From here on skipping and the keyboard are ignored, so the celebration is the only way out.
  celebrating_ = true;
  stopPointer();
  skipButton_->setVisible(false);
  runAction(engine::Seq(engine::DelayTime(kCelebrationDelay), engine::CallFunc([this] {
                          play(kSoundCelebration);
                          auto effect = engine::SkeletonAnimation::createWithJsonFile(kEffectJson, kEffectAtlas, 1.0f);
                          effect->setPosition(VisibleRect::center());
                          effect->setScale(kCelebrationScale);
                          engine::SkeletonAnimation* shown = addChild(std::move(effect), kZCelebration);
                          // Copied into the listener and the fallback action, since both run after
                          // this callback has returned. The fade acts on the whole layer and
                          // reaches the children through the cascading opacity.
                          auto fadeAndLeave = [this] {
                            runAction(engine::Seq(engine::FadeOut(kLeaveFadeTime), engine::DelayTime(kLeavePause),
                                                  engine::CallFunc([this] { leave(); })));
                          };
                          // Set before the animation starts, so its completion cannot be missed.
                          shown->setCompleteListener([fadeAndLeave](const std::string&) { fadeAndLeave(); });
                          // On failure the player leaves after 1.0 + 0.25 + 0.1 = 1.35 seconds,
                          // counting the hold, the fade and the pause.
                          if (!shown->setAnimation(0, kCelebration, false)) {
                            // Without the animation there is no completion to wait for; the player is not kept here.
                            runAction(
                                engine::Seq(engine::DelayTime(kCelebrationFallback), engine::CallFunc(fadeAndLeave)));
                          }
                        })));
}

void TutorialScene::onSkipClicked(engine::Node*) {
  if (celebrating_ || leaving_) return;
  play(asset_names::kClickSound);
  // Nothing of the lesson runs on while the screen fades away.
  stopAllActions();
  // leave does not set this itself; without it the board would still take touches during the
  // transition.
  busy_ = true;
  leave();
}

void TutorialScene::leave() {
  // Lets the screen change happen once, however many paths reach this point.
  if (leaving_) return;
  leaving_ = true;
  engine::Store& store = engine::ctx().store();
  const engine::FadeTransition fade{kSceneFade, engine::Color3B::BLACK};
  // SplashScene::route sets this key when the tutorial should lead straight into a game. It is
  // used up here and flushed before the switch, so a later visit to the tutorial ends at the menu.
  if (store.getBoolForKey(kKeyRedirectToMainGame, false)) {
    store.setBoolForKey(kKeyRedirectToMainGame, false);
    store.flush();
    navigation::showGame(false, fade);
  } else {
    navigation::showMenu(fade);
  }
}

void TutorialScene::reportState(nlohmann::json& dump) const {
  nlohmann::json board = nlohmann::json::array();
  for (int i = 0; i < core::kBoardSide; ++i) {
    nlohmann::json row = nlohmann::json::array();
    for (int j = 0; j < core::kBoardSide; ++j) row.push_back(flags_[i][j]);
    board.push_back(row);
  }
  nlohmann::json tray = nlohmann::json::array();
  for (int slot = 0; slot < core::kTraySlots; ++slot) {
    const engine::Node* node = getChildByTag(slot);
    if (!node) {
      // The null entry keeps each array index equal to its slot number.
      tray.push_back(nullptr);
      continue;
    }
    const PieceCells& p = pieces_[slot];
    // One square can speak for the whole piece, as createMiniBlock gives all squares of a piece
    // the same opacity.
    const engine::Sprite* any = nullptr;
    for (const engine::Sprite* s : p.sprites)
      if (s) {
        any = s;
        break;
      }
    tray.push_back({{"shape", p.shape},
                    {"color", p.colour},
                    {"active", p.active},
                    {"visible", node->isVisible()},
                    {"opacity", any ? any->getOpacity() : 0},
                    {"position", {node->getPositionX(), node->getPositionY()}},
                    {"scale", node->getScale()}});
  }
  dump["tutorial"] = {{"step", step_},
                      {"busy", busy_},
                      {"board", board},
                      {"tray", tray},
                      {"active_slot", activeSlot_},
                      {"selected_slot", selectedSlot_},
                      {"pointer_visible", pointer_ && pointer_->isVisible()},
                      {"pointer", pointer_ ? nlohmann::json{pointer_->getPositionX(), pointer_->getPositionY()}
                                           : nlohmann::json(nullptr)},
                      {"pointer_target", {pointerTarget_.x, pointerTarget_.y}},
                      {"skip_visible", skipButton_ && skipButton_->isVisible()},
                      {"hint_overlay", hintOverlay_ != nullptr},
                      {"hint_visible", hintOverlay_ && hintOverlay_->isVisible()},
                      {"celebrating", celebrating_},
                      {"opacity", getOpacity()}};
  // The same condition as in the key listener: focus is reported only while keys can act on it.
  if (!celebrating_ && !leaving_) reportFocus(dump, "tutorial", focus_);
}
