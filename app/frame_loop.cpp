#include "app/frame_loop.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <utility>

#include "app/game_application.h"
#include "app/game_start.h"
#include "engine/director.h"
#include "engine/store.h"
#include "engine/texture_cache.h"
#include "engine/write_behind.h"

FrameLoop::FrameLoop(Game& game, Options options)
    : context_(game.context()), backend_(game.backend()), app_(&game.app()), options_(std::move(options)) {
  step_ = context_.director().getAnimationInterval();
}

FrameLoop::FrameLoop(engine::Context& context, engine::Backend& backend, Options options)
    : context_(context), backend_(backend), app_(nullptr), options_(std::move(options)) {
  step_ = context_.director().getAnimationInterval();
}

void FrameLoop::step() {
  if (options_.waitForLoads) context_.textures().waitForAsyncLoads();
  if (options_.beforeStep) options_.beforeStep();
  context_.director().tick(static_cast<float>(step_));
  if (options_.drainStores) context_.store().writeBehind().drain();
}

void FrameLoop::steps(long count) {
  for (long i = 0; i < count; ++i) step();
}

long FrameLoop::stepsFor(double seconds) const { return std::lround(std::ceil(seconds / step_ - 1e-9)); }

bool FrameLoop::windowEvent(const engine::WindowEvent& event) {
  using K = engine::WindowEvent::Kind;
  if (event.kind == K::GraphicsReset) {
    // Before any frame is drawn with the textures it left transparent.
    context_.restoreTextures();
    redraw_ = true;
    return true;
  }
  if (event.kind == K::Redraw) {
    redraw_ = true;
    return true;
  }
  return false;
}

void FrameLoop::windowResized(double now) {
  if (options_.frameForWindow) resizeSettlesAt_ = now + kResizeSettleSeconds;
}

void FrameLoop::contrastChanged(bool more) { contrastDue_ = more; }

void FrameLoop::settleLayout(double now) {
  if (resizeSettlesAt_ > 0 && now >= resizeSettlesAt_) resizeSettlesAt_ = relayout() ? 0 : now;
  if (contrastDue_ && (!app_ || app_->applicationContrastChanged(*contrastDue_))) {
    contrastDue_.reset();
    context_.director().applyPendingChanges();
    redraw_ = true;
  }
}

bool FrameLoop::relayout() {
  redraw_ = true;
  if (!app_ || !options_.frameForWindow) return true;
  const engine::Size frame = options_.frameForWindow();
  const engine::Size shown = backend_.frameSize();
  if (frame.width == shown.width && frame.height == shown.height) return true;
  // Asked before the frame changes, so that a screen that waits keeps its frame and look whole.
  if (!app_->readyForNewFrame()) return false;
  if (!backend_.resizeFrame(frame)) return true;  // a size the port refuses: the frame stays
  const bool laidOut = app_->applicationFrameSizeChanged();
  assert(laidOut && "ready a moment ago, with nothing run in between");
  (void)laidOut;
  context_.director().applyPendingChanges();
  return true;
}

FrameLoop::Frame FrameLoop::runFrame(double now, bool input) {
  settleLayout(now);
  engine::Director& d = context_.director();
  Frame result;
  if (options_.pacing == Pacing::OneStepAFrame) {
    // A frame runs when it has something to do (input, a moving action, a timer or delay that
    // ends, a fade, a load).
    if (!input && d.quietFrames(1) != 0) {
      result.quiet = true;
      return result;
    }
    runSteps(1);
    nextStep_ += step_;
    result.ran = true;
    return result;
  }
  // Fixed steps of game time whatever the display's refresh rate, counted on the frame's own
  // timestamp, so a 60 Hz display takes exactly one step a frame.
  long due = takeDueSteps(now);
  const long waiting = options_.waitingInputs ? static_cast<long>(options_.waitingInputs()) : 0;
  input = input || waiting > 0;
  // Frames that would change nothing on screen (waiting in a delay is not work) only move the
  // clock, and the window keeps the last frame.
  const long quietNeeded = std::max(due, 1L);
  if (!input && !redraw_ && d.quietFrames(quietNeeded) >= quietNeeded) {
    d.skipQuietFrames(due, static_cast<float>(step_));
    result.quiet = true;
    return result;
  }
  // A frame with a load under way ticks even between steps: a decode in slices takes its
  // slice in every frame, and the frame after a long slice, which that slice's time left out
  // of the clock, has no step due.
  const bool loading = context_.textures().hasPendingLoads();
  if (due == 0 && !input && !redraw_ && !loading) return result;  // a display faster than the steps
  // Input waiting one a step takes the steps it needs early.
  const long early = std::min(std::max(waiting - due, 0L), std::max(kMaxCatchUpSteps - due, 0L));
  due += early;
  stepsTaken_ += early;
  // A frame in which a finger moved is drawn even between steps: its input runs at once.
  const double workStart = options_.clock ? options_.clock() : now;
  if (due == 0)
    d.tick(0);
  else
    runSteps(due);
  // The time an image's decode took in this frame is not game time: the next frame does not
  // catch it up.
  if (loading && options_.clock) clockStart_ += options_.clock() - workStart;
  result.ran = true;
  return result;
}

void FrameLoop::runSteps(long count) {
  for (long i = 0; i < count; ++i) step();
}

std::optional<double> FrameLoop::secondsUntilWork(double now, double longest) {
  if (redraw_) return std::nullopt;
  // Quiet frames are looked for up to the longest wait.
  const long most = static_cast<long>(longest / step_ + 1e-9) + 1;
  const long quiet = context_.director().quietFrames(most);
  if (quiet == 0) return std::nullopt;
  return std::clamp(nextStep_ + static_cast<double>(quiet) * step_ - now, 0.0, longest);
}

void FrameLoop::passIdleTime(double now) {
  engine::Director& d = context_.director();
  if (options_.pacing == Pacing::OneStepAFrame) {
    if (now < nextStep_) return;
    const long due = static_cast<long>(std::floor((now - nextStep_) / step_)) + 1;
    nextStep_ += static_cast<double>(d.skipQuietFrames(due, static_cast<float>(step_))) * step_;
    return;
  }
  const long due = std::lround(std::max(now - clockStart_, 0.0) / step_);
  // Only frames that change nothing pass unseen; the first one with work is left to the loop.
  if (due > stepsTaken_) stepsTaken_ += d.skipQuietFrames(due - stepsTaken_, static_cast<float>(step_));
}

double FrameLoop::secondsToNextStep(double now) {
  if (nextStep_ > now) return nextStep_ - now;
  nextStep_ = now;  // running late: do not try to catch up
  return 0;
}

std::optional<double> FrameLoop::secondsToStop() const {
  if (layoutPending()) return std::nullopt;
  const double wait = context_.director().secondsUntilNextChange();
  if (wait <= 2 * step_) return std::nullopt;
  return std::isfinite(wait) ? wait - step_ : std::numeric_limits<double>::infinity();
}

void FrameLoop::restartClock(double now) {
  nextStep_ = now;
  clockStart_ = now;
  stepsTaken_ = 0;
}

long FrameLoop::takeDueSteps(double now) {
  // Rounded: a display's frames land within a fraction of a step of the steps they stand for.
  const long due = std::lround(std::max(now - clockStart_, 0.0) / step_);
  long steps = due - stepsTaken_;
  if (steps > kMaxCatchUpSteps) {
    clockStart_ += static_cast<double>(steps - kMaxCatchUpSteps) * step_;
    steps = kMaxCatchUpSteps;
  }
  steps = std::max(steps, 0L);
  stepsTaken_ += steps;
  return steps;
}

bool FrameLoop::presentIfChanged() {
  queue_.clear();
  context_.director().render(queue_);
  const unsigned long textures = backend_.textureChanges();
  if (!redraw_ && shownValid_ && textures == shownTextures_ && queue_.drawsTheSameAs(shown_)) return false;
  stats_ = backend_.renderFrame(queue_);
  backend_.present();
  std::swap(shown_, queue_);
  shownTextures_ = textures;
  shownValid_ = true;
  redraw_ = false;
  return true;
}

void FrameLoop::draw() {
  queue_.clear();
  context_.director().render(queue_);
  stats_ = backend_.renderFrame(queue_);
  // What the window shows is not this frame any more.
  shownValid_ = false;
}
