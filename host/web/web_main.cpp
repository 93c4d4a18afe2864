// ninefold in the browser. The page's frame callback (requestAnimationFrame) steps the same
// director the desktop host runs, in fixed steps of game time, and draws only when a frame
// changed something; the data dir lives in IndexedDB and is loaded before the game reads a
// setting; a hidden page takes the background path.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "app/game_application.h"
#include "engine/app_config.h"
#include "engine/context.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/sdl/sdl_backend.h"
#include "engine/store.h"
#include "engine/texture_cache.h"
#include "host/frame_fit.h"
#include "host/state_dump.h"
#include "host/web/web_page.h"
#include "scenes/navigation.h"
#include "services/java_call_bridge.h"

namespace {

constexpr const char* kDataDir = "/data/";
constexpr const char* kAssetsDir = "/assets/";  // where the preloaded package lands
constexpr const char* kCanvas = "#canvas";
constexpr int kMouseTouchId = 0;
// A late frame (a busy page, a tab the browser throttled) catches up at most this much game
// time, so the game never races through seconds at once.
constexpr double kMaxCatchUpSeconds = 0.25;

enum class Storage { Loading = 0, Ready = 1, Unavailable = 2 };

// The one game of the page: what the desktop's Run holds, driven by browser callbacks.
class WebGame {
 public:
  // Sets up the backend, the context and the application; false (with the page told) when the
  // page cannot draw.
  bool start(bool lastingStorage);
  void frame();
  void background();
  void foreground();
  void back();
  std::string state() const { return buildStateDump(stats_).dump(2) + "\n"; }

 private:
  void handleEvents();
  void touch(engine::Director::TouchPhase phase, int id, engine::Vec2 framePixel);

  std::unique_ptr<engine::SdlBackend> backend_;
  std::unique_ptr<engine::Context> context_;
  std::unique_ptr<GameApplication> app_;
  engine::RenderQueue queue_;
  engine::RenderStats stats_;
  double lastFrameTime_ = 0;
  double pendingTime_ = 0;
  bool mouseDown_ = false;
  bool inBackground_ = false;
  bool redraw_ = true;  // the first frame, and whenever the canvas was resized or lost
  const engine::Scene* firstScene_ = nullptr;
  bool routed_ = false;  // the first scene has given way to the one it routed to
};

WebGame* gGame = nullptr;
std::string gState;

engine::Size canvasPixels() {
  double cssWidth = 0, cssHeight = 0;
  emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
  const double ratio = emscripten_get_device_pixel_ratio();
  return {static_cast<float>(std::floor(cssWidth * ratio)), static_cast<float>(std::floor(cssHeight * ratio))};
}

// There is no Java side in a browser: the calls are recorded, give their neutral results, and
// the two with a meaning on a web page get it here.
void onUnreachableJavaCall(const engine::JavaCallRecord& call) {
  const std::string& package = engine::appConfig().javaPackage;
  if (call.className == package + "/AppActivity" && call.method == "openStore") {
    const std::string& url = engine::appConfig().storeUrl;
    if (!url.empty()) ninefold_open_page(url.c_str());
  } else if (call.className == package + "/AnalyticsManager" && call.method == "logEvent" && !call.args.empty()) {
    ninefold_analytics_event(call.args[0].c_str());
  }
}

bool WebGame::start(bool lastingStorage) {
  // The screens are laid out once for this frame; later sizes of the window letterbox it.
  const engine::Size frame = host::browserFrameSize(canvasPixels());
  engine::BackendOptions options;
  options.headless = false;
  options.frameSize = frame;
  options.resizable = true;
  options.fingers = true;
  std::string error;
  backend_ = engine::SdlBackend::create(options, &error);
  if (!backend_) {
    std::fprintf(stderr, "ninefold: %s\n", error.c_str());
    ninefold_page_notice("renderer");
    return false;
  }

  context_ = std::make_unique<engine::Context>();
  engine::Context& c = *context_;
  c.files().setAssetsRoot(kAssetsDir);
  c.files().setWritablePath(kDataDir);
  // No data dir lock (engine::DataDirLock) here: the data dir is this page's in-memory copy of
  // the site's IndexedDB, which every tab of the site shares and no file lock reaches across;
  // two tabs never mix a file because each atomic write is stored whole, in an IndexedDB
  // transaction of its own (ninefold_library.js), and the last one stored wins.
  c.store().open(c.files().getWritablePath());
  // Opening may have kept an unreadable settings file aside; from here on each replaced file is
  // persisted on its own.
  ninefold_storage_persist_all();
  engine::setFileWriteObserver([](const std::string& path) { ninefold_storage_persist(path.c_str()); });
  c.textures().setWorkerThreadEnabled(false);  // no threads without SharedArrayBuffer
  c.textures().setBackend(backend_.get());
  c.setAudio(backend_->createAudio(false));
  c.random().seed(std::random_device{}());
  c.director().setView(std::make_unique<engine::View>("Ninefold", frame));
  JavaCallBridge::setUnreachableHandler(onUnreachableJavaCall);

  app_ = std::make_unique<GameApplication>(std::nullopt, navigation::firstScene);
  app_->initContextAttributes();
  app_->applicationDidFinishLaunching();
  c.director().applyPendingChanges();
  firstScene_ = c.director().getRunningScene();

  if (!lastingStorage) ninefold_page_notice("storage");
  lastFrameTime_ = emscripten_get_now() / 1000.0;
  return true;
}

void WebGame::touch(engine::Director::TouchPhase phase, int id, engine::Vec2 framePixel) {
  engine::Director& d = context_->director();
  d.queueTouch(phase, id, d.frameToDesign(framePixel));
}

void WebGame::back() {
  engine::Director& d = context_->director();
  d.queueKeyPressed(engine::KeyCode::KEY_BACK);
  d.queueKeyReleased(engine::KeyCode::KEY_BACK);
}

void WebGame::handleEvents() {
  using K = engine::WindowEvent::Kind;
  using P = engine::Director::TouchPhase;
  for (const engine::WindowEvent& e : backend_->pollEvents()) {
    const bool mouse = e.finger == engine::WindowEvent::kMouse;
    // Fingers keep their ids; the mouse is one more finger, down from press to release.
    const int id = mouse ? kMouseTouchId : e.finger + 1;
    switch (e.kind) {
      case K::TouchDown:
        if (mouse) mouseDown_ = true;
        touch(P::Began, id, e.pixel);
        break;
      case K::TouchMove:
        if (!mouse || mouseDown_) touch(P::Moved, id, e.pixel);
        break;
      case K::TouchUp:
        if (!mouse || mouseDown_) touch(P::Ended, id, e.pixel);
        if (mouse) mouseDown_ = false;
        break;
      case K::Back: back(); break;
      case K::Redraw: redraw_ = true; break;
      // The page's visibility drives these (see onVisibilityChange); a page cannot be closed from
      // inside, and closing a tab hides it first.
      case K::Minimized:
      case K::Restored:
      case K::Closed: break;
    }
  }
}

void WebGame::frame() {
  handleEvents();
  const double now = emscripten_get_now() / 1000.0;
  const double elapsed = now - lastFrameTime_;
  lastFrameTime_ = now;
  if (inBackground_) return;
  engine::Director& d = context_->director();
  const double step = d.getAnimationInterval();
  pendingTime_ += std::min(std::max(elapsed, 0.0), kMaxCatchUpSeconds);
  // Fixed steps as on the desktop, whatever the display's refresh rate; a step is taken once
  // half of it has passed, so a 60 Hz display runs one step a frame despite timer jitter.
  long steps = 0;
  for (; pendingTime_ >= step / 2; pendingTime_ -= step) ++steps;
  if (steps == 0 && !redraw_) return;
  if (d.isIdle() && !redraw_) {
    // Nothing would move: only the clock does, and the canvas keeps the last frame.
    d.skipIdleFrames(steps, static_cast<float>(step));
    return;
  }
  for (long i = 0; i < steps; ++i) d.tick(static_cast<float>(step));
  queue_.clear();
  d.render(queue_);
  stats_ = backend_->renderFrame(queue_);
  backend_->present();
  redraw_ = false;
  routed_ = routed_ || d.getRunningScene() != firstScene_;
  ninefold_page_frame_drawn(routed_);
}

void WebGame::background() {
  if (inBackground_) return;
  inBackground_ = true;
  app_->applicationDidEnterBackground();
  context_->director().applyPendingChanges();
}

void WebGame::foreground() {
  if (!inBackground_) return;
  inBackground_ = false;
  app_->applicationWillEnterForeground();
  context_->director().applyPendingChanges();
  // Time spent hidden is not game time.
  lastFrameTime_ = emscripten_get_now() / 1000.0;
  pendingTime_ = 0;
  redraw_ = true;
}

// Runs in the browser's event, not in a frame: a hidden page gets no more frames, and the save
// must be written (and its IndexedDB transaction started) before the page may be discarded.
EM_BOOL onVisibilityChange(int, const EmscriptenVisibilityChangeEvent* event, void*) {
  if (!gGame) return EM_FALSE;
  if (event->hidden)
    gGame->background();
  else
    gGame->foreground();
  return EM_FALSE;
}

void mainLoop() {
  if (gGame) return gGame->frame();
  const auto storage = static_cast<Storage>(ninefold_storage_state());
  if (storage == Storage::Loading) return;
  auto game = std::make_unique<WebGame>();
  if (!game->start(storage == Storage::Ready)) {
    emscripten_cancel_main_loop();
    return;
  }
  gGame = game.release();  // lives as long as the page
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibilityChange);
  ninefold_page_started();
}

}  // namespace

extern "C" {

// The state dump as JSON text, the same as the desktop's --dump-state writes (Module.ninefoldState).
EMSCRIPTEN_KEEPALIVE const char* ninefold_state() {
  gState = gGame ? gGame->state() : std::string("{\"loading\": true}\n");
  return gState.c_str();
}

// The browser's back navigation: the device's back key.
EMSCRIPTEN_KEEPALIVE void ninefold_back() {
  if (gGame) gGame->back();
}

}  // extern "C"

int main() {
  ninefold_storage_mount(kDataDir);
  // The frame callback waits for the stored files, then starts the game.
  emscripten_set_main_loop(mainLoop, 0, 1);
  return 0;
}
