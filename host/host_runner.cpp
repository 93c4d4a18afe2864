#include "host/host_runner.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "app/game_application.h"
#include "engine/context.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/jvm_launcher.h"
#include "engine/log.h"
#include "engine/sdl/sdl_backend.h"
#include "engine/store.h"
#include "engine/texture_cache.h"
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
// How long an idle window sleeps at most before it looks again (nothing is due meanwhile).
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

// Creates the directory when needed and proves it writable; the reason otherwise.
std::string prepareDataDir(const std::string& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return ec.message();
  if (!fs::is_directory(dir, ec)) return "not a directory";
  if (::access(dir.c_str(), W_OK | X_OK) != 0) return "not writable";
  return {};
}

// Everything one run holds, in the order it must be torn down.
class Run {
 public:
  Run(engine::Backend& backend, bool headless) : backend_(backend), headless_(headless) {}

  void frame() {
    engine::Director& d = engine::ctx().director();
    // Headless time runs far faster than the clock: a decode started on a worker thread is
    // waited for, so it completes in the next frame whatever the machine's speed.
    if (headless_) engine::ctx().textures().waitForAsyncLoads();
    d.tick(static_cast<float>(d.getAnimationInterval()));
  }

  void frames(double seconds) {
    const double step = engine::ctx().director().getAnimationInterval();
    const long n = std::lround(std::ceil(seconds / step - 1e-9));
    for (long i = 0; i < n && !ended(); ++i) frame();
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
  }

  void foreground() {
    if (!inBackground_) return;
    inBackground_ = false;
    engine::Application::getInstance()->applicationWillEnterForeground();
    engine::ctx().director().applyPendingChanges();
  }

  bool ended() const { return engine::ctx().director().isEndRequested(); }

  // Runs the script; false when a command failed (a file could not be written).
  bool runScript(const std::vector<ScriptCommand>& commands) {
    using K = ScriptCommand::Kind;
    using P = engine::Director::TouchPhase;
    for (const ScriptCommand& c : commands) {
      if (ended()) break;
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
        case K::KeyBack:
          engine::ctx().director().queueKeyPressed(engine::KeyCode::KEY_BACK);
          engine::ctx().director().queueKeyReleased(engine::KeyCode::KEY_BACK);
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
    bool mouseDown = false;
    bool redraw = true;  // the first frame, and whenever the window's content was lost
    auto next = clock::now();
    // The longest time between two frames drawn one after the other: what a player sees as a
    // stall while something moves (logged at the end, read by bench/window.sh).
    clock::time_point lastPresent{};
    clock::duration longestGap{};
    long drawnFrames = 0;
    bool drewLast = false;
    const auto logFrames = [&] {
      engine::logf("window", "%ld frames drawn, longest gap between frames %.1f ms", drawnFrames,
                   std::chrono::duration<double, std::milli>(longestGap).count());
    };
    while (!ended()) {
      // When no frame would change anything, sleep until the window has an event. The frames
      // skipped meanwhile would have done nothing but move the clock, so only the clock moves.
      const bool idle = inBackground_ || (!redraw && d.isIdle());
      std::vector<engine::WindowEvent> events;
      if (idle) {
        events = backend_.waitEvents(kIdleWaitMs);
        const auto now = clock::now();
        if (!inBackground_ && now > next) d.skipIdleFrames(static_cast<long>((now - next) / interval), dt);
        next = now;
        drewLast = false;
      } else {
        events = backend_.pollEvents();
      }
      for (const engine::WindowEvent& e : events) {
        const engine::Vec2 at = d.frameToDesign(e.pixel);
        switch (e.kind) {
          case engine::WindowEvent::Kind::TouchDown:
            mouseDown = true;
            d.queueTouch(engine::Director::TouchPhase::Began, kTouchId, at);
            break;
          case engine::WindowEvent::Kind::TouchMove:
            if (mouseDown) d.queueTouch(engine::Director::TouchPhase::Moved, kTouchId, at);
            break;
          case engine::WindowEvent::Kind::TouchUp:
            if (mouseDown) d.queueTouch(engine::Director::TouchPhase::Ended, kTouchId, at);
            mouseDown = false;
            break;
          case engine::WindowEvent::Kind::Back:
            d.queueKeyPressed(engine::KeyCode::KEY_BACK);
            d.queueKeyReleased(engine::KeyCode::KEY_BACK);
            break;
          case engine::WindowEvent::Kind::Minimized: background(); break;
          case engine::WindowEvent::Kind::Restored:
            foreground();
            redraw = true;
            break;
          case engine::WindowEvent::Kind::Redraw: redraw = true; break;
          case engine::WindowEvent::Kind::Closed:
            // Closing saves like leaving the foreground does.
            background();
            logFrames();
            return;
        }
      }
      if (inBackground_) continue;
      // A frame runs when it has something to do (input, actions, timers, a fade, a load);
      // whatever it did is drawn.
      if (!d.isIdle()) {
        frame();
        redraw = true;
      }
      if (redraw) {
        draw();
        backend_.present();
        redraw = false;
        const auto presented = clock::now();
        if (drewLast) longestGap = std::max(longestGap, presented - lastPresent);
        lastPresent = presented;
        drewLast = true;
        ++drawnFrames;
      }
      next += interval;
      const auto now = clock::now();
      if (next > now)
        std::this_thread::sleep_until(next);
      else
        next = now;  // running late: do not try to catch up
    }
    logFrames();
  }

  bool drawn() const { return drawn_; }

 private:
  engine::Backend& backend_;
  engine::RenderQueue queue_;
  engine::RenderStats stats_;
  bool headless_;
  bool drawn_ = false;
  bool inBackground_ = false;
};

}  // namespace

int runHost(const HostOptions& options, const char* argv0) {
  // Everything that can be refused is checked before anything is written.
  std::vector<ScriptCommand> script;
  if (!options.scriptFile.empty()) {
    const engine::FileRead text = engine::readFile(options.scriptFile, kMaxScriptBytes);
    if (!text.ok()) {
      std::fprintf(stderr, "ninefold: cannot read script '%s': %s\n", options.scriptFile.c_str(),
                   text.reason.c_str());
      return 2;
    }
    auto parsed = parseScript(text.bytes);
    if (auto* error = std::get_if<std::string>(&parsed)) {
      std::fprintf(stderr, "%s\n", error->c_str());
      return 2;
    }
    script = std::get<std::vector<ScriptCommand>>(parsed);
  }
  const std::string dataDir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
  if (std::string why = prepareDataDir(dataDir); !why.empty()) {
    std::fprintf(stderr, "ninefold: cannot use data dir '%s': %s\n", dataDir.c_str(), why.c_str());
    return 2;
  }

  engine::BackendOptions backendOptions;
  backendOptions.headless = options.headless;
  backendOptions.frameSize = {static_cast<float>(options.frameWidth), static_cast<float>(options.frameHeight)};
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
    engine::Context context;
    context.files().setAssetsRoot(options.assetsDir.empty() ? defaultAssetsDir(argv0) : options.assetsDir);
    context.files().setWritablePath(dataDir);
    context.store().open(context.files().getWritablePath());
    context.textures().setBackend(backend.get());
    context.setAudio(backend->createAudio(options.mute));
    if (options.seed) {
      context.random().seed(*options.seed);
    } else {
      context.random().seed(std::random_device{}());
    }
    context.director().setView(std::make_unique<engine::View>("Ninefold", backendOptions.frameSize));

    GameApplication app(options.seed, navigation::firstScene);
    app.initContextAttributes();
    app.applicationDidFinishLaunching();
    context.director().applyPendingChanges();

    Run run(*backend, options.headless);
    if (!options.headless) {
      run.runWindow();
    } else if (!options.scriptFile.empty()) {
      if (!run.runScript(script)) status = 1;
    } else {
      run.frames(kUnscriptedSeconds);
    }
    if (!options.screenshotFile.empty() && !run.screenshot(options.screenshotFile)) status = 1;
    if (!options.dumpStateFile.empty() && !run.dump(options.dumpStateFile)) status = 1;
    context.textures().setBackend(nullptr);
  }
  if (!options.jvmClassPath.empty()) engine::stopEmbeddedJvm();
  return status;
}
