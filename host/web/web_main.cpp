// ninefold in the browser. The page's frame callback (requestAnimationFrame) steps the same
// director the desktop host runs, in fixed steps of game time counted on the frame's timestamp,
// and draws every frame that changed something; while nothing would change it stops, and input,
// a resize or a shown page start it again; the data dir lives in IndexedDB and is loaded before the game reads a
// setting, and every move is stored as it is made; a hidden or closed page takes the background
// path; a resized or turned window is laid out again once it has settled.
#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/backup_file.h"
#include "app/game_application.h"
#include "app/game_start.h"
#include "app/setting.h"
#include "app/settings_merge.h"
#include "app/state_reporter.h"
#include "core/base64.h"
#include "engine/app_config.h"
#include "engine/audio.h"
#include "engine/context.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/sdl/sdl_backend.h"
#include "engine/store.h"
#include "engine/texture_cache.h"
#include "host/frame_fit.h"
#include "host/screen_reader_text.h"
#include "host/state_dump.h"
#include "host/web/graphics_restore.h"
#include "host/web/praise_page_fetch.h"
#include "host/web/web_input.h"
#include "host/web/web_page.h"
#include "scenes/clear_effects.h"
#include "scenes/navigation.h"
#include "services/java_call_bridge.h"

namespace {

constexpr const char* kDataDir = "/data/";
constexpr const char* kAssetsDir = "/assets/";  // where the preloaded package lands
constexpr const char* kCanvas = "#canvas";
constexpr int kMouseTouchId = 0;
// A resize (a phone turned, a window dragged) is laid out again once it has been still this long,
// so a window dragged across the screen rebuilds the screen once, not at every step.
constexpr double kResizeSettleSeconds = 0.2;
// A late frame (a busy page, a tab the browser throttled) catches up at most this many steps of
// game time, so the game never races through seconds at once.
constexpr long kMaxCatchUpSteps = 15;
constexpr const char* kTutorialScreen = "TutorialScene";
// Between inputs the screen reader's text is read this often while frames run, so that what
// changes on its own (a new best, the game-over screen coming up) is told soon after.
constexpr double kScreenReaderPeriod = 0.1;
// Buttons of the Gamepad API's standard layout, by index.
constexpr int kPadA = 0, kPadB = 1, kPadY = 3, kPadLeftShoulder = 4, kPadRightShoulder = 5, kPadStart = 9, kPadUp = 12,
              kPadDown = 13, kPadLeft = 14, kPadRight = 15;

enum class Storage { Loading = 0, Ready = 1, Unavailable = 2 };

// The one game of the page: what the desktop's Run holds, driven by browser callbacks.
class WebGame {
 public:
  // Sets up the backend, the context and the application; false (with the page told) when the
  // page cannot draw.
  bool start(bool lastingStorage);
  // One browser frame at `now` seconds (the frame's timestamp); false when the loop stops
  // because nothing would change.
  bool frame(double now);
  // Something may have changed (input, a resize, a load): the loop runs again if it stopped.
  void wake();
  void background();
  void foreground();
  void back();
  // Another tab plays the game now: this one has saved (the background path) and takes no more
  // input, shown or hidden.
  void takenOver();
  // A key the game plays with (the page's keys come through SDL; a gamepad's buttons, read in
  // the page, come as keys too).
  void key(engine::KeyCode code);
  // A gamepad button went down: its index in the Gamepad API's standard layout.
  void gamepadButton(int index);
  // The window changed size; the layout follows once it has settled.
  void windowResized();
  // Opens the audio device and decodes the effects preloaded so far, once.
  void openAudio();
  // The praise page's file asked for came, or cannot be had.
  void praisePageAnswered(bool came) { praisePage_.answered(came); }
  // The clock is brought up to now first: time passes while the loop is stopped, as if the
  // idle frames had run.
  std::string state() {
    catchUpIdleClock(emscripten_get_now() / 1000.0);
    return buildStateDump(stats_).dump(2) + "\n";
  }

 private:
  void handleEvents();
  void touch(engine::Director::TouchPhase phase, int id, engine::Vec2 framePixel);
  // The frame for the window as it is now.
  engine::Size frameForWindow() const;
  // Fits the screens to the window's new frame and rebuilds the one on show; false when it has
  // to wait (a scene change under way).
  bool relayout();
  // The program asked to end (the menu's second back): the page is left the way a web page is,
  // and a fresh menu stands in case the browser keeps it.
  void leave();
  // Tells the page which screen is on show and in which theme, when that changed.
  void reportScreen();
  // Gives the page what a screen reader says of the screen, when something changed: read on
  // every frame with input (`now` forces it), and otherwise every kScreenReaderPeriod.
  void tellScreenReader(bool now, double time);
  // The screen name of the running scene's screen; empty for none.
  std::string screenOnShow() const;
  // The steps of game time due at `now` that have not been taken (at most kMaxCatchUpSteps;
  // time beyond that is dropped), counted as taken.
  long takeDueSteps(double now);
  // While the loop is stopped, the due steps pass on the clock alone.
  void catchUpIdleClock(double now);

  std::unique_ptr<engine::SdlBackend> backend_;
  std::unique_ptr<Game> game_;
  std::unique_ptr<GraphicsRestore> graphics_;  // a lost WebGL context brought back
  // Fetched once the routed screen is up, and preloaded when it has come.
  PraisePageFetch praisePage_{
      [](const std::string& name, const std::string& path) { ninefold_fetch_site_file(name.c_str(), path.c_str()); },
      [this] {
        clear_effects::preloadPraisePage();
        praiseSkeletonDue_ = true;
        wake();  // both done in frames with nothing else to do
      }};
  bool praiseSkeletonDue_ = false;  // the praise's skeleton is to be read ahead
  engine::RenderQueue queue_;
  // The frame on the canvas: a frame that would draw the same with the same textures is not
  // drawn again (a delay that ended in a call that changed nothing, say).
  engine::RenderQueue shown_;
  unsigned long shownTextures_ = 0;
  engine::RenderStats stats_;
  // Game time is counted in steps since clockStart_ (seconds, on the frames' clock).
  double clockStart_ = 0;
  long stepsTaken_ = 0;
  bool looping_ = false;
  bool audioOpened_ = false;
  int wakeTimer_ = 0;  // the timeout that starts the loop for the next delay or timer that ends
  bool inputSinceFrame_ = false;
  bool mouseDown_ = false;
  bool inBackground_ = false;
  bool takenOver_ = false;
  bool redraw_ = true;  // the first frame, and whenever the canvas was resized or lost
  const engine::Scene* firstScene_ = nullptr;
  bool routed_ = false;  // the first scene has given way to the one it routed to
  bool handheld_ = false;
  double resizeSettlesAt_ = 0;  // 0: no resize waiting
  std::string reportedScreen_;
  int reportedTheme_ = -1;
  ScreenReaderText screenReader_;
  ScreenReaderView toldView_;
  double screenReaderReadAt_ = -1;
};

WebGame* gGame = nullptr;
std::string gState;

bool pageHidden() {
  EmscriptenVisibilityChangeEvent status;
  return emscripten_get_visibility_status(&status) == EMSCRIPTEN_RESULT_SUCCESS && status.hidden;
}

engine::Size canvasPixels() {
  double cssWidth = 0, cssHeight = 0;
  emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
  const double ratio = emscripten_get_device_pixel_ratio();
  return {static_cast<float>(std::floor(cssWidth * ratio)), static_cast<float>(std::floor(cssHeight * ratio))};
}

// There is no Java side in a browser: the calls are recorded, give their neutral results, and
// those with a meaning on a web page get it here: the store page, analytics, and the leaderboard
// when the deployment wired one (web_page.h).
void onUnreachableJavaCall(const engine::JavaCallRecord& call) {
  const std::string& package = engine::appConfig().javaPackage;
  if (call.className == package + "/AppActivity" && call.method == "openStore") {
    const std::string& url = engine::appConfig().storeUrl;
    if (!url.empty()) ninefold_open_page(url.c_str());
  } else if (call.className == package + "/AnalyticsManager" && call.method == "logEvent" && !call.args.empty()) {
    ninefold_analytics_event(call.args[0].c_str());
  } else if (call.className == package + "/CoreWrapper") {
    ninefold_leaderboard_call(call.method.c_str(), call.args.empty() ? "" : call.args[0].c_str(),
                              call.args.size() > 1 ? call.args[1].c_str() : "");
  }
}

engine::Size WebGame::frameForWindow() const { return host::browserFrameSize(canvasPixels(), handheld_); }

bool WebGame::start(bool lastingStorage) {
  handheld_ = ninefold_page_handheld() != 0;
  GameDef def = defaultGameDef();
  def.assetsRoot = kAssetsDir;
  // No data dir lock (engine::DataDirLock) here: the data dir is this page's in-memory copy of
  // the site's IndexedDB, and the page loads it only once it holds the browser's lock on the
  // game's data (ninefold_library.js), which one tab of the site holds at a time.
  def.dataDir = kDataDir;
  def.frameSize = frameForWindow();
  // ?seed=N in the page's address, for tests and bug reports, as --seed on the desktop.
  if (const double pageSeed = ninefold_page_seed(); pageSeed >= 0) def.seed = static_cast<unsigned>(pageSeed);
  def.features.saveEveryMove = true;
  def.features.leaderboardWired = ninefold_page_leaderboard_wired() != 0;
  def.features.storePageByAddress = true;
  def.textureWorkerThread = false;  // no threads without SharedArrayBuffer
  // Opening may have kept an unreadable settings file aside; from here on each replaced file is
  // persisted (the files replaced in one browser task together, in one transaction).
  def.storeOpened = [] { ninefold_storage_persist_all(); };
  def.fileWriteObserver = [](const std::string& path) { ninefold_storage_persist(path.c_str()); };
  def.makeFirstScene = navigation::firstScene;

  engine::BackendOptions options;
  options.headless = false;
  options.frameSize = def.frameSize;
  options.resizable = true;
  options.fingers = true;
  options.gamepads = false;  // the page reads them (ninefold_watch_gamepads)
  std::string error;
  backend_ = engine::SdlBackend::create(options, &error);
  if (!backend_) {
    std::fprintf(stderr, "ninefold: %s\n", error.c_str());
    ninefold_page_notice("renderer");
    return false;
  }
  JavaCallBridge::setUnreachableHandler(onUnreachableJavaCall);
  game_ = startGame(*backend_, def);
  engine::Context& c = game_->context();
  c.haptics().setDevice(
      [](const std::vector<int>& pattern) { ninefold_vibrate(pattern.data(), static_cast<int>(pattern.size())); });
  ninefold_watch_gamepads();
  firstScene_ = c.director().getRunningScene();
  // The first frame shows the splash at once, before any image is decoded.
  queue_.clear();
  c.director().render(queue_);
  stats_ = backend_->renderFrame(queue_);
  backend_->present();
  ninefold_page_frame_drawn(0);
  redraw_ = false;

  if (!lastingStorage) ninefold_page_notice("storage");
  clockStart_ = emscripten_get_now() / 1000.0;
  GraphicsRestore::Hooks hooks;
  hooks.leave = [this] { background(); };
  hooks.resume = [this] {
    if (!pageHidden()) foreground();
  };
  hooks.restored = [this] {
    redraw_ = true;
    wake();
  };
  graphics_ = std::make_unique<GraphicsRestore>(*backend_, std::move(hooks));
  return true;
}

void WebGame::openAudio() {
  if (audioOpened_) return;
  audioOpened_ = true;
  game_->context().audio().openDevice();
}

void WebGame::windowResized() {
  resizeSettlesAt_ = emscripten_get_now() / 1000.0 + kResizeSettleSeconds;
  wake();
}

EM_BOOL onAnimationFrame(double timeMs, void* game) {
  return static_cast<WebGame*>(game)->frame(timeMs / 1000.0) ? EM_TRUE : EM_FALSE;
}

void onWakeTimer(void* game) { static_cast<WebGame*>(game)->wake(); }

void WebGame::wake() {
  if (looping_ || inBackground_) return;
  if (wakeTimer_) emscripten_clear_timeout(wakeTimer_);
  wakeTimer_ = 0;
  catchUpIdleClock(emscripten_get_now() / 1000.0);
  looping_ = true;
  ninefold_page_looping(1);
  emscripten_request_animation_frame_loop(onAnimationFrame, this);
}

long WebGame::takeDueSteps(double now) {
  const double step = game_->context().director().getAnimationInterval();
  // Rounded: a display's frames land within a fraction of a step of the steps they stand for.
  const long due = std::lround(std::max(now - clockStart_, 0.0) / step);
  long steps = due - stepsTaken_;
  if (steps > kMaxCatchUpSteps) {
    clockStart_ += static_cast<double>(steps - kMaxCatchUpSteps) * step;
    steps = kMaxCatchUpSteps;
  }
  steps = std::max(steps, 0L);
  stepsTaken_ += steps;
  return steps;
}

void WebGame::catchUpIdleClock(double now) {
  if (looping_ || inBackground_) return;
  engine::Director& d = game_->context().director();
  const double step = d.getAnimationInterval();
  const long due = std::lround(std::max(now - clockStart_, 0.0) / step);
  // Only frames that change nothing pass unseen; the first one with work is left to the loop.
  if (due > stepsTaken_) stepsTaken_ += d.skipQuietFrames(due - stepsTaken_, static_cast<float>(step));
}

bool WebGame::relayout() {
  const engine::Size frame = frameForWindow();
  redraw_ = true;
  const engine::Size now = backend_->frameSize();
  if (frame.width == now.width && frame.height == now.height) return true;
  engine::Director& d = game_->context().director();
  if (d.isInTransition() || d.hasPendingScene()) return false;
  if (!backend_->resizeFrame(frame)) return true;
  if (!game_->app().applicationFrameSizeChanged()) {
    backend_->resizeFrame(now);
    return false;
  }
  d.applyPendingChanges();
  return true;
}

void WebGame::leave() {
  engine::Director& d = game_->context().director();
  d.cancelEnd();
  navigation::showMenu(engine::FadeTransition{0, engine::Color3B::BLACK});
  d.applyPendingChanges();
  redraw_ = true;
  ninefold_page_leave();
}

std::string WebGame::screenOnShow() const {
  const engine::Scene* scene = game_->context().director().getRunningScene();
  if (scene)
    for (const engine::Node* child : scene->getChildren())
      if (const auto* screen = dynamic_cast<const StateReporter*>(child)) return screen->screenName();
  return {};
}

void WebGame::reportScreen() {
  const std::string name = screenOnShow();
  const int theme = Setting::getInstance()->getThemeType();
  if (name == reportedScreen_ && theme == reportedTheme_) return;
  reportedScreen_ = name;
  reportedTheme_ = theme;
  ninefold_page_screen(name.c_str(), core::themeFor(theme).dark);
}

void WebGame::tellScreenReader(bool now, double time) {
  if (!now && time - screenReaderReadAt_ < kScreenReaderPeriod) return;
  screenReaderReadAt_ = time;
  const std::vector<std::string> lines = screenReader_.update(buildScreenReport());
  const ScreenReaderView& view = screenReader_.view();
  if (lines.empty() && view == toldView_) return;
  toldView_ = view;
  const nlohmann::json told = {{"say", lines},
                               {"view",
                                {{"screen", view.screen},
                                 {"score", view.score},
                                 {"tray", view.tray},
                                 {"held", view.held},
                                 {"board", view.board}}}};
  ninefold_page_speak(told.dump().c_str());
}

void WebGame::touch(engine::Director::TouchPhase phase, int id, engine::Vec2 framePixel) {
  engine::Director& d = game_->context().director();
  d.queueTouch(phase, id, d.frameToDesign(framePixel));
}

void WebGame::back() {
  engine::Director& d = game_->context().director();
  // The tutorial has no back of its own and keeps nothing to save: in a browser, back there
  // leaves the page as the menu's second back does (unless a screen change is under way).
  if (!d.isInTransition() && !d.hasPendingScene() && screenOnShow() == kTutorialScreen) {
    d.end();
    wake();
    return;
  }
  d.queueKeyPressed(engine::KeyCode::KEY_BACK);
  d.queueKeyReleased(engine::KeyCode::KEY_BACK);
  inputSinceFrame_ = true;
  wake();
}

void WebGame::key(engine::KeyCode code) {
  engine::Director& d = game_->context().director();
  d.queueKeyPressed(code);
  d.queueKeyReleased(code);
  inputSinceFrame_ = true;
  wake();
}

void WebGame::gamepadButton(int index) {
  // The standard layout's buttons, mapped as SDL's game controllers are on the desktop
  // (engine/sdl/sdl_keys.h): the d-pad is the arrows, A is Enter, B and Start are the back key,
  // the left shoulder, Y and the right shoulder pick up pieces 1, 2 and 3.
  using engine::KeyCode;
  switch (index) {
    case kPadA: key(KeyCode::KEY_ENTER); break;
    case kPadB:
    case kPadStart: back(); break;
    case kPadY: key(KeyCode::KEY_2); break;
    case kPadLeftShoulder: key(KeyCode::KEY_1); break;
    case kPadRightShoulder: key(KeyCode::KEY_3); break;
    case kPadUp: key(KeyCode::KEY_UP_ARROW); break;
    case kPadDown: key(KeyCode::KEY_DOWN_ARROW); break;
    case kPadLeft: key(KeyCode::KEY_LEFT_ARROW); break;
    case kPadRight: key(KeyCode::KEY_RIGHT_ARROW); break;
    default: break;
  }
}

void WebGame::handleEvents() {
  using K = engine::WindowEvent::Kind;
  using P = engine::Director::TouchPhase;
  for (const engine::WindowEvent& e : backend_->pollEvents()) {
    inputSinceFrame_ = inputSinceFrame_ || e.kind != K::Redraw;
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
      case K::Key: key(e.key); break;
      case K::Redraw: redraw_ = true; break;
      case K::GraphicsReset:  // the textures are back, transparent: filled before the next draw
        game_->context().restoreTextures();
        redraw_ = true;
        break;
      // The page's visibility drives these (see onVisibilityChange); a page cannot be closed from
      // inside, and closing a tab hides it first.
      case K::Minimized:
      case K::Restored:
      case K::Closed: break;
    }
  }
}

bool WebGame::frame(double now) {
  handleEvents();
  if (inBackground_) {
    looping_ = false;
    ninefold_page_looping(0);
    return false;
  }
  if (resizeSettlesAt_ > 0 && now >= resizeSettlesAt_) resizeSettlesAt_ = relayout() ? 0 : now;
  engine::Director& d = game_->context().director();
  const float step = static_cast<float>(d.getAnimationInterval());
  // Fixed steps of game time as on the desktop, whatever the display's refresh rate, counted on
  // the frame's own timestamp, so a 60 Hz display takes exactly one step a frame.
  const long steps = takeDueSteps(now);
  const bool input = std::exchange(inputSinceFrame_, false);
  // Frames that would change nothing on screen (waiting in a delay is not work) only move the
  // clock, and the canvas keeps the last frame.
  const long quietNeeded = std::max(steps, 1L);
  if (!input && !redraw_ && d.quietFrames(quietNeeded) >= quietNeeded) {
    d.skipQuietFrames(steps, step);
    // A frame with nothing to do after the first screen is up opens the audio device (its
    // context starts suspended until the player's first gesture), so that no drop waits for it.
    if (routed_ && !audioOpened_) {
      openAudio();
      return true;
    }
    // A frame with nothing to do decodes one image ahead of its use, so that no screen waits
    // for it later.
    if (game_->context().textures().decodeOneAhead()) {
      game_->context().textures().pollAsyncLoads();
      return true;
    }
    // And reads the praise's skeleton once its page has come: parsing it in the frame of the
    // first praise's drop made that frame the longest of the clear.
    if (std::exchange(praiseSkeletonDue_, false)) {
      clear_effects::readPraiseSkeletonAhead();
      return true;
    }
    if (resizeSettlesAt_ > 0) return true;  // a resize still to settle keeps the loop going
    tellScreenReader(true, now);            // what the last frames changed, before the loop stops
    // The loop stops until something wakes it: input, a resize, a shown page, or the next
    // delay or timer that ends.
    const double wait = d.secondsUntilNextChange();
    if (wait <= 2 * step) return true;
    looping_ = false;
    ninefold_page_looping(0);
    if (std::isfinite(wait)) wakeTimer_ = emscripten_set_timeout(onWakeTimer, (wait - step) * 1000, this);
    return false;
  }
  if (steps == 0 && !input && !redraw_) return true;  // a display faster than the steps
  // A frame in which a finger moved is drawn even between steps: its input runs at once.
  const bool loading = game_->context().textures().hasPendingLoads();
  const double workStart = emscripten_get_now() / 1000.0;
  if (steps == 0) d.tick(0);
  for (long i = 0; i < steps; ++i) d.tick(step);
  // The time an image's decode took in this frame is not game time: the next frame does not
  // catch it up (the splash's wait after the atlas is then waited in frames the player sees).
  if (loading) clockStart_ += emscripten_get_now() / 1000.0 - workStart;
  if (d.isEndRequested()) leave();
  reportScreen();
  tellScreenReader(input, now);
  if (graphics_->lost()) return true;  // drawn when the context is back (GraphicsReset)
  queue_.clear();
  d.render(queue_);
  const unsigned long textures = backend_->textureChanges();
  if (!redraw_ && textures == shownTextures_ && queue_.drawsTheSameAs(shown_)) return true;
  stats_ = backend_->renderFrame(queue_);
  backend_->present();
  std::swap(shown_, queue_);
  shownTextures_ = textures;
  redraw_ = false;
  if (!routed_ && d.getRunningScene() != firstScene_) {
    routed_ = true;
    praisePage_.start(clear_effects::praisePageFiles());
  }
  ninefold_page_frame_drawn(routed_);
  return true;
}

void WebGame::background() {
  if (inBackground_) return;
  inBackground_ = true;
  game_->app().applicationDidEnterBackground();
  game_->context().director().applyPendingChanges();
}

void WebGame::takenOver() {
  background();
  takenOver_ = true;
}

void WebGame::foreground() {
  // A page without graphics stays saved, and one taken over by another tab stays stopped.
  if (!inBackground_ || graphics_->gaveUp() || takenOver_) return;
  inBackground_ = false;
  game_->app().applicationWillEnterForeground();
  game_->context().director().applyPendingChanges();
  // Time spent hidden is not game time.
  clockStart_ = emscripten_get_now() / 1000.0;
  stepsTaken_ = 0;
  redraw_ = true;
  // The window may have been turned or resized while the page was hidden.
  windowResized();
  praisePage_.retry();  // the network may be back
}

// These run in the browser's events, not in a frame: a hidden page gets no more frames, and the
// save must be written (and its IndexedDB transaction started) before the page may be discarded.
EM_BOOL onVisibilityChange(int, const EmscriptenVisibilityChangeEvent* event, void*) {
  if (!gGame) return EM_FALSE;
  if (event->hidden)
    gGame->background();
  else
    gGame->foreground();
  return EM_FALSE;
}

EM_BOOL onResize(int, const EmscriptenUiEvent*, void*) {
  if (gGame) gGame->windowResized();
  return EM_FALSE;
}

EM_BOOL onOrientationChange(int, const EmscriptenOrientationChangeEvent*, void*) {
  if (gGame) gGame->windowResized();
  return EM_FALSE;
}

// Waits, a frame at a time, for the stored files; then the game's own frame loop takes over.
void waitForStorage() {
  const auto storage = static_cast<Storage>(ninefold_storage_state());
  if (storage == Storage::Loading) return;
  emscripten_cancel_main_loop();
  auto game = std::make_unique<WebGame>();
  const bool started = game->start(storage == Storage::Ready);
  ninefold_storage_started();
  if (!started) return;
  gGame = game.release();  // lives as long as the page
  gGame->wake();
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibilityChange);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onResize);
  emscripten_set_orientationchange_callback(nullptr, EM_FALSE, onOrientationChange);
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

// The player's first gesture (a release, a click, a key), when it comes before a quiet frame
// opened the audio device: it opens in the gesture's own handler, never inside a frame.
EMSCRIPTEN_KEEPALIVE void ninefold_gesture() {
  if (gGame) gGame->openAudio();
}

// A site file asked for with ninefold_fetch_site_file came (1) or cannot be had (0).
EMSCRIPTEN_KEEPALIVE void ninefold_site_file_fetched(int came) {
  if (gGame) gGame->praisePageAnswered(came != 0);
}

// Another tab asked to play the game (ninefold_library.js): this one saves and stops.
EMSCRIPTEN_KEEPALIVE void ninefold_taken_over() {
  if (gGame) gGame->takenOver();
}

// The settings about to be stored, merged with the stored ones so that the stored best never
// falls; the page reads the stored file and puts the answer in the same IndexedDB transaction.
// The answer lives until the next call.
EMSCRIPTEN_KEEPALIVE const char* ninefold_merge_settings(const char* stored, int storedSize, const char* incoming,
                                                         int incomingSize, int* mergedSize) {
  static std::string merged;
  merged = mergeStoredSettings({stored, static_cast<std::size_t>(storedSize)},
                               {incoming, static_cast<std::size_t>(incomingSize)}, engine::appConfig().scoreKey);
  *mergedSize = static_cast<int>(merged.size());
  return merged.data();
}

// A backup of the settings and the saved game (savedSize -1: none), as the page read them from
// IndexedDB (app/backup_file.h). The text lives until the next call.
EMSCRIPTEN_KEEPALIVE const char* ninefold_backup_write(const char* settings, int settingsSize, const char* saved,
                                                       int savedSize) {
  static std::string text;
  BackupFiles files{{settings, static_cast<std::size_t>(settingsSize)}, std::nullopt};
  if (savedSize >= 0) files.savedGame = std::string(saved, static_cast<std::size_t>(savedSize));
  text = writeBackup(files);
  return text.c_str();
}

// A backup file read and checked as the game checks its files at start: {"ok": true,
// "settings": BASE64, "saved_game": BASE64 or null}, or {"ok": false, "why": one line}. The
// answer lives until the next call.
EMSCRIPTEN_KEEPALIVE const char* ninefold_backup_read(const char* text, int size) {
  static std::string answer;
  const BackupRead read = readBackup({text, static_cast<std::size_t>(size)});
  nlohmann::json out = {{"ok", read.files.has_value()}};
  if (read.files) {
    out["settings"] = core::base64Encode(read.files->settings);
    out["saved_game"] = read.files->savedGame ? nlohmann::json(core::base64Encode(*read.files->savedGame)) : nullptr;
  } else {
    out["why"] = read.why;
  }
  answer = out.dump();
  return answer.c_str();
}

// A gamepad button went down (its index in the standard layout), read by the page.
EMSCRIPTEN_KEEPALIVE void ninefold_gamepad_button(int index) {
  if (gGame) gGame->gamepadButton(index);
}

// Input reached the page (the page calls this only while the frame loop is stopped).
EMSCRIPTEN_KEEPALIVE void ninefold_wake() {
  if (gGame) gGame->wake();
}

// The page is being left or put away (pagehide): the background path, as a hidden page takes;
// pageshow of a page the browser kept brings it back.
EMSCRIPTEN_KEEPALIVE void ninefold_page_hidden(int hidden) {
  if (!gGame) return;
  if (hidden)
    gGame->background();
  else
    gGame->foreground();
}

}  // extern "C"

int main() {
  ninefold_storage_mount(kDataDir);
  // The frame callback waits for the stored files, then starts the game.
  emscripten_set_main_loop(waitForStorage, 0, 1);
  return 0;
}
