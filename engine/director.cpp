/*
 * Drives the frame loop: it switches scenes, hands queued input to the event dispatcher, advances
 * actions and timers, and maps design units to the view's pixels. Scene changes and input are only
 * stored when requested and take effect inside a tick. During a fade the outgoing and the running
 * scene both exist and are both updated, while event handling is disabled. The quiet-frame methods
 * work out how many coming frames would change nothing, so that a caller can pass over them
 * without full ticks.
 */
#include "engine/director.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/context.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/texture_cache.h"

namespace engine {

namespace {
// Design units from the origin, far beyond any screen; a float there still resolves 0.01.
constexpr float kMaxTouchDistance = 1e5f;
}  // namespace

Director::Director() = default;
Director::~Director() {
  // Scenes go before the dispatcher and caches they use.
  outgoing_.reset();
  running_.reset();
  pending_.reset();
}

// --- view ----------------------------------------------------------------------------------

void Director::setView(std::unique_ptr<View> view) {
  view_ = std::move(view);
  recomputeView();
}

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
  requestedDesign_ = {width, height};
  policy_ = policy;
  recomputeView();
}

// Starts from the requested size each time, so a new view or policy never builds on an already
// adjusted design size.
void Director::recomputeView() {
  designSize_ = requestedDesign_;
  if (!view_ || requestedDesign_.width <= 0 || requestedDesign_.height <= 0) return;
  const Size frame = view_->getFrameSize();
  scaleX_ = frame.width / requestedDesign_.width;
  scaleY_ = frame.height / requestedDesign_.height;
  switch (policy_) {
    // The smaller scale fits the whole design and leaves bars: 1000 x 500 in a 2000 x 2000 frame
    // gives scales 2 and 4, so 2 is used and the viewport is 2000 x 1000 at y = 500.
    case ResolutionPolicy::SHOW_ALL: scaleX_ = scaleY_ = std::min(scaleX_, scaleY_); break;
    // The height is kept and the width follows the frame: a 480 x 320 request in a 1280 x 640
    // frame gives scale 2 and a design width of 640.
    case ResolutionPolicy::FIXED_HEIGHT:
      scaleX_ = scaleY_;
      designSize_.width = frame.width / scaleX_;
      break;
    case ResolutionPolicy::FIXED_WIDTH:
      scaleY_ = scaleX_;
      designSize_.height = frame.height / scaleY_;
      break;
  }
}

Rect Director::getViewportInPixels() const {
  const Size frame = view_ ? view_->getFrameSize() : designSize_;
  const float w = designSize_.width * scaleX_, h = designSize_.height * scaleY_;
  return {(frame.width - w) / 2, (frame.height - h) / 2, w, h};
}

AffineTransform Director::designToFrameTransform() const {
  const Rect vp = getViewportInPixels();
  // y up in design units, y down in the frame.
  return {scaleX_, 0, 0, -scaleY_, vp.origin.x, vp.origin.y + vp.size.height};
}

Vec2 Director::frameToDesign(Vec2 pixel) const { return designToFrameTransform().inverse().apply(pixel); }

// --- scenes --------------------------------------------------------------------------------

void Director::runWithScene(std::unique_ptr<Scene> scene) { replaceScene(std::move(scene)); }

void Director::replaceScene(std::unique_ptr<Scene> scene) {
  // A scene replaced before it started gets neither onEnter nor onExit.
  if (pending_) ctx().retire(std::move(pending_));
  pending_ = std::move(scene);
  pendingFade_ = false;
}

void Director::replaceScene(std::unique_ptr<Scene> scene, FadeTransition fade) {
  // The plain overload clears the fade flag, so the flag has to be set after this call. A duration
  // of zero means a hard cut.
  replaceScene(std::move(scene));
  pendingFade_ = fade.duration > 0;
  pendingFadeSpec_ = fade;
}

Scene* Director::getRunningScene() const { return running_.get(); }

// A fade still under way is completed first, so at most two scenes are live at once. The pending
// scene is moved out before any callback runs; a replaceScene from onEnter is therefore kept for a
// later call. Without a running scene to fade from, the fade is ignored.
void Director::startPendingScene() {
  if (!pending_) return;
  if (outgoing_) finishTransition();
  std::unique_ptr<Scene> next = std::move(pending_);
  if (pendingFade_ && running_) {
    outgoing_ = std::move(running_);
    fade_ = pendingFadeSpec_;
    fadeElapsed_ = 0;
    // Stays off until finishTransition turns it on again.
    ctx().events().setEnabled(false);
  } else if (running_) {
    running_->onExit();
    ctx().retire(std::move(running_));
  }
  running_ = std::move(next);
  running_->onEnter();
  updateRoots();
  if (!outgoing_) running_->onEnterTransitionDidFinish();
}

// The old scene leaves and the dispatcher is ready for the new one before the new scene hears that
// the transition is over.
void Director::finishTransition() {
  if (!outgoing_) return;
  outgoing_->onExit();
  ctx().retire(std::move(outgoing_));
  ctx().events().setEnabled(true);
  updateRoots();
  if (running_) running_->onEnterTransitionDidFinish();
}

void Director::updateRoots() {
  std::vector<Node*> roots;
  if (outgoing_) roots.push_back(outgoing_.get());
  if (running_) roots.push_back(running_.get());
  ctx().events().setSceneRoots(std::move(roots));
}

void Director::applyPendingChanges() {
  // Collecting comes before the switch, so a scene retired by the switch is left for a later
  // collection.
  ctx().collectGarbage();
  startPendingScene();
}

// --- frames --------------------------------------------------------------------------------

void Director::queueTouch(TouchPhase phase, int id, Vec2 location) {
  // A touch far off the screen (a script line, a broken driver) is held at a distance where
  // positions keep their precision: a piece dragged to 1e12 could not slide home exactly.
  const auto held = [](float v) { return std::isnan(v) ? 0.0f : std::clamp(v, -kMaxTouchDistance, kMaxTouchDistance); };
  // NaN is turned into 0 separately because clamp would pass it through.
  input_.push_back({InputEvent::Kind::Touch, phase, id, {held(location.x), held(location.y)}, KeyCode::KEY_NONE});
}

void Director::queueKeyReleased(KeyCode code) {
  input_.push_back({InputEvent::Kind::KeyReleased, TouchPhase::Began, 0, {}, code});
}

void Director::queueKeyPressed(KeyCode code) {
  input_.push_back({InputEvent::Kind::KeyPressed, TouchPhase::Began, 0, {}, code});
}

void Director::tick(float dt) {
  if (!animating_) {
    input_.clear();  // no frames run: input of a stopped loop is dropped
    return;
  }
  // Scenes requested between ticks start here, before the queued input is delivered.
  startPendingScene();

  EventDispatcher& events = ctx().events();
  std::vector<InputEvent> input;
  // Swapping the queue out keeps the loop valid when a handler queues more input; that input waits
  // for the next tick.
  input.swap(input_);
  for (const InputEvent& e : input) {
    switch (e.kind) {
      case InputEvent::Kind::Touch:
        switch (e.phase) {
          case TouchPhase::Began: events.touchBegan(e.id, e.location); break;
          case TouchPhase::Moved: events.touchMoved(e.id, e.location); break;
          case TouchPhase::Ended: events.touchEnded(e.id, e.location); break;
          case TouchPhase::Cancelled: events.touchCancelled(e.id, e.location); break;
        }
        break;
      case InputEvent::Kind::KeyPressed: events.keyPressed(e.key); break;
      case InputEvent::Kind::KeyReleased: events.keyReleased(e.key); break;
    }
  }

  ctx().textures().pollAsyncLoads();
  updateScenes(dt);
  totalTime_ += dt;
  if (outgoing_) {
    fadeElapsed_ += dt;
    // The tolerance keeps rounding in the summed frame times from costing the fade an extra frame.
    if (fadeElapsed_ >= fade_.duration - 1e-6) finishTransition();
  }
  // A scene requested by a callback of this frame starts now, so the next render already shows it.
  applyPendingChanges();
}

bool Director::isIdle() {
  // A stopped loop runs no frames; a tick still drops the input queued meanwhile.
  if (!animating_) return input_.empty();
  if (pending_ || outgoing_ || !input_.empty() || ctx().textures().hasPendingLoads()) return false;
  updateList_.clear();
  if (running_) running_->collectSubtree(updateList_);
  return std::none_of(updateList_.begin(), updateList_.end(), [](const Node* n) { return n->hasTimedWork(); });
}

// Moves only the clock. Adding dt step by step rounds as the same number of ticks would, which a
// single product might not.
void Director::skipIdleFrames(long count, float dt) {
  if (!animating_) return;
  for (long i = 0; i < count; ++i) totalTime_ += dt;
}

// Each running node lowers the count at most to its own answer, and one zero ends the search. On a
// positive result from a running loop, updateList_ holds the whole running scene, which
// skipQuietFrames relies on.
long Director::quietFramesOf(float dt, long limit) {
  updateList_.clear();
  if (limit <= 0) return 0;
  if (!animating_) return input_.empty() ? limit : 0;
  if (pending_ || outgoing_ || !input_.empty() || ctx().textures().hasPendingLoads()) return 0;
  if (running_) running_->collectSubtree(updateList_);
  long quiet = limit;
  for (const Node* n : updateList_) {
    if (n->isRunning()) quiet = std::min(quiet, n->quietFrames(dt, quiet));
    if (quiet == 0) break;
  }
  return quiet;
}

long Director::quietFrames(long limit) { return quietFramesOf(static_cast<float>(interval_), limit); }

double Director::secondsUntilNextChange(double horizon) {
  // One frame more than the horizon needs, so reaching the limit means nothing changes within it.
  // With interval 0.5 and horizon 2 the limit is 5: 3 quiet frames give 1.5 seconds, 5 give
  // infinity.
  const long limit = interval_ > 0 ? std::lround(std::ceil(std::max(horizon, 0.0) / interval_)) + 1 : 0;
  const long quiet = quietFrames(limit);
  return quiet >= limit ? std::numeric_limits<double>::infinity() : static_cast<double>(quiet) * interval_;
}

// Returns how many frames were really passed over, which may be fewer than `count`; the next one
// then needs a full tick.
long Director::skipQuietFrames(long count, float dt) {
  if (!animating_) return 0;
  const long quiet = quietFramesOf(dt, count);
  if (quiet <= 0) return 0;
  // Only nodes that wait have anything to advance; the tree cannot change in a quiet frame.
  std::vector<Node*> waiting;
  for (Node* n : updateList_)
    if (n->isRunning() && n->hasTimedWork()) waiting.push_back(n);
  // Steps frame by frame, actions before timers as in updateScenes, so the nodes accumulate time
  // as in ordinary ticks.
  for (long i = 0; i < quiet; ++i) {
    for (Node* n : waiting) n->stepActions(dt);
    for (Node* n : waiting) n->stepTimers(dt);
    totalTime_ += dt;
  }
  return quiet;
}

void Director::updateScenes(float dt) {
  // The list is gathered before any callback runs, so a node added during this frame is first
  // stepped in the next one.
  updateList_.clear();
  if (outgoing_) outgoing_->collectSubtree(updateList_);
  if (running_) running_->collectSubtree(updateList_);
  // Actions first, then timers, as two passes over the same nodes. A node removed by an
  // earlier callback of this frame is no longer running and is skipped (it still exists).
  for (Node* n : updateList_)
    if (n->isRunning()) n->stepActions(dt);
  for (Node* n : updateList_)
    if (n->isRunning()) n->stepTimers(dt);
}

void Director::render(RenderQueue& queue) {
  if (view_) queue.setFrameSize(view_->getFrameSize().width, view_->getFrameSize().height);
  DrawState root;
  root.transform = designToFrameTransform();
  Scene* shown = running_.get();
  uint8_t overlay = 0;
  if (outgoing_) {
    // The first half covers the old scene more and more, the second uncovers the new one. With
    // duration 1, both 0.25 and 0.75 elapsed give an overlay of 127. A fade starts only with a
    // positive duration, so `half` is not zero.
    const double half = fade_.duration / 2;
    if (fadeElapsed_ < half) {
      shown = outgoing_.get();
      overlay = static_cast<uint8_t>(255 * std::clamp(fadeElapsed_ / half, 0.0, 1.0));
    } else {
      overlay = static_cast<uint8_t>(255 * std::clamp(1 - (fadeElapsed_ - half) / half, 0.0, 1.0));
    }
  }
  if (shown) shown->visit(queue, root);
  if (overlay > 0) {
    const Size s = designSize_;
    const AffineTransform& t = root.transform;
    const Color4B c{fade_.color.r, fade_.color.g, fade_.color.b, overlay};
    // Covers the design area only; bars outside the viewport are not tinted.
    const Vec2 p[4] = {t.apply({0, 0}), t.apply({s.width, 0}), t.apply({s.width, s.height}), t.apply({0, s.height})};
    const Vertex quad[4] = {
        {p[0].x, p[0].y, c, 0, 0}, {p[1].x, p[1].y, c, 1, 0}, {p[2].x, p[2].y, c, 1, 1}, {p[3].x, p[3].y, c, 0, 1}};
    queue.addQuad(nullptr, BlendMode::Alpha, quad);
  }
}

}  // namespace engine
