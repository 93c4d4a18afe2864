/*
 * Builds the timed visuals of a clear and of the rewards around it. The sequence functions return
 * actions for the caller to run on a node; the cell sequences take their waits from
 * comboCellSoundDelay and zoneCellDelay, which a caller can also use to time sounds kept
 * elsewhere. The celebration and the praise instead create nodes, start them and have them remove
 * themselves when they have played.
 */
#include "scenes/clear_effects.h"

#include <algorithm>
#include <utility>

#include "app/setting.h"
#include "engine/context.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/node.h"
#include "engine/skeleton_animation.h"
#include "engine/sprite.h"
#include "scenes/game_colors.h"

namespace clear_effects {

namespace layout = game_layout;
using namespace engine;

namespace {
// The praise skeleton is read at its own lengths; the node is scaled instead (kPraiseScale).
constexpr float kPraiseSkeletonScale = 1.0f;
}  // namespace

const layout::ClearStyle& clearStyleFor(std::uint32_t clearCount) {
  // Tested from the largest down: 4 or more is big, 2 and 3 are combo, and the rest, 0 included,
  // is single.
  if (clearCount >= 4) return layout::kClearBig;
  if (clearCount >= 2) return layout::kClearCombo;
  return layout::kClearSingle;
}

ActionPtr comboCellSequence(std::uint32_t clearCount, int order, std::function<void()> playSound,
                            std::function<void(float)> onFinished) {
  const layout::ClearStyle& style = clearStyleFor(clearCount);
  std::vector<ActionPtr> steps;
  steps.push_back(DelayTime(comboCellSoundDelay(clearCount, order)));
  if (playSound) steps.push_back(CallFunc(std::move(playSound)));
  // Spinning wins over fading when a style has both. The shrunken scale and the hiding or fading
  // stay in force afterwards, so onFinished has to bring the cell back.
  if (style.spinAndHide) {
    steps.push_back(
        Par(ScaleTo(style.shrinkTime, style.shrinkScale), RotateBy(style.shrinkTime, layout::kSpinDegrees)));
    steps.push_back(Hide());
  } else if (style.fadeTime > 0) {
    steps.push_back(Par(ScaleTo(style.shrinkTime, style.shrinkScale), FadeOut(style.fadeTime)));
  } else {
    steps.push_back(ScaleTo(style.shrinkTime, style.shrinkScale));
  }
  const float restore = style.restoreTime;
  // Called without a check, so onFinished must not be empty, whereas playSound may be.
  steps.push_back(CallFunc([finished = std::move(onFinished), restore] { finished(restore); }));
  return Sequence(std::move(steps));
}

float comboCellSoundDelay(std::uint32_t clearCount, int order) {
  return static_cast<float>(order) * clearStyleFor(clearCount).stagger;
}

float zoneCellDelay(int row, int column) {
  // With a base of 8 and a step of 0.03 s, cell (0, 0) waits 0.24 s and (2, 3) waits 0.09 s, while
  // (8, 8) comes to -8 steps and is held at 0. The sweep thus runs from high rows and columns down
  // to the origin.
  return std::max(0, layout::kZoneSweepBase - row - column) * layout::kZoneSweepStep;
}

ActionPtr zoneCellSequence(int row, int column, std::function<void()> playSound,
                           std::function<void(float)> onFinished) {
  return Seq(DelayTime(zoneCellDelay(row, column)), CallFunc([sound = std::move(playSound)] {
               if (sound) sound();
             }),
             Par(ScaleTo(layout::kZoneShrinkTime, layout::kZoneShrinkScale), FadeOut(layout::kZoneFadeTime)),
             CallFunc([finished = std::move(onFinished)] { finished(layout::kZoneRestoreTime); }));
}

ActionPtr newBestLabelSequence() {
  // ScaleBy multiplies the current scale, so the settling factor applies on top of the stretch,
  // and a factor of 1 only passes time.
  return Seq(Par(MoveBy(layout::kNewBestRiseTime, {0, layout::kNewBestRise}), FadeIn(layout::kNewBestRiseTime)),
             ScaleBy(layout::kNewBestStretchTime, 1.0f, layout::kNewBestStretchY),
             ScaleBy(layout::kNewBestStretchTime, 1.0f, layout::kNewBestSettleY),
             ScaleBy(layout::kNewBestHoldTime, 1.0f),  // a hold
             FadeOut(layout::kNewBestFadeTime), RemoveSelf());
}

ActionPtr sparkleSequence(const layout::Sparkle& sparkle, Size panelSize) {
  return Seq(DelayTime(sparkle.delay + layout::kSparkleExtraDelay),
             Par(ScaleTo(layout::kSparkleGrowTime, layout::kSparkleGrowScale), FadeIn(layout::kSparkleGrowTime)),
             Par(ScaleTo(layout::kSparkleEndScaleTime, layout::kSparkleEndScale),
                 MoveBy(layout::kSparkleMoveTime, sparkle.movement.in(panelSize))),
             RemoveSelf());
}

Node* playNewBestCelebration(Node* layer, Node* panel, bool tablet) {
  const Size panelSize = panel->getContentSize();
  const float below = tablet ? layout::kNewBestBelowPanelTablet : layout::kNewBestBelowPanel;
  auto label = Label::createWithTTF(layout::kNewBestText, layout::kFont, layout::kNewBestFont);
  label->setAnchorPoint({0.5f, 0.5f});
  // A panel at y 900 and 100 high, with below at 60, puts the label's centre at 900 + 25 - 60 =
  // 865.
  label->setPosition(panel->getPositionX(), panel->getPositionY() + 0.25f * panelSize.height - below);
  label->setColor(toColor3B(Setting::getInstance()->getColorHighScoreEffect()));
  label->setOpacity(0);
  Label* raw = layer->addChild(std::move(label), layout::kZOverlay);

  for (const layout::Sparkle& sparkle : layout::kSparkles) {
    auto plus = Sprite::createWithSpriteFrameName("plus.png");
    plus->setPosition(sparkle.start.in(panelSize));
    plus->setScale(0);
    plus->setOpacity(0);
    plus->runAction(sparkleSequence(sparkle, panelSize));
    panel->addChild(std::move(plus));
  }
  raw->runAction(newBestLabelSequence());
  // The pointer is good only until the label's sequence ends in RemoveSelf.
  return raw;
}

float praisePageScale() {
  const engine::Director& director = engine::ctx().director();
  // A scale of 1.5 at a content factor of 2 gives 0.75; 3 over 2 would give 1.5 and is capped at
  // 1.
  return std::min(1.0f, director.getScaleX() / director.getContentScaleFactor());
}

void preloadPraisePage() { SkeletonAnimation::preloadPages(layout::kEffectAtlas, praisePageScale()); }

// Has to use the same atlas and scale as preloadPraisePage, or the files fetched would not be the
// ones preloaded.
std::vector<std::vector<std::string>> praisePageFiles() {
  return SkeletonAnimation::pageFiles(layout::kEffectAtlas, praisePageScale());
}

void readPraiseSkeletonAhead() { SkeletonAnimation::keepSkeleton(layout::kEffectJson, kPraiseSkeletonScale); }

bool showPraise(Node* layer, const std::string& animationName, Vec2 position) {
  auto praise = SkeletonAnimation::createWithJsonFile(layout::kEffectJson, layout::kEffectAtlas, kPraiseSkeletonScale);
  // Leaves before the layer is touched, so a failed load adds nothing.
  if (!praise || praise->isEmpty()) return false;
  praise->setPosition(position);
  praise->setAnimation(0, animationName, false);
  praise->setScale(layout::kPraiseScale);
  // The animation ends fully faded out, so the node can go once it has played.
  SkeletonAnimation* raw = praise.get();
  // The listener holds a plain pointer because the layer owns the node. The animation was set not
  // to loop, so its first completion is also its end.
  raw->setCompleteListener([raw](const std::string& /*name*/) { raw->removeFromParent(); });
  layer->addChild(std::move(praise), layout::kZPraise);
  return true;
}

}  // namespace clear_effects
