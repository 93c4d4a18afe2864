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

namespace gl = game_layout;
using namespace engine;

const gl::ClearStyle& clearStyleFor(std::uint32_t clearCount) {
  if (clearCount >= 4) return gl::kClearBig;
  if (clearCount >= 2) return gl::kClearCombo;
  return gl::kClearSingle;
}

ActionPtr comboCellSequence(std::uint32_t clearCount, int order, std::function<void()> playSound,
                            std::function<void(float)> onFinished) {
  const gl::ClearStyle& style = clearStyleFor(clearCount);
  std::vector<ActionPtr> steps;
  steps.push_back(DelayTime(static_cast<float>(order) * style.stagger));
  steps.push_back(CallFunc(std::move(playSound)));
  if (style.spinAndHide) {
    steps.push_back(Par(ScaleTo(style.shrinkTime, style.shrinkScale), RotateBy(style.shrinkTime, gl::kSpinDegrees)));
    steps.push_back(Hide());
  } else if (style.fadeTime > 0) {
    steps.push_back(Par(ScaleTo(style.shrinkTime, style.shrinkScale), FadeOut(style.fadeTime)));
  } else {
    steps.push_back(ScaleTo(style.shrinkTime, style.shrinkScale));
  }
  const float restore = style.restoreTime;
  steps.push_back(CallFunc([finished = std::move(onFinished), restore] { finished(restore); }));
  return Sequence(std::move(steps));
}

float zoneCellDelay(int row, int column) { return std::max(0, gl::kZoneSweepBase - row - column) * gl::kZoneSweepStep; }

ActionPtr zoneCellSequence(int row, int column, std::function<void()> playSound,
                           std::function<void(float)> onFinished) {
  return Seq(DelayTime(zoneCellDelay(row, column)), CallFunc(std::move(playSound)),
             Par(ScaleTo(gl::kZoneShrinkTime, gl::kZoneShrinkScale), FadeOut(gl::kZoneFadeTime)),
             CallFunc([finished = std::move(onFinished)] { finished(gl::kZoneRestoreTime); }));
}

ActionPtr newBestLabelSequence() {
  return Seq(Par(MoveBy(gl::kNewBestRiseTime, {0, gl::kNewBestRise}), FadeIn(gl::kNewBestRiseTime)),
             ScaleBy(gl::kNewBestStretchTime, 1.0f, gl::kNewBestStretchY),
             ScaleBy(gl::kNewBestStretchTime, 1.0f, gl::kNewBestSettleY),
             ScaleBy(gl::kNewBestHoldTime, 1.0f),  // a hold
             FadeOut(gl::kNewBestFadeTime), RemoveSelf());
}

ActionPtr sparkleSequence(const gl::Sparkle& sparkle, Size panelSize) {
  return Seq(DelayTime(sparkle.delay + gl::kSparkleExtraDelay),
             Par(ScaleTo(gl::kSparkleGrowTime, gl::kSparkleGrowScale), FadeIn(gl::kSparkleGrowTime)),
             Par(ScaleTo(gl::kSparkleEndScaleTime, gl::kSparkleEndScale),
                 MoveBy(gl::kSparkleMoveTime, sparkle.movement.in(panelSize))),
             RemoveSelf());
}

Node* playNewBestCelebration(Node* layer, Node* panel, bool tablet) {
  const Size panelSize = panel->getContentSize();
  const float below = tablet ? gl::kNewBestBelowPanelTablet : gl::kNewBestBelowPanel;
  auto label = Label::createWithTTF(gl::kNewBestText, gl::kFont, gl::kNewBestFont);
  label->setAnchorPoint({0.5f, 0.5f});
  label->setPosition(panel->getPositionX(), panel->getPositionY() + 0.25f * panelSize.height - below);
  label->setColor(toColor3B(Setting::getInstance()->getColorHighScoreEffect()));
  label->setOpacity(0);
  Label* raw = layer->addChild(std::move(label), gl::kZOverlay);

  for (const gl::Sparkle& sparkle : gl::kSparkles) {
    auto plus = Sprite::createWithSpriteFrameName("plus.png");
    plus->setPosition(sparkle.start.in(panelSize));
    plus->setScale(0);
    plus->setOpacity(0);
    plus->runAction(sparkleSequence(sparkle, panelSize));
    panel->addChild(std::move(plus));
  }
  raw->runAction(newBestLabelSequence());
  return raw;
}

float praisePageScale() {
  const engine::Director& director = engine::ctx().director();
  return std::min(1.0f, director.getScaleX() / director.getContentScaleFactor());
}

void preloadPraisePage() { SkeletonAnimation::preloadPages(gl::kEffectAtlas, praisePageScale()); }

bool showPraise(Node* layer, const std::string& animationName, Vec2 position) {
  auto praise = SkeletonAnimation::createWithJsonFile(gl::kEffectJson, gl::kEffectAtlas, 1.0f);
  if (!praise || praise->isEmpty()) return false;
  praise->setPosition(position);
  praise->setAnimation(0, animationName, false);
  praise->setScale(gl::kPraiseScale);
  // The animation ends fully faded out, so the node can go once it has played.
  SkeletonAnimation* raw = praise.get();
  raw->setCompleteListener([raw](const std::string& /*name*/) { raw->removeFromParent(); });
  layer->addChild(std::move(praise), gl::kZPraise);
  return true;
}

}  // namespace clear_effects
