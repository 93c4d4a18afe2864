/*
 * Plays the end of a game as a chain of timed actions: showLose builds the hidden result and pops
 * the card, whose last action calls dissmissNoMoreMoves, whose slide in turn ends in displayScene.
 * showResultAtOnce joins the chain at that last stage. The widget pointers are borrowed, since
 * addChild takes the nodes over, and those of the result stay null until built_ is set. Touches
 * and the focus ring lead to the same handlers, except for review, which is held by touch but
 * toggled by key.
 */
#include "scenes/lose_scene.h"

#include <string>
#include <utility>
#include <vector>

#include "app/core_utility.h"
#include "app/game_application.h"
#include "app/image_button.h"
#include "app/score.h"
#include "app/setting.h"
#include "core/finished_games.h"
#include "engine/action.h"
#include "engine/button.h"
#include "engine/context.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/scale9_sprite.h"
#include "engine/sprite.h"
#include "engine/store.h"
#include "scenes/focus_report.h"
#include "scenes/lose_scene_layout.h"
#include "scenes/navigation.h"
#include "scenes/stored_keys.h"
#include "services/firebase_tracking.h"
#include "services/leader_board.h"
#include "services/share.h"

namespace ll = lose_layout;
using engine::Vec2;

namespace {

constexpr const char* kKeyContinue = stored_keys::kKeyContinue;

engine::Size visibleSize() { return engine::ctx().director().getVisibleSize(); }

std::unique_ptr<engine::Label> whiteLabel(const std::string& text, float size, Vec2 position) {
  auto label = engine::Label::createWithTTF(text, ll::kFont, size);
  label->setAnchorPoint({0.5f, 0.5f});
  label->setPosition(position);
  return label;
}

nlohmann::json point(Vec2 p) { return {p.x, p.y}; }

// A button's place in its parent and its centre on screen, so scripts can press it anywhere.
nlohmann::json placeOf(const engine::Node* node) {
  // Half the content size, converted from the node's own space, gives the centre on screen
  // whatever the node's anchor, scale or parent.
  const engine::Size s = node->getContentSize();
  return {{"position", point(node->getPosition())},
          {"centre", point(node->convertToWorldSpace({s.width / 2, s.height / 2}))},
          {"size", {s.width, s.height}},
          {"scale", node->getScale()}};
}

}  // namespace

LoseScene::LoseScene() {
  const engine::Size size = visibleSize();
  // The dim starts at alpha 0 and is the first child, so the card, the panel and the buttons added
  // later are drawn over it.
  dim_ = addChild(engine::LayerColor::create({0, 0, 0, 0}, size.width, size.height));
}

LoseScene::~LoseScene() = default;

std::unique_ptr<LoseScene> LoseScene::create() { return std::make_unique<LoseScene>(); }

void LoseScene::showLose() {
  // A finished game is never offered for continuing.
  engine::Store& store = engine::ctx().store();
  store.setBoolForKey(kKeyContinue, false);
  // Flushed before the animation starts, so a process killed while the card is showing still
  // leaves the flag cleared.
  store.flush();
  leaving_ = false;
  shown_ = true;
  singlePlayInit();
  displayNoMoreMove();
  countFinishedGame();
}

void LoseScene::showResultAtOnce(bool submitBest) {
  leaving_ = false;
  shown_ = true;
  // The scores are read from the Score singleton, here and when the panel is built, so they must
  // still be those of the finished game.
  if (submitBest) LeaderBoard::sendScore(Score::getInstance()->getBestScore());
  // Set even when submitBest is false, because that means the layer being replaced had already
  // submitted the score.
  bestSubmitted_ = true;
  setVisible(true);
  // Sets directly the opacity that the fade in displayNoMoreMove would have reached.
  dim_->setOpacity(Setting::getInstance()->theme().loseDimOpacity);
  displayScene();
}

void LoseScene::countFinishedGame() {
  engine::Store& store = engine::ctx().store();
  // The core rule decides from the stored count (0 when there is none) whether a new count is
  // stored and whether the event is due. When it has nothing to store, neither the store nor the
  // tracking is touched.
  const core::FinishedGameCount step = core::countFinishedGame(store.getIntegerForKey(ll::kKeyFinishedGames, 0));
  if (!step.store) return;
  store.setIntegerForKey(ll::kKeyFinishedGames, step.count);
  // Written through like every other setting, so a run that is killed keeps its count and the
  // third game is reported once.
  store.flush();
  if (step.reportThird) FirebaseTracking::LogEvent(ll::kEventThirdGame);
}

void LoseScene::singlePlayInit() {
  if (built_) return;  // the result is built once per layer
  built_ = true;
  const engine::Size size = visibleSize();
  const float w = size.width, h = size.height;
  const bool tall = CoreUtility::isIphoneXRatio();
  // The labels take the scores as they are at this moment. Because of the guard above, a later
  // change of score does not reach a panel that is already built.
  const int current = Score::getInstance()->getCurrentScore();
  const int best = Score::getInstance()->getBestScore();

  // The result panel and its texts.
  const float pw = ll::kPanelWidthFraction * w;
  auto panel = engine::Scale9Sprite::createWithSpriteFrameName("popup.png");
  panel->setContentSize({pw, ll::kPanelHeight});
  // For a visible height of 1000 the panel stands at 0.7 * 1000 + 63 = 763, or at 692 on a tall
  // screen. The replay button is placed from this point, so it moves with the panel.
  const Vec2 panelPos{w / 2, ll::kPanelHeightFraction * h + (tall ? -ll::kPanelDropTall : ll::kPanelRaise)};
  panel->setPosition(panelPos);
  panel->setColor(ll::kPanelColor);
  panel->setOpacity(ll::kPanelOpacity);
  panel_ = addChild(std::move(panel));

  titleLabel_ = panel_->addChild(whiteLabel(ll::kTitleText, ll::kTitleFont, {pw / 2, ll::kTitleY}));

  auto box = engine::Scale9Sprite::createWithSpriteFrameName("shape.png");
  box->setContentSize(ll::kScoreBoxSize);
  box->setPosition(pw / 2, ll::kScoreBoxY);
  const core::Rgb boxColor = Setting::getInstance()->getBoardColor(false);
  box->setColor({boxColor.r, boxColor.g, boxColor.b});
  box->setOpacity(ll::kScoreBoxOpacity);
  scoreBox_ = panel_->addChild(std::move(box));
  scoreLabel_ = scoreBox_->addChild(
      whiteLabel(std::to_string(current), ll::kScoreFont, {ll::kScoreBoxSize.width / 2, ll::kScoreBoxSize.height / 2}));

  panel_->addChild(whiteLabel(ll::kBestTitleText, ll::kBestTitleFont, {pw / 2, ll::kBestTitleY}));
  bestLabel_ = panel_->addChild(whiteLabel(std::to_string(best), ll::kBestFont, {pw / 2, ll::kBestY}));

  // The buttons: the big replay below the panel, leaderboard and rate in a row near the bottom.
  menu_ = addChild(engine::Menu::create());
  menu_->setPosition(0, 0);

  auto replay = makeImageButton("btn_replay_big.png", [this](engine::MenuItem*) { onReplay(); });
  replay->setAnchorPoint({0.5f, 0.5f});
  replay->setPosition(panelPos.x, panelPos.y - ll::kReplayBelowPanel);
  replayButton_ = menu_->addChild(std::move(replay));

  auto rank = makeImageButton("btn_leaderboard.png", [this](engine::MenuItem*) { onRank(); });
  // The width is taken before the button is scaled, and both the row's height and its step use it
  // unscaled. The step is therefore wider than the buttons look at 0.75.
  const float cw = rank->getContentSize().width;
  const float base = tall ? ll::kRowBaseTall : (CoreUtility::isTablet() ? ll::kRowBaseTablet : ll::kRowBasePhone);
  const float rowY = base + cw / 2;
  rank->setScale(ll::kSmallButtonScale);
  // A host without a leaderboard or a store page shows no button for it.
  rank->setVisible(GameApplication::hostFeatures().leaderboardWired);
  rankButton_ = menu_->addChild(std::move(rank));

  auto rate = makeImageButton("btn_rate.png", [this](engine::MenuItem*) { onRate(); });
  rate->setScale(ll::kSmallButtonScale);
  rate->setVisible(GameApplication::hostFeatures().storePageWired);
  rateButton_ = menu_->addChild(std::move(rate));

  auto review =
      engine::Button::create("btn_review.png", "btn_review.png", "btn_review.png", engine::TextureResType::PLIST);
  review->setAnchorPoint({0.5f, 0.5f});
  review->setScale(ll::kSmallButtonScale);
  review->addTouchEventListener([this](engine::Button*, engine::TouchEventType phase) { onReview(phase); });
  reviewButton_ = addChild(std::move(review));

  // The buttons the host has, left to right, as a row centred on the screen (all three: the
  // leaderboard, the rate button and the review button one leaderboard width and a gap apart).
  std::vector<engine::Node*> row;
  for (engine::Node* button : {rankButton_, rateButton_, static_cast<engine::Node*>(reviewButton_)})
    if (button->isVisible()) row.push_back(button);
  // With a leaderboard width of 100 the step is 107. On a screen 640 wide, three buttons start at
  // (640 - 214) / 2 = 213 and stand at 213, 320 and 427; the review button alone stands at 320.
  const float step = cw + ll::kSmallButtonGap;
  const float x0 = (w - static_cast<float>(row.size() - 1) * step) / 2;
  for (size_t i = 0; i < row.size(); ++i) row[i]->setPosition(x0 + step * static_cast<float>(i), rowY);

  // Hidden only after the row is laid out, since the row takes just the visible buttons. Hiding
  // the review button earlier would drop it from the row, and with no other button row.size() - 1
  // would wrap around.
  panel_->setVisible(false);
  menu_->setVisible(false);
  reviewButton_->setVisible(false);

  focus_.setItems({{replayButton_, "replay", [this] { onReplay(); }},
                   {rankButton_, "leaderboard", [this] { onRank(); }},
                   {rateButton_, "rate", [this] { onRate(); }},
                   {reviewButton_, "review", [this] {
                      // A key has no hold phase as a touch does, so this flag remembers that the
                      // layer is hidden until onKeyReleased sees the next key.
                      reviewingByKey_ = true;
                      setVisible(false);
                    }}});
}

void LoseScene::displayNoMoreMove() {
  const engine::Size size = visibleSize();
  setVisible(true);
  dim_->runAction(engine::FadeTo(ll::kDimFadeTime, Setting::getInstance()->theme().loseDimOpacity));

  auto card = engine::Sprite::createWithSpriteFrameName("popup_nomoves.png");
  const float lineY = ll::kCardHeightFraction * size.height;
  card->setPosition(size.width / 2,
                    CoreUtility::isIphoneXRatio() ? lineY + ll::kCardAboveLineTall : lineY - ll::kCardBelowLine);
  // The card grows from nothing to 1.0, then each ScaleBy multiplies the scale it finds: 1.318,
  // then about 1.078, then about 1.098, where it rests. Growth, pops and hold add up to 1.8 s
  // before dissmissNoMoreMoves runs.
  card->setScale(0);
  card_ = addChild(std::move(card));
  card_->runAction(
      engine::Seq(engine::ScaleTo(ll::kCardGrowTime, 1.0f), engine::ScaleBy(ll::kCardPop1Time, ll::kCardPop1),
                  engine::ScaleBy(ll::kCardPop2Time, ll::kCardPop2), engine::ScaleBy(ll::kCardPop3Time, ll::kCardPop3),
                  engine::DelayTime(ll::kCardHoldTime), engine::CallFunc([this] { dissmissNoMoreMoves(); })));
}

void LoseScene::dissmissNoMoreMoves() {
  // Submitted ahead of the card check, so the score goes out even when there is no card to slide
  // away.
  LeaderBoard::sendScore(Score::getInstance()->getBestScore());
  bestSubmitted_ = true;
  if (!card_) return;
  // The target lies a full card width beyond the right edge, which leaves room for the card's
  // resting scale of about 1.1.
  const float outX = visibleSize().width + card_->getContentSize().width;
  // The result appears 0.8 s after this call, once the wait and the slide are over. card_ is
  // cleared before RemoveSelf runs, so reportState does not read a node that has been removed.
  card_->runAction(engine::Seq(engine::DelayTime(ll::kCardLeaveWait),
                               engine::MoveTo(ll::kCardSlideTime, {outX, card_->getPositionY()}),
                               engine::CallFunc([this] {
                                 displayScene();
                                 card_ = nullptr;  // the next step removes it
                               }),
                               engine::RemoveSelf()));
}

void LoseScene::displayScene() {
  // Covers showResultAtOnce, which comes here without having built the panel.
  if (!built_) singlePlayInit();
  panel_->setVisible(true);
  menu_->setVisible(true);
  // One step later, as the layer's next action: the pulse and the review button.
  runAction(engine::CallFunc([this] {
    replayButton_->runAction(engine::RepeatForever(
        engine::Seq(engine::DelayTime(ll::kPulseWait), engine::ScaleTo(ll::kPulseUpTime, ll::kPulseUp),
                    engine::ScaleTo(ll::kPulseDownTime, ll::kPulseDown),
                    engine::ScaleTo(ll::kPulseSettleTime, ll::kPulseSettle), engine::DelayTime(ll::kPulseRest))));
    reviewButton_->setVisible(true);
  }));

  // Keys are taken only from this stage on; while the card is showing, keyboardListener_ is null
  // and the dump reports the layer as not listening.
  auto listener = engine::EventListenerKeyboard::create();
  listener->onKeyReleased = [this](engine::KeyCode code) { onKeyReleased(static_cast<int>(code)); };
  keyboardListener_ = static_cast<engine::EventListenerKeyboard*>(
      engine::ctx().events().replaceEventListener(keyboardListener_, std::move(listener), this));
}

void LoseScene::onKeyReleased(int keyCode) {
  if (reviewingByKey_) {
    // The board was being looked at: any key brings the result back.
    reviewingByKey_ = false;
    setVisible(true);
    return;
  }
  if (focus_.handleKey(static_cast<engine::KeyCode>(keyCode))) return;
  // The focus ring has the first say; of the keys it leaves, only the back key acts, and it counts
  // as replay.
  if (keyCode != static_cast<int>(engine::KeyCode::KEY_BACK)) return;
  if (dim_->getOpacity() == 0 || !dim_->isVisible()) return;
  onReplay();
}

void LoseScene::onReplay() {
  // Keys stop before the fade begins, so the back key cannot ask for a second game. leaving_
  // catches a repeated press of the button itself, which then only clicks.
  engine::ctx().events().removeEventListenersForTarget(this);
  keyboardListener_ = nullptr;
  Setting::getInstance()->playEffect(ll::kClickSound);
  if (leaving_) return;
  leaving_ = true;
  navigation::showGame(false, engine::FadeTransition{ll::kReplayFadeTime, engine::Color3B::BLACK});
}

void LoseScene::onRank() {
  Setting::getInstance()->playEffect(ll::kClickSound);
  // Without a sign-in, the press asks for one instead of showing the leaderboard.
  if (LeaderBoard::isSingedIn())
    LeaderBoard::showLeaderBoard();
  else
    LeaderBoard::authenticate();
}

void LoseScene::onRate() {
  Setting::getInstance()->playEffect(ll::kClickSound);
  Share::openAppInStore();
}

void LoseScene::onReview(engine::TouchEventType phase) {
  switch (phase) {
    case engine::TouchEventType::BEGAN: setVisible(false); break;
    case engine::TouchEventType::ENDED:
    // A cancelled touch must restore the layer as well, or a finger that slides off the button
    // would leave the result hidden.
    case engine::TouchEventType::CANCELED: setVisible(true); break;
    case engine::TouchEventType::MOVED: break;
  }
}

void LoseScene::onExit() {
  engine::ctx().events().removeEventListenersForTarget(this);
  keyboardListener_ = nullptr;
  engine::Layer::onExit();
}

void LoseScene::reportState(nlohmann::json& dump) const {
  nlohmann::json lose = {
      {"visible", isVisible()},   {"dim_opacity", dim_->getOpacity()},
      {"card", card_ != nullptr}, {"listening", keyboardListener_ != nullptr},
      {"leaving", leaving_},      {"built", built_},
  };
  if (card_) lose["card_scale"] = card_->getScale(), lose["card_position"] = point(card_->getPosition());
  // Before the build these pointers are null, so the whole group is left out of the dump rather
  // than filled with defaults.
  if (built_) {
    lose["panel_shown"] = panel_->isVisible();
    lose["buttons_shown"] = menu_->isVisible();
    lose["review_shown"] = reviewButton_->isVisible();
    lose["title"] = titleLabel_->getString();
    lose["score_text"] = scoreLabel_->getString();
    lose["best_text"] = bestLabel_->getString();
    lose["panel_position"] = point(panel_->getPosition());
    // The pulse repeats for ever, so any running action on the button is taken as the pulse.
    lose["replay_pulsing"] = replayButton_->getNumberOfRunningActions() > 0;
    lose["buttons"] = {{"replay", placeOf(replayButton_)},
                       {"rank", placeOf(rankButton_)},
                       {"rate", placeOf(rateButton_)},
                       {"review", placeOf(reviewButton_)}};
  }
  dump["lose"] = lose;
  // The focus is reported only while keys are heard, since the ring cannot be moved at other
  // times.
  if (keyboardListener_) reportFocus(dump, "game_over", focus_);
}
