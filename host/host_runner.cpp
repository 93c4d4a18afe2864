#include "host/host_runner.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <optional>
#include <random>
#include <thread>

#include "app/game_application.h"
#include "app/game_start.h"
#include "engine/context.h"
#include "engine/data_dir_lock.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/jvm_launcher.h"
#include "engine/log.h"
#include "engine/sdl/sdl_backend.h"
#include "engine/store.h"
#include "engine/texture_cache.h"
#include "engine/write_behind.h"
#include "host/input_recorder.h"
#include "host/quit_signals.h"
#include "host/script.h"
#include "host/state_dump.h"
#include "scenes/navigation.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTouchId = 0;
// A headless run without a script shows the start for this long, then ends.
constexpr double kUnscriptedSeconds = 1.0;
// An hour of recorded play is a few megabytes; more than this is not a script.
constexpr std::size_t kMaxScriptBytes = 64u << 20;
// How long a quiet window sleeps at most before it looks again (nothing is due meanwhile).
constexpr int kIdleWaitMs = 500;

std::string defaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/ninefold/";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/ninefold/";
  return "./ninefold-data/";
}

std::string defaultAssetsDir(const char* argv0) {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) exe = fs::absolute(argv0, ec);
  fs::path beside = exe.parent_path() / "assets";
  if (fs::is_directory(beside, ec)) return beside.string();
  return NINEFOLD_BUILD_ASSETS;
}

std::function<void()>& windowFrameObserver() {
  static std::function<void()> observer;
  return observer;
}

// What a symbolic link on the way to `dir` points to when that does not exist, e.g. "a symbolic
// link to '/media/gone', which does not exist"; empty when no link on the way dangles.
std::string danglingLinkOnTheWay(fs::path dir) {
  if (!dir.has_filename()) dir = dir.parent_path();  // "data/" names the folder "data"
  fs::path walked;
  for (const fs::path& part : dir) {
    walked /= part;
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(walked, ec))) {
      if (!fs::exists(fs::symlink_status(walked, ec))) return {};
      continue;
    }
    if (fs::exists(walked, ec)) continue;
    const fs::path target = fs::read_symlink(walked, ec);
    std::string said =
        walked == dir ? std::string("it is") : std::string("'").append(walked.string()) + "' on its way is";
    return said.append(" a symbolic link to '").append(target.string()).append("', which does not exist");
  }
  return {};
}

// Creates the directory when needed and proves it writable; the reason otherwise.
std::string prepareDataDir(const std::string& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    if (std::string link = danglingLinkOnTheWay(fs::path(dir)); !link.empty()) return link;
    return ec.message();
  }
  if (!fs::is_directory(dir, ec)) return "not a directory";
  if (::access(dir.c_str(), W_OK | X_OK) != 0) return std::string("not writable: ") + std::strerror(errno);
  return {};
}

// The files every start reads from the assets root; a root without them holds no game.
constexpr const char* kEssentialAssets[] = {"app.json", "img4x/atlas.png", "img4x/atlas.plist"};

// Empty when `root` holds the game's assets; otherwise what is missing.
std::string missingAssets(const std::string& root) {
  std::error_code ec;
  if (!fs::exists(root, ec)) return "it does not exist";
  if (!fs::is_directory(root, ec)) return "it is not a directory";
  std::string missing;
  for (const char* name : kEssentialAssets)
    if (!fs::is_regular_file(fs::path(root) / name, ec)) missing += std::string(missing.empty() ? "" : ", ") + name;
  return missing.empty() ? std::string() : "it holds no " + missing;
}

// Everything one run holds, in the order it must be torn down.
class Run {
 public:
  Run(engine::Backend& backend, bool headless) : backend_(backend), headless_(headless) {}

  void frame() {
    engine::Director& d = engine::ctx().director();
    // Headless time runs far faster than the clock: a decode started on a worker thread is
    // waited for, so it completes in the next frame whatever the machine's speed.
    // A recorded session waits too, so that its replay sees every load land in the same frame.
    if (headless_ || recorder_) engine::ctx().textures().waitForAsyncLoads();
    d.tick(static_cast<float>(d.getAnimationInterval()));
    // The same for a move's store: written on the worker, waited for by the frame that made it,
    // so what a script dumps or a test reads on disk does not depend on the machine's speed.
    if (headless_) engine::ctx().store().writeBehind().drain();
  }

  void frames(double seconds) {
    const double step = engine::ctx().director().getAnimationInterval();
    const long n = std::lround(std::ceil(seconds / step - 1e-9));
    for (long i = 0; i < n && !stopped(); ++i) frame();
  }

  void touch(engine::Director::TouchPhase phase, double x, double y, int finger = kTouchId) {
    engine::ctx().director().queueTouch(phase, finger, {static_cast<float>(x), static_cast<float>(y)});
    frame();
  }

  void draw() {
    queue_.clear();
    engine::ctx().director().render(queue_);
    stats_ = backend_.renderFrame(queue_);
    drawn_ = true;
  }

  // The window's frame: drawn when its draw list or a texture changed since the frame on
  // screen, or the window lost its content; false when the frame on screen already shows it.
  bool drawChanged() {
    queue_.clear();
    engine::ctx().director().render(queue_);
    const unsigned long textures = backend_.textureChanges();
    if (!redraw_ && shownValid_ && textures == shownTextures_ && queue_.drawsTheSameAs(shown_)) return false;
    stats_ = backend_.renderFrame(queue_);
    drawn_ = true;
    std::swap(shown_, queue_);
    shownTextures_ = textures;
    shownValid_ = true;
    return true;
  }

  bool screenshot(const std::string& path) {
    draw();
    std::string why;
    if (!backend_.saveScreenshot(path, &why)) {
      std::fprintf(stderr, "ninefold: cannot write screenshot '%s': %s\n", path.c_str(), why.c_str());
      return false;
    }
    return true;
  }

  bool dump(const std::string& path) {
    std::string why;
    if (!engine::writeOutputFile(path, buildStateDump(stats_).dump(2) + "\n", &why)) {
      std::fprintf(stderr, "ninefold: cannot write state dump '%s': %s\n", path.c_str(), why.c_str());
      return false;
    }
    return true;
  }

  void background() {
    if (inBackground_) return;
    inBackground_ = true;
    engine::Application::getInstance()->applicationDidEnterBackground();
    engine::ctx().director().applyPendingChanges();
    // What is stored on the way out is on disk before the process may be stopped or killed.
    engine::ctx().store().writeBehind().drain();
  }

  void foreground() {
    if (!inBackground_) return;
    inBackground_ = false;
    engine::Application::getInstance()->applicationWillEnterForeground();
    engine::ctx().director().applyPendingChanges();
  }

  bool ended() const { return engine::ctx().director().isEndRequested(); }
  // The game ended, or a quit signal asks the run to end.
  bool stopped() const { return ended() || quit_signals::received() != 0; }

  // A quit signal ends the run as closing the window does: saved as on the way to the
  // background (recorded so, when recording).
  void endOnSignal(int signal) {
    engine::logf("main", "%s: the game is saved and the run ends", quit_signals::name(signal));
    if (recorder_ && !inBackground_) recorder_->background(engine::ctx().director().getTotalTime());
    background();
  }

  // Runs the script; false when a command failed (a file could not be written).
  bool runScript(const std::vector<ScriptCommand>& commands) {
    using K = ScriptCommand::Kind;
    using P = engine::Director::TouchPhase;
    for (const ScriptCommand& c : commands) {
      if (stopped()) break;
      const double* n = c.numbers;
      switch (c.kind) {
        case K::Wait: frames(n[0]); break;
        case K::Down: touch(P::Began, n[0], n[1], c.finger); break;
        case K::Move: touch(P::Moved, n[0], n[1], c.finger); break;
        case K::Up: touch(P::Ended, n[0], n[1], c.finger); break;
        case K::Tap:
          touch(P::Began, n[0], n[1]);
          touch(P::Ended, n[0], n[1]);
          break;
        case K::Drag: {
          touch(P::Began, n[0], n[1]);
          const double step = engine::ctx().director().getAnimationInterval();
          const long moves = std::max(1L, std::lround(n[4] / step));
          for (long i = 1; i <= moves; ++i) {
            const double f = static_cast<double>(i) / moves;
            touch(P::Moved, n[0] + (n[2] - n[0]) * f, n[1] + (n[3] - n[1]) * f);
          }
          touch(P::Ended, n[2], n[3]);
          break;
        }
        case K::Key:
          engine::ctx().director().queueKeyPressed(c.key);
          engine::ctx().director().queueKeyReleased(c.key);
          frame();
          break;
        case K::Background: background(); break;
        case K::Foreground: foreground(); break;
        case K::Screenshot:
          if (!screenshot(c.file)) return false;
          break;
        case K::Dump:
          if (!dump(c.file)) return false;
          break;
        case K::Quit: return true;
      }
    }
    return true;
  }

  // The desktop window: real time, mouse as the touch, until the window closes or the game ends.
  void runWindow() {
    using clock = std::chrono::steady_clock;
    engine::Director& d = engine::ctx().director();
    const float dt = static_cast<float>(d.getAnimationInterval());
    const auto interval = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(dt));
    // Quiet frames are looked for up to the longest sleep.
    const long maxQuietFrames = std::chrono::milliseconds(kIdleWaitMs) / interval + 1;
    redraw_ = true;            // the first frame, and whenever the window's content was lost
    auto next = clock::now();  // when the next frame is due
    // The longest time between two frames drawn one after the other: what a player sees as a
    // stall while something moves (logged at the end, read by bench/window.sh).
    clock::time_point lastPresent{};
    clock::duration longestGap{};
    long drawnFrames = 0, unchangedFrames = 0;
    bool drewLast = false;
    const auto logFrames = [&] {
      engine::logf("window", "%ld frames drawn, %ld unchanged ones not drawn again, longest gap between frames %.1f ms",
                   drawnFrames, unchangedFrames, std::chrono::duration<double, std::milli>(longestGap).count());
    };
    while (!stopped()) {
      // While the coming frames would change nothing on screen (nothing moves, a delay or a
      // timer is waited out), sleep until the first one that does or the window has an event.
      // The frames slept through still happen, undrawn: their delays and timers advance and the
      // clock moves, so game time is as if they had run.
      long quiet = 0;
      if (pending_.empty() && !redraw_) quiet = inBackground_ ? maxQuietFrames : d.quietFrames(maxQuietFrames);
      std::vector<engine::WindowEvent> events;
      if (quiet > 0) {
        const auto untilChange = next + quiet * interval - clock::now();
        const long untilMs = std::chrono::ceil<std::chrono::milliseconds>(untilChange).count();
        events = backend_.waitEvents(inBackground_ ? kIdleWaitMs
                                                   : static_cast<int>(std::clamp(untilMs, 0L, long{kIdleWaitMs})));
        const auto now = clock::now();
        if (inBackground_)
          next = now;
        else if (now >= next)
          next += d.skipQuietFrames((now - next) / interval + 1, dt) * interval;
        drewLast = false;
      } else {
        events = backend_.pollEvents();
      }
      for (const engine::WindowEvent& e : events) {
        if (e.kind == engine::WindowEvent::Kind::GraphicsReset) {
          // Before any frame is drawn with the textures it left transparent.
          engine::ctx().restoreTextures();
          redraw_ = true;
        } else if (e.kind == engine::WindowEvent::Kind::Redraw) {
          redraw_ = true;
        } else {
          pending_.push_back(e);
        }
      }
      if (quit_signals::received()) break;
      // A move's store that finished shows its outcome (a failed save's line) in the next frame.
      if (engine::ctx().store().writeBehind().deliver()) redraw_ = true;
      if (!takeWindowInput()) {
        logFrames();
        return;
      }
      if (inBackground_) continue;
      // A frame runs when it has something to do (input, a moving action, a timer or delay that
      // ends, a fade, a load); a window that lost its content draws it again.
      const bool run = d.quietFrames(1) == 0;
      if (!run && !redraw_) continue;
      if (run) {
        frame();
        if (windowFrameObserver()) windowFrameObserver()();
      }
      if (drawChanged()) {
        backend_.present();
        const auto presented = clock::now();
        if (drewLast) longestGap = std::max(longestGap, presented - lastPresent);
        lastPresent = presented;
        drewLast = true;
        ++drawnFrames;
      } else {
        drewLast = false;
        ++unchangedFrames;
      }
      redraw_ = false;
      if (!run) continue;
      next += interval;
      const auto now = clock::now();
      if (next > now)
        std::this_thread::sleep_until(next);
      else
        next = now;  // running late: do not try to catch up
    }
    logFrames();
  }

  // Records the window session's inputs (the loop calls it; null when not recording).
  void setRecorder(InputRecorder* recorder) { recorder_ = recorder; }

  bool drawn() const { return drawn_; }

 private:
  // Hands the game the window's next input: at most one a frame, as a script line does, so a
  // recording replays frame for frame. A run of moves collapses into its last, which the game
  // sees the same (it adds up their deltas); a minimised window takes no touches. False when the
  // window was closed.
  bool takeWindowInput() {
    using K = engine::WindowEvent::Kind;
    using P = engine::Director::TouchPhase;
    engine::Director& d = engine::ctx().director();
    while (!pending_.empty()) {
      engine::WindowEvent e = pending_.front();
      pending_.pop_front();
      const double now = d.getTotalTime();
      switch (e.kind) {
        case K::TouchDown:
          if (inBackground_ || mouseDown_) continue;
          mouseDown_ = true;
          queueTouch(P::Began, d.frameToDesign(e.pixel), now);
          return true;
        case K::TouchMove:
          if (inBackground_ || !mouseDown_) continue;
          while (!pending_.empty() && pending_.front().kind == K::TouchMove) {
            e = pending_.front();
            pending_.pop_front();
          }
          queueTouch(P::Moved, d.frameToDesign(e.pixel), now);
          return true;
        case K::TouchUp:
          if (!mouseDown_) continue;
          mouseDown_ = false;
          queueTouch(P::Ended, d.frameToDesign(e.pixel), now);
          return true;
        case K::Back:
        case K::Key: {
          if (inBackground_) continue;
          const engine::KeyCode code = e.kind == K::Back ? engine::KeyCode::KEY_BACK : e.key;
          d.queueKeyPressed(code);
          d.queueKeyReleased(code);
          if (recorder_) recorder_->key(code, now);
          return true;
        }
        case K::Minimized:
          if (recorder_ && !inBackground_) recorder_->background(now);
          background();
          return true;
        case K::Restored:
          if (recorder_ && inBackground_) recorder_->foreground(now);
          foreground();
          redraw_ = true;
          return true;
        case K::Redraw:
        case K::GraphicsReset:  // handled as it arrives, never queued
          redraw_ = true;
          continue;
        case K::Closed:
          // Closing saves like leaving the foreground does.
          if (recorder_ && !inBackground_) recorder_->background(now);
          background();
          return false;
      }
    }
    return true;
  }

  void queueTouch(engine::Director::TouchPhase phase, engine::Vec2 at, double now) {
    engine::ctx().director().queueTouch(phase, kTouchId, at);
    if (recorder_) recorder_->touch(phase, kTouchId, at, now);
  }

  std::deque<engine::WindowEvent> pending_;
  bool mouseDown_ = false;
  bool redraw_ = true;
  InputRecorder* recorder_ = nullptr;
  engine::Backend& backend_;
  engine::RenderQueue queue_;
  // What the window shows: the draw list of its last frame and the textures' change count then.
  engine::RenderQueue shown_;
  unsigned long shownTextures_ = 0;
  bool shownValid_ = false;
  engine::RenderStats stats_;
  bool headless_;
  bool drawn_ = false;
  bool inBackground_ = false;
};

}  // namespace

void setWindowFrameObserverForTests(std::function<void()> observer) { windowFrameObserver() = std::move(observer); }

std::string dataDirFor(const HostOptions& options) {
  return options.dataDir.empty() ? defaultDataDir() : options.dataDir;
}

int runHost(const HostOptions& options, const char* argv0) {
  // Everything that can be refused is checked before anything is written.
  std::vector<ScriptCommand> script;
  if (!options.scriptFile.empty()) {
    const engine::FileRead text = engine::readFile(options.scriptFile, kMaxScriptBytes);
    if (!text.ok()) {
      std::fprintf(stderr, "ninefold: cannot read script '%s': %s\n", options.scriptFile.c_str(), text.reason.c_str());
      return 2;
    }
    auto parsed = parseScript(text.bytes);
    if (auto* error = std::get_if<std::string>(&parsed)) {
      std::fprintf(stderr, "%s\n", error->c_str());
      return 2;
    }
    script = std::get<std::vector<ScriptCommand>>(parsed);
  }
  const std::string assetsRoot = options.assetsDir.empty() ? defaultAssetsDir(argv0) : options.assetsDir;
  if (std::string why = missingAssets(assetsRoot); !why.empty()) {
    std::fprintf(stderr, "ninefold: cannot use assets '%s': %s; nothing was started\n", assetsRoot.c_str(),
                 why.c_str());
    return 2;
  }
  const std::string dataDir = dataDirFor(options);
  if (std::string why = prepareDataDir(dataDir); !why.empty()) {
    std::fprintf(stderr, "ninefold: cannot use data dir '%s': %s\n", dataDir.c_str(), why.c_str());
    return 2;
  }
  // One game per data dir: a second one would write the first one's settings and saved game
  // under it. Held until this function returns (or the process ends).
  engine::DataDirLock::Result lock = engine::DataDirLock::acquire(dataDir);
  if (lock.outcome == engine::DataDirLock::Outcome::Busy) {
    std::fprintf(stderr, "ninefold: data dir '%s' is in use by %s (another ninefold); nothing was started\n",
                 dataDir.c_str(), lock.detail.c_str());
    return 1;
  }
  if (lock.outcome == engine::DataDirLock::Outcome::Unavailable) {
    // Unlocked, it would not keep a second game out, and two games on one data dir write over
    // each other's best score and saved game.
    std::fprintf(stderr, "ninefold: cannot lock data dir '%s': %s; nothing was started\n", dataDir.c_str(),
                 lock.detail.c_str());
    return 1;
  }

  GameDef def = defaultGameDef();
  def.assetsRoot = assetsRoot;
  def.dataDir = dataDir;
  def.frameSize = {static_cast<float>(options.frameWidth), static_cast<float>(options.frameHeight)};
  def.mute = options.mute;
  // A recorded session needs its seed written down, so it picks one as if it had been given.
  def.seed = options.seed;
  if (!def.seed && !options.recordFile.empty()) def.seed = std::random_device{}();
  def.makeFirstScene = navigation::firstScene;
  // A terminal closed, a crash, a kill or a power cut can end the desktop game without warning:
  // every move is stored, on a worker so that the release frame does not wait for the disk.
  def.features.saveEveryMove = true;
  def.writeWorkerThread = true;

  engine::BackendOptions backendOptions;
  backendOptions.headless = options.headless;
  backendOptions.frameSize = def.frameSize;
  std::string error;
  std::unique_ptr<engine::SdlBackend> backend = engine::SdlBackend::create(backendOptions, &error);
  if (!backend) {
    std::fprintf(stderr, "ninefold: %s\n", error.c_str());
    return 2;
  }
  if (!options.jvmClassPath.empty() && !engine::startEmbeddedJvm(options.jvmClassPath, &error)) {
    std::fprintf(stderr, "ninefold: %s\n", error.c_str());
    return 2;
  }

  int status = 0;
  {
    const std::unique_ptr<Game> game = startGame(*backend, def);
    engine::Context& context = game->context();
    // Haptics reach a gamepad's rumble, where one is plugged in.
    context.haptics().setDevice([b = backend.get()](const std::vector<int>& pattern) { b->vibrate(pattern); });

    Run run(*backend, options.headless);
    std::unique_ptr<InputRecorder> recorder;
    if (!options.recordFile.empty()) {
      char header[256];
      std::snprintf(header, sizeof header,
                    "ninefold --record: a window session's inputs. Replay it from a copy of the data dir\n"
                    "as it was before the session: ninefold --headless --seed %u --screen %dx%d --script FILE",
                    *def.seed, options.frameWidth, options.frameHeight);
      recorder = std::make_unique<InputRecorder>(context.director().getAnimationInterval(), header);
      std::string why;
      if (!recorder->open(options.recordFile, &why)) {
        std::fprintf(stderr, "ninefold: cannot record to '%s': %s\n", options.recordFile.c_str(), why.c_str());
        status = 1;
        recorder.reset();
      }
      run.setRecorder(recorder.get());
    }
    if (!options.headless) {
      if (status == 0) run.runWindow();
      if (const int signal = quit_signals::received()) run.endOnSignal(signal);
      if (recorder) {
        std::string why;
        if (!recorder->close(&why)) {
          std::fprintf(stderr, "ninefold: recording incomplete: %s\n", why.c_str());
          status = 1;
        }
      }
    } else if (!options.scriptFile.empty()) {
      if (!run.runScript(script)) status = 1;
    } else {
      run.frames(kUnscriptedSeconds);
    }
    if (const int signal = quit_signals::received(); signal && options.headless) run.endOnSignal(signal);
    engine::ctx().store().writeBehind().drain();
    if (!options.screenshotFile.empty() && !run.screenshot(options.screenshotFile)) status = 1;
    if (!options.dumpStateFile.empty() && !run.dump(options.dumpStateFile)) status = 1;
  }
  if (!options.jvmClassPath.empty()) engine::stopEmbeddedJvm();
  return status;
}
