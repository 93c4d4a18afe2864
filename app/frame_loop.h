#pragma once
// The game's frame loop, the one every host runs: the desktop window, headless runs, the
// browser page, the soak tool, the in-process tests and the benchmarks. It owns
//   - the fixed steps of game time (one animation interval each);
//   - quiet frames: frames that would change nothing on screen only move the clock;
//   - the present: a frame that draws the same as the one on screen is not drawn again;
//   - the graphics reset: the textures are filled again before the next frame is drawn;
//   - the relayout: once a resize has settled, the screens are fitted to the window's new frame
//     and the screen on show is rebuilt for it, or, while something under way stands in the
//     way, asked again a frame later; a changed ask for more contrast is taken the same way.
// A host gives it a clock (the `now` of its calls, in seconds), a way to wait or be woken (it
// waits as long as the loop's answers allow, and calls again on input) and its input (queued
// on the director, with `input` said to frame()).
#include <functional>
#include <optional>

#include "engine/backend.h"
#include "engine/context.h"
#include "engine/math.h"
#include "engine/render_queue.h"

class Game;
class GameApplication;

class FrameLoop {
 public:
  // How a real-time host's frames take steps of game time.
  enum class Pacing {
    // Each frame with work takes one step, and the host sleeps until the next is due (the
    // desktop window). A late frame does not catch up: game time waits for the machine.
    OneStepAFrame,
    // The frames come at the display's pace (the browser's frame callback): each takes the
    // steps due on its timestamp (rounded, at most kMaxCatchUpSteps), and one with input but
    // no step due runs that input at once in a frame of no time.
    DisplayFrames,
  };
  struct Options {
    Pacing pacing = Pacing::OneStepAFrame;
    // A decode started on a worker thread is waited for before each step, so it completes in
    // the next one whatever the machine's speed (headless runs, replayable recordings).
    bool waitForLoads = false;
    // A move's store written on the worker is waited for by the step that made it, so what is
    // on disk does not depend on the machine's speed (headless runs).
    bool drainStores = false;
    // The frame the window's shape asks for now; none: the frame never changes (headless).
    std::function<engine::Size()> frameForWindow;
    std::function<double()> clock;
    // DisplayFrames: input the host hands the game one a step (the page's, so that a recording
    // of its session replays step for step): how many wait, and the call that hands the next to
    // the director before each step. A frame with more waiting than steps due takes the steps
    // it needs early (the next frames then take fewer), up to kMaxCatchUpSteps.
    std::function<std::size_t()> waitingInputs;
    std::function<void()> beforeStep;
  };
  // What a real-time frame did.
  struct Frame {
    bool quiet = false;  // nothing to do: the clock moved, nothing ran
    bool ran = false;    // the director ticked (steps, or input in a frame of no time)
  };
  // Options::clock is the host's clock, in seconds: what a DisplayFrames loop reads to leave
  // out of game time the time an image's decode took in a frame.

  // A resize is laid out again once it has been still this long, so a window dragged across
  // the screen rebuilds the screen once, not at every step.
  static constexpr double kResizeSettleSeconds = 0.2;
  // A late display frame catches up at most this many steps, so the game never races through
  // seconds at once.
  static constexpr long kMaxCatchUpSteps = 15;

  FrameLoop(Game& game, Options options);
  // A loop over a context without the application (benchmarks that build one screen): it
  // steps and presents, and never lays out again.
  FrameLoop(engine::Context& context, engine::Backend& backend, Options options);

  // Fixed steps (headless runs, tests, the soak tool, benchmarks): no clock.
  void step();
  void steps(long count);
  // The steps that `seconds` of game time take: whole steps, rounded up.
  long stepsFor(double seconds) const;

  // A window event the loop handles itself: true for Redraw and GraphicsReset (the textures
  // are filled again at once, before any frame is drawn with the transparent ones).
  bool windowEvent(const engine::WindowEvent& event);
  // The window's content was lost, or the host has shown something else: the next frame draws.
  void redraw() { redraw_ = true; }
  bool redrawDue() const { return redraw_; }
  // The window changed size at `now`; its frame is laid out again once it has settled.
  void windowResized(double now);
  // The system's ask for more contrast changed; taken as soon as nothing stands in the way.
  void contrastChanged(bool more);
  // A resize still to settle, or a changed contrast not yet taken.
  bool layoutPending() const { return resizeSettlesAt_ > 0 || contrastDue_.has_value(); }
  // Takes what is due of the above at `now`: a settled resize is laid out for the window's
  // frame, a changed contrast taken; what the game refuses now stays due, asked again later.
  void settleLayout(double now);

  // One real-time frame at `now`: settles the layout and takes the steps due, or, with nothing
  // to do, lets the quiet frames pass on the clock. The host then presents (presentIfChanged)
  // unless the frame was quiet and nothing needs drawing again.
  Frame runFrame(double now, bool input = false);
  // OneStepAFrame: how long a quiet window may wait (at most `longest`) before it looks again;
  // none while there is work now. After the wait, passIdleTime(): the frames slept through pass
  // undrawn, their delays and timers advancing, so game time is as if they had run.
  std::optional<double> secondsUntilWork(double now, double longest);
  void passIdleTime(double now);
  // OneStepAFrame, after a frame that ran: how long until the next step is due; 0 when the
  // frame ran late, and the clock starts again at `now` (a late frame is not caught up).
  double secondsToNextStep(double now);
  // DisplayFrames, after a quiet frame: how long the host may stop its frames before a delay
  // or timer ends (infinite: until input wakes it); none while the frames must go on (a change
  // within two steps, a layout still due).
  std::optional<double> secondsToStop() const;
  // The clock starts again at `now` (the first frame; back from the background: time spent
  // there is not game time).
  void restartClock(double now);

  // Draws and presents the frame when its draw list or a texture changed since the frame on
  // screen, or the window lost its content; false when the frame on screen already shows it.
  bool presentIfChanged();
  // Draws the frame as it is, changed or not, without presenting it (a screenshot).
  void draw();
  const engine::RenderStats& stats() const { return stats_; }

 private:
  // Fits the screens to the window's frame and rebuilds the screen on show; false when it
  // has to wait.
  bool relayout();
  // DisplayFrames: the steps due at `now` not yet taken, counted as taken.
  long takeDueSteps(double now);
  void runSteps(long count);

  engine::Context& context_;
  engine::Backend& backend_;
  GameApplication* app_;
  Options options_;
  double step_;  // seconds of game time a step takes
  bool redraw_ = true;
  engine::RenderQueue queue_;
  // What the window shows: the draw list of its last frame and the textures' change count then.
  engine::RenderQueue shown_;
  unsigned long shownTextures_ = 0;
  bool shownValid_ = false;
  engine::RenderStats stats_;
  // OneStepAFrame: when the next step is due.
  double nextStep_ = 0;
  // DisplayFrames: game time counted in steps since clockStart_.
  double clockStart_ = 0;
  long stepsTaken_ = 0;
  double resizeSettlesAt_ = 0;       // 0: no resize waiting
  std::optional<bool> contrastDue_;  // a changed ask for more contrast, not taken yet
};
