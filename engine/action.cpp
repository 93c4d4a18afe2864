/*
 * Implements the timed and instant node changes behind the factory functions at the end. An action
 * is started on a node and then advanced by frame times; interval actions turn elapsed time into a
 * progress value for update, while sequences, groups and repeats drive child actions and deal with
 * the time those leave over. Starting values are read from the node in start, not in the
 * constructor, so a step in a sequence begins from what earlier steps left behind and a repeat can
 * run the same objects again.
 */
#include "engine/action.h"

#include <algorithm>
#include <cassert>

#include "engine/node.h"

namespace engine {

namespace {
// Frame times are floats; a step that ends within this much of its duration counts as ended,
// so 0.25 s made of 1/60 s frames ends on the 15th frame, not the 16th.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

void IntervalAction::start(Node* target) {
  Action::start(target);
  elapsed_ = 0;
}

// With a duration of 0.25 and 0.24 elapsed, a frame of 0.02 calls update(1) and returns the unused
// 0.01.
float IntervalAction::advance(float dt) {
  if (done_) return dt;
  elapsed_ += dt;
  const bool finished = elapsed_ >= duration_ - kTimeEpsilon;
  // A zero duration skips the division and goes straight to the end state.
  const float t = duration_ <= 0 ? 1.0f : static_cast<float>(std::min(1.0, elapsed_ / duration_));
  // A step that finishes within the epsilon still gets exactly 1, so it lands on its end value.
  update(finished ? 1.0f : t);
  if (!finished) return 0;
  done_ = true;
  return static_cast<float>(std::max(0.0, elapsed_ - duration_));
}

// Repeats the additions of advance instead of dividing, so rounding cannot make the two disagree
// about the last frame. A dt that is zero, negative or NaN gives 0.
long IntervalAction::framesBeforeEnd(float dt, long limit) const {
  if (done_) return limit;
  if (!(dt > 0)) return 0;
  double elapsed = elapsed_;
  long frames = 0;
  for (; frames < limit; ++frames) {
    elapsed += dt;
    if (elapsed >= duration_ - kTimeEpsilon) break;
  }
  return frames;
}

namespace {

class MoveByAction : public IntervalAction {
 public:
  MoveByAction(float d, Vec2 delta) : IntervalAction(d), delta_(delta) {}
  void start(Node* target) override {
    IntervalAction::start(target);
    start_ = previous_ = target->getPosition();
  }
  // Moves made by others meanwhile (a finger dragging the node) are kept, not overwritten.
  void update(float t) override {
    Vec2 now = target_->getPosition();
    // Whatever moved the node since the last update shifts the starting point. With a delta of 10
    // from x = 0, a node at 5 halfway that is dragged to 8 gets a start of 3 and ends at 13.
    start_ += now - previous_;
    previous_ = start_ + delta_ * t;
    target_->setPosition(previous_);
  }

 protected:
  Vec2 delta_, start_, previous_;
};

// The delta is known once start has seen the node's position. As the rest is a relative move, a
// node moved by others on the way ends off end_ by that amount.
class MoveToAction : public MoveByAction {
 public:
  MoveToAction(float d, Vec2 end) : MoveByAction(d, {}), end_(end) {}
  void start(Node* target) override {
    MoveByAction::start(target);
    delta_ = end_ - target->getPosition();
  }

 private:
  Vec2 end_;
};

class ScaleToAction : public IntervalAction {
 public:
  ScaleToAction(float d, float sx, float sy, bool relative)
      : IntervalAction(d), endX_(sx), endY_(sy), relative_(relative) {}
  void start(Node* target) override {
    IntervalAction::start(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    // A relative scale is fixed here against the current one: 0.5 with a factor of 2 heads for 1,
    // and a restart from there heads for 2.
    toX_ = relative_ ? startX_ * endX_ : endX_;
    toY_ = relative_ ? startY_ * endY_ : endY_;
  }
  void update(float t) override { target_->setScale(startX_ + (toX_ - startX_) * t, startY_ + (toY_ - startY_) * t); }

 private:
  float endX_, endY_;
  bool relative_;
  float startX_ = 1, startY_ = 1, toX_ = 1, toY_ = 1;
};

class RotateByAction : public IntervalAction {
 public:
  RotateByAction(float d, float angle) : IntervalAction(d), angle_(angle) {}
  void start(Node* target) override {
    IntervalAction::start(target);
    start_ = target->getRotation();
  }
  // Sets the angle from the value read at start, so rotation changes made by others during the
  // action are overwritten, unlike with moves.
  void update(float t) override { target_->setRotation(start_ + angle_ * t); }

 private:
  float angle_, start_ = 0;
};

class FadeToAction : public IntervalAction {
 public:
  FadeToAction(float d, uint8_t to) : IntervalAction(d), to_(to) {}
  void start(Node* target) override {
    IntervalAction::start(target);
    from_ = target->getOpacity();
  }
  // The difference is computed as int, so fading down works; the result is truncated, and 255 to 0
  // at t = 0.5 gives 127.
  void update(float t) override { target_->setOpacity(static_cast<uint8_t>(from_ + (to_ - from_) * t)); }

 private:
  uint8_t to_;
  uint8_t from_ = 255;
};

class DelayAction : public IntervalAction {
 public:
  explicit DelayAction(float d) : IntervalAction(d) {}
  void update(float) override {}
  // Waiting shows nothing: only the frame that ends the delay may.
  long quietFrames(float dt, long limit) const override { return framesBeforeEnd(dt, limit); }
};

// Happens once, when reached, and takes no time.
class InstantAction : public Action {
 public:
  explicit InstantAction(std::function<void(Node*)> effect) : effect_(std::move(effect)) {}
  // The whole dt is handed on, so several instant steps in a row run within one frame.
  float advance(float dt) override {
    if (!done_) {
      done_ = true;
      effect_(target_);
    }
    return dt;
  }

 private:
  std::function<void(Node*)> effect_;
};

class SequenceAction : public Action {
 public:
  explicit SequenceAction(std::vector<ActionPtr> steps) : steps_(std::move(steps)) {}
  void start(Node* target) override {
    Action::start(target);
    current_ = 0;
    if (!steps_.empty()) steps_[0]->start(target);
  }
  float advance(float dt) override {
    // A delay of 0.1 followed by a callback, given a frame of 0.15, leaves 0.05 after the delay;
    // the callback runs in that same frame and the sequence returns 0.05. An empty sequence
    // finishes at once and returns all of dt.
    while (current_ < steps_.size()) {
      float left = steps_[current_]->advance(dt);
      // Completion is asked for separately because a leftover of 0 can also come from a step that
      // ended exactly on the frame.
      if (!steps_[current_]->isDone()) return 0;
      // A step may have stopped the whole sequence (or removed its node) from a callback.
      if (stopped) return 0;
      dt = left;
      if (++current_ < steps_.size()) steps_[current_]->start(target_);
    }
    done_ = true;
    return dt;
  }
  float duration() const override {
    float d = 0;
    for (auto& s : steps_) d += s->duration();
    return d;
  }
  long quietFrames(float dt, long limit) const override {
    if (done_) return limit;
    // Counts no further than the current step, since the frame that ends it may already run the
    // next one.
    return current_ < steps_.size() ? steps_[current_]->quietFrames(dt, limit) : 0;
  }

 private:
  std::vector<ActionPtr> steps_;
  size_t current_ = 0;
};

class ParallelAction : public Action {
 public:
  explicit ParallelAction(std::vector<ActionPtr> group) : group_(std::move(group)) {
    for (auto& a : group_) duration_ = std::max(duration_, a->duration());
  }
  void start(Node* target) override {
    Action::start(target);
    elapsed_ = 0;
    for (auto& a : group_) a->start(target);
  }
  float advance(float dt) override {
    elapsed_ += dt;
    bool all = true;
    for (auto& a : group_) {
      if (!a->isDone()) a->advance(dt);
      all = all && a->isDone();
    }
    if (!all) return 0;
    done_ = true;
    // The leftover is measured against the longest member: members of 0.2 and 0.5 with 0.6 elapsed
    // leave 0.1.
    return static_cast<float>(std::max(0.0, elapsed_ - duration_));
  }
  float duration() const override { return duration_; }
  long quietFrames(float dt, long limit) const override {
    if (done_) return limit;
    long quiet = limit;
    for (auto& a : group_)
      if (!a->isDone()) quiet = std::min(quiet, a->quietFrames(dt, quiet));
    return quiet;
  }

 private:
  std::vector<ActionPtr> group_;
  float duration_ = 0;
  double elapsed_ = 0;
};

class RepeatForeverAction : public Action {
 public:
  explicit RepeatForeverAction(ActionPtr inner) : inner_(std::move(inner)) {}
  void start(Node* target) override {
    Action::start(target);
    inner_->start(target);
  }
  float advance(float dt) override {
    // A cycle that ends inside the frame starts again with the time left over; a cycle that
    // takes no time runs once per frame.
    for (int guard = 0; guard < 1000; ++guard) {
      // A cycle of 0.1 in a frame of 0.25 runs twice in full and 0.05 into a third time. The guard
      // bounds the work when cycles are tiny compared with the frame.
      float left = inner_->advance(dt);
      if (!inner_->isDone() || stopped) return 0;
      // Restarted before the leftover is checked, so the next frame finds a running cycle even
      // when this one ended exactly on time.
      inner_->start(target_);
      if (left <= 0 || inner_->duration() <= 0) return 0;
      dt = left;
    }
    return 0;
  }
  float duration() const override { return 0; }
  long quietFrames(float dt, long limit) const override { return inner_->quietFrames(dt, limit); }

 private:
  ActionPtr inner_;
};

// Drives the inner action's update directly and never its advance, so this object alone keeps the
// time. The inner action must be an IntervalAction, which sequences, groups and repeats are not.
class EaseBackOutAction : public IntervalAction {
 public:
  // The base is initialised before inner_, so the duration is read while the parameter still owns
  // the action.
  explicit EaseBackOutAction(ActionPtr inner) : IntervalAction(inner->duration()), inner_(std::move(inner)) {
    assert(dynamic_cast<IntervalAction*>(inner_.get()) && "easing needs an interval action");
  }
  void start(Node* target) override {
    IntervalAction::start(target);
    inner_->start(target);
  }
  void update(float t) override {
    constexpr float overshoot = 1.70158f;
    float u = t - 1;
    // Runs from 0 at t = 0 past the goal and back to 1; at t = 0.5 it is already about 1.088, so
    // the inner update must accept progress above 1.
    float eased = t >= 1 ? 1.0f : u * u * ((overshoot + 1) * u + overshoot) + 1;
    static_cast<IntervalAction*>(inner_.get())->update(eased);
  }

 private:
  ActionPtr inner_;
};

}  // namespace

ActionPtr MoveTo(float d, Vec2 p) { return std::make_unique<MoveToAction>(d, p); }
ActionPtr MoveBy(float d, Vec2 delta) { return std::make_unique<MoveByAction>(d, delta); }
ActionPtr ScaleTo(float d, float s) { return std::make_unique<ScaleToAction>(d, s, s, false); }
ActionPtr ScaleTo(float d, float sx, float sy) { return std::make_unique<ScaleToAction>(d, sx, sy, false); }
ActionPtr ScaleBy(float d, float s) { return std::make_unique<ScaleToAction>(d, s, s, true); }
ActionPtr ScaleBy(float d, float sx, float sy) { return std::make_unique<ScaleToAction>(d, sx, sy, true); }
ActionPtr RotateBy(float d, float angle) { return std::make_unique<RotateByAction>(d, angle); }
ActionPtr FadeIn(float d) { return std::make_unique<FadeToAction>(d, 255); }
ActionPtr FadeOut(float d) { return std::make_unique<FadeToAction>(d, 0); }
ActionPtr FadeTo(float d, uint8_t o) { return std::make_unique<FadeToAction>(d, o); }
ActionPtr DelayTime(float d) { return std::make_unique<DelayAction>(d); }
ActionPtr Show() {
  return std::make_unique<InstantAction>([](Node* n) { n->setVisible(true); });
}
ActionPtr Hide() {
  return std::make_unique<InstantAction>([](Node* n) { n->setVisible(false); });
}
ActionPtr RemoveSelf() {
  return std::make_unique<InstantAction>([](Node* n) { n->removeFromParent(); });
}
ActionPtr CallFunc(std::function<void()> fn) {
  return std::make_unique<InstantAction>([fn = std::move(fn)](Node*) {
    // An empty function makes the step do nothing instead of throwing std::bad_function_call.
    if (fn) fn();
  });
}
ActionPtr Sequence(std::vector<ActionPtr> steps) { return std::make_unique<SequenceAction>(std::move(steps)); }
ActionPtr Parallel(std::vector<ActionPtr> group) { return std::make_unique<ParallelAction>(std::move(group)); }
ActionPtr RepeatForever(ActionPtr a) { return std::make_unique<RepeatForeverAction>(std::move(a)); }
ActionPtr EaseBackOut(ActionPtr a) { return std::make_unique<EaseBackOutAction>(std::move(a)); }

}  // namespace engine
