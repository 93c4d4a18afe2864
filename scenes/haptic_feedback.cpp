#include "scenes/haptic_feedback.h"

#include "app/setting.h"
#include "engine/context.h"

namespace haptic_feedback {

const std::array<Pattern, 5>& patterns() {
  // Short enough not to blur into each other at a quick player's pace; the celebrations stand
  // out by their rhythm rather than by their length.
  static const std::array<Pattern, 5> kPatterns{{
      {Kind::Placement, "placement", {15}},
      {Kind::Clear, "clear", {45}},
      {Kind::Wow, "wow", {40, 50, 40, 50, 80}},
      {Kind::NewBest, "new_best", {60, 40, 60, 40, 120}},
      {Kind::GameOver, "game_over", {200, 100, 300}},
  }};
  return kPatterns;
}

Kind forPlacement(const core::Placement& placement) {
  if (placement.clear.praise == core::Praise::Wow) return Kind::Wow;
  if (placement.clear.clearCount > 0) return Kind::Clear;
  return Kind::Placement;
}

void play(Kind kind) {
  if (!Setting::getInstance()->isSoundEffectEnable()) return;
  for (const Pattern& p : patterns())
    if (p.kind == kind) engine::ctx().haptics().vibrate(p.name, p.patternMs);
}

}  // namespace haptic_feedback
