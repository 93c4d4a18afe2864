#pragma once
// Timed changes of a node. An action is started on its target, advanced by the frame time and
// reports the time it did not use when it finishes, so a sequence hands the leftover of one
// step to the next within the same frame.
#include <functional>
#include <memory>
#include <vector>

#include "engine/math.h"

namespace engine {

class Node;

class Action {
 public:
  virtual ~Action() = default;
  // (Re)starts on the target; the target's state at this moment is the starting point.
  virtual void start(Node* target) {
    target_ = target;
    done_ = false;
  }
  // Advances by dt; returns the time left over when the action finished within dt, else 0.
  virtual float advance(float dt) = 0;
  virtual float duration() const { return 0; }
  // How many of the next frames of dt seconds pass without this action changing anything on
  // screen or calling anything (a delay before the frame that ends it, or a sequence, repeat or
  // group waiting in delays), counting up to `limit`. 0 when the next frame may change
  // something, which is what every action that moves, fades or calls does.
  virtual long quietFrames(float /*dt*/, long /*limit*/) const { return 0; }

  bool isDone() const { return done_; }
  Node* target() const { return target_; }

  // Set when the owner stops the action; it is then dropped at the next safe point.
  bool stopped = false;

 protected:
  Node* target_ = nullptr;
  bool done_ = false;
};

using ActionPtr = std::unique_ptr<Action>;

// An action spread over a duration: update(t) receives the progress t in [0, 1].
class IntervalAction : public Action {
 public:
  explicit IntervalAction(float duration) : duration_(duration < 0 ? 0 : duration) {}
  void start(Node* target) override;
  float advance(float dt) override;
  float duration() const override { return duration_; }
  virtual void update(float t) = 0;

 protected:
  // Frames of dt until the one in which the elapsed time reaches the end (the additions
  // advance() makes), up to `limit`.
  long framesBeforeEnd(float dt, long limit) const;

  float duration_;
  double elapsed_ = 0;
};

// --- concrete actions (factories return owning pointers, ready for Node::runAction) ----------
ActionPtr MoveTo(float duration, Vec2 position);
ActionPtr MoveBy(float duration, Vec2 delta);
ActionPtr ScaleTo(float duration, float scale);
ActionPtr ScaleTo(float duration, float scaleX, float scaleY);
ActionPtr ScaleBy(float duration, float scale);
ActionPtr ScaleBy(float duration, float scaleX, float scaleY);
ActionPtr RotateBy(float duration, float degreesClockwise);
ActionPtr FadeIn(float duration);
ActionPtr FadeOut(float duration);
ActionPtr FadeTo(float duration, uint8_t opacity);
ActionPtr DelayTime(float duration);
ActionPtr Show();
ActionPtr Hide();
ActionPtr RemoveSelf();
ActionPtr CallFunc(std::function<void()> fn);
ActionPtr Sequence(std::vector<ActionPtr> steps);
ActionPtr Parallel(std::vector<ActionPtr> group);  // the steps run in parallel
ActionPtr RepeatForever(ActionPtr action);
// Back-out easing of an interval action (overshoots, then settles).
ActionPtr EaseBackOut(ActionPtr action);

// Variadic conveniences: Seq(MoveTo(...), CallFunc(...)).
template <class... A>
ActionPtr Seq(A&&... steps) {
  std::vector<ActionPtr> v;
  (v.push_back(std::forward<A>(steps)), ...);
  return Sequence(std::move(v));
}
template <class... A>
ActionPtr Par(A&&... steps) {
  std::vector<ActionPtr> v;
  (v.push_back(std::forward<A>(steps)), ...);
  return Parallel(std::move(v));
}

}  // namespace engine
