// ninefold in the browser. The page's frame callback (requestAnimationFrame) steps the same
// director the desktop host runs, in fixed steps of game time counted on the frame's timestamp,
// and draws every frame that changed something; while nothing would change it stops, and input,
// a resize or a shown page start it again; the data dir lives in IndexedDB and is loaded before the game reads a
// setting, and every move is stored as it is made; a hidden or closed page takes the background
// path; a resized or turned window is laid out again once it has settled.
#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/app_config.h"
#include "app/backup_file.h"
#include "app/daily_game.h"
#include "app/frame_loop.h"
#include "app/game_application.h"
#include "app/game_code_store.h"
#include "app/game_start.h"
#include "app/setting.h"
#include "app/settings_merge.h"
#include "app/state_reporter.h"
#include "core/base64.h"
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
#include "host/input_recorder.h"
#include "host/screen_reader_text.h"
#include "host/script_header.h"
#include "host/start_files.h"
#include "host/state_dump.h"
#include "host/web/graphics_restore.h"
#include "host/web/late_assets.h"
#include "host/web/praise_page_fetch.h"
#include "host/web/slice_budget.h"
#include "host/web/web_input.h"
#include "host/web/web_page.h"
#include "scenes/clear_effects.h"
#include "scenes/main_game.h"
#include "scenes/navigation.h"
#include "services/java_call_bridge.h"

namespace {

constexpr const char* kDataDir = "/data/";
// A shared game's replay keeps what the game writes in memory only, apart from the player's data.
constexpr const char* kReplayDataDir = "/replay/";
constexpr const char* kAssetsDir = "/assets/";  // where the preloaded package lands
// In the pack: the assets it leaves out, fetched after it (LateAssets).
constexpr const char* kLateAssetList = "late_assets.txt";
constexpr const char* kCanvas = "#canvas";
constexpr int kMouseTouchId = 0;
constexpr const char* kTutorialScreen = "TutorialScene";
// Between inputs the screen reader's text is read this often while frames run, so that what
// changes on its own (a new best, the game-over screen coming up) is told soon after.
constexpr double kScreenReaderPeriod = 0.1;
// Buttons of the Gamepad API's standard layout, by index.
constexpr int kPadA = 0, kPadB = 1, kPadY = 3, kPadLeftShoulder = 4, kPadRightShoulder = 5, kPadStart = 9, kPadUp = 12,
              kPadDown = 13, kPadLeft = 14, kPadRight = 15;
// An image is decoded a slice a frame (the page has no threads), so that no frame after the
// first holds the page's main thread for long: the browser keeps answering the player, and the
// image comes a frame or a few later. Each frame's slice is what the frame left of its budget
// (slice_budget.h); this one is the slices' length where none is given.
constexpr double kDecodeSliceSeconds = 0.006;
// The session's recording is kept in memory up to this size (a script reader takes no more).
constexpr std::size_t kMaxRecordingBytes = 64u << 20;

enum class Storage { Loading = 0, Ready = 1, Unavailable = 2 };

// The one game of the page: what the desktop's Run holds, driven by browser callbacks.
class WebGame {
 public:
  // Sets up the backend, the context and the application; false (with the page told) when the
  // page cannot draw.
  bool start(bool lastingStorage);
  // One browser frame at `now` seconds (the frame's timestamp), with the decode's slice that its
  // budget leaves; false when the loop stops because nothing would change.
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
  // Shows or hides the page's bar that asks to turn a device on its side upright, for the
  // window as it is now.
  void showTurnHint() const;
  // The system's ask for more contrast changed; the screen on show is drawn again in its look
  // as soon as nothing under way stands in the way.
  void contrastChanged(bool more) {
    loop_->contrastChanged(more);
    wake();
  }
  // Opens the audio device and decodes the effects preloaded so far, once.
  void openAudio();
  // The praise page's file asked for came, or cannot be had.
  void praisePageAnswered(bool came) { praisePage_.answered(came); }
  // The page's ?game= replays this game instead of routing the player; set before start().
  void replay(core::GameRecord record) { replay_ = std::move(record); }
  // A late asset asked for came, or cannot be had.
  void lateAssetAnswered(bool came) { lateAssets_.answered(came); }
  // The clock is brought up to now first: time passes while the loop is stopped, as if the
  // idle frames had run.
  std::string state() {
    catchUpIdleClock(emscripten_get_now() / 1000.0);
    return buildStateDump(loop_->stats()).dump(2) + "\n";
  }
  // The session so far as a script (the recording's header, its inputs, and the wait up to
  // now), and, with `withState`, the state dump it replays to, both at the same game time.
  std::string recording(bool withState) {
    catchUpIdleClock(emscripten_get_now() / 1000.0);
    recorder_->waitUntil(game_->context().director().getTotalTime());
    if (!withState) return recorder_->text();
    return nlohmann::json{{"script", recorder_->text()}, {"state", buildStateDump(loop_->stats())}}.dump() + "\n";
  }

 private:
  // An input waiting for its step: each step takes one, as a script's line does, so that the
  // session's recording replays frame for frame on any host.
  struct PendingInput {
    bool isKey = false;
    engine::Director::TouchPhase phase{};
    int id = 0;
    engine::Vec2 location;  // design units
    engine::KeyCode key = engine::KeyCode::KEY_NONE;
  };
  void handleEvents();
  // The frame's work, before the slice of a decode that ends it.
  bool frameWork(double now);
  // The slice of a decode the frame has time left for.
  double sliceLeft() const;
  // Starts fetching the assets the first pack leaves out, the routed screen's first.
  void startLateAssets();
  void touch(engine::Director::TouchPhase phase, int id, engine::Vec2 framePixel);
  // Hands the director the next waiting input (a run of one finger's moves as its last), and
  // records it.
  void dispatchOneInput();
  // The frame for the window as it is now.
  engine::Size frameForWindow() const;
  // The program asked to end (the menu's second back): the page is left the way a web page is,
  // and a fresh menu stands in case the browser keeps it.
  void leave();
  // Today's game: once its game is over, the page shows the score and a link to share the game;
  // a new game takes the line away.
  void reportDailyResult();
  // Tells the page which screen is on show and in which theme, when that changed.
  void reportScreen();
  // Gives the page what a screen reader says of the screen, when something changed: read on
  // every frame with input (`now` forces it), and otherwise every kScreenReaderPeriod.
  void tellScreenReader(bool now, double time);
  // The screen name of the running scene's screen; empty for none.
  std::string screenOnShow() const;
  // While the loop is stopped, the due steps pass on the clock alone.
  void catchUpIdleClock(double now);

  std::unique_ptr<engine::SdlBackend> backend_;
  std::unique_ptr<Game> game_;
  std::unique_ptr<FrameLoop> loop_;
  std::unique_ptr<GraphicsRestore> graphics_;  // a lost WebGL context brought back
  double frameStarted_ = 0;                    // the browser frame's start on the page's clock, in seconds
  bool presented_ = false;                     // the browser frame drew something new
  // Fetched once the routed screen is up, and preloaded when it has come.
  PraisePageFetch praisePage_{
      [](const std::string& name, const std::string& path) { ninefold_fetch_site_file(name.c_str(), path.c_str()); },
      [this] {
        clear_effects::preloadPraisePage();
        praiseSkeletonDue_ = true;
        wake();  // both done in frames with nothing else to do
      }};
  bool praiseSkeletonDue_ = false;  // the praise's skeleton is to be read ahead
  std::deque<PendingInput> pending_;
  std::unique_ptr<InputRecorder> recorder_;  // the session, from the start
  // The screens' images and the sounds, fetched after the first data pack.
  LateAssets lateAssets_{
      [](const std::string& name, const std::string& path) { ninefold_fetch_late_asset(name.c_str(), path.c_str()); },
      [this](const std::string& path, bool coming) {
        engine::Files& files = game_->context().files();
        if (coming)
          files.markComing(path);
        else
          files.markArrived(path);
        wake();  // a screen waiting for it may go on
      }};
  bool looping_ = false;
  bool audioOpened_ = false;
  int wakeTimer_ = 0;  // the timeout that starts the loop for the next delay or timer that ends
  bool inputSinceFrame_ = false;
  bool mouseDown_ = false;
  bool inBackground_ = false;
  bool takenOver_ = false;
  const engine::Scene* firstScene_ = nullptr;
  bool routed_ = false;  // the first scene has given way to the one it routed to
  bool handheld_ = false;
  std::optional<core::GameRecord> replay_;
  bool daily_ = false;
  const MainGame* dailyReported_ = nullptr;  // the game whose result the page shows
  std::string reportedScreen_;
  int reportedTheme_ = -1;
  ScreenReaderText screenReader_;
  ScreenReaderView toldView_;
  double screenReaderReadAt_ = -1;
};

// The game once started: the page's calls (the state dump, input, storage answers) reach it only
// then, so none of them finds a game still without its context and loop.
WebGame* gGame = nullptr;
std::string gState;
// ?game=CODE: the shared game to replay, kept until the first frame starts it.
std::optional<core::GameRecord> gReplayRecord;
// Calls to the leaderboard and analytics are left out of a replayed game and today's game: a
// replay is no one's score, and the day's best is the day's alone.
bool gPrivateScores = false;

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
  const std::string& package = appConfig().javaPackage;
  if (gPrivateScores && call.className != package + "/AppActivity") return;
  if (call.className == package + "/AppActivity" && call.method == "openStore") {
    const std::string& url = appConfig().storeUrl;
    if (!url.empty()) ninefold_open_page(url.c_str());
  } else if (call.className == package + "/AnalyticsManager" && call.method == "logEvent" && !call.args.empty()) {
    ninefold_analytics_event(call.args[0].c_str());
  } else if (call.className == package + "/CoreWrapper") {
    ninefold_leaderboard_call(call.method.c_str(), call.args.empty() ? "" : call.args[0].c_str(),
                              call.args.size() > 1 ? call.args[1].c_str() : "");
  }
}

engine::Size WebGame::frameForWindow() const { return host::browserFrameSize(canvasPixels(), handheld_); }

void WebGame::showTurnHint() const { ninefold_page_turn_hint(host::turnHintWidthShare(canvasPixels(), handheld_)); }

bool WebGame::start(bool lastingStorage) {
  handheld_ = ninefold_page_handheld() != 0;
  GameDef def = defaultGameDef();
  def.assetsRoot = kAssetsDir;
  // No data dir lock (engine::DataDirLock) here: the data dir is this page's in-memory copy of
  // the site's IndexedDB, and the page loads it only once it holds the browser's lock on the
  // game's data (ninefold_library.js), which one tab of the site holds at a time.
  def.dataDir = kDataDir;
  def.frameSize = frameForWindow();
  daily_ = !replay_ && ninefold_page_daily() != 0;
  // ?seed=N in the page's address, for tests and bug reports, as --seed on the desktop.
  if (const double pageSeed = ninefold_page_seed(); pageSeed >= 0) def.seed = static_cast<unsigned>(pageSeed);
  // Without one, the time and the device seed the game as always; the values are taken here so
  // that the session's recording can name them.
  if (!def.seed) {
    def.clockSeed = static_cast<unsigned>(std::time(nullptr));
    def.randomSeed = std::random_device{}();
  }
  // What the session starts from, before the game opens the data dir (which may write there).
  ScriptHeader header;
  header.seed = def.seed;
  header.clockSeed = def.clockSeed;
  header.randomSeed = def.randomSeed;
  header.frameWidth = static_cast<int>(def.frameSize.width);
  header.frameHeight = static_cast<int>(def.frameSize.height);
  std::vector<std::string> left;
  header.startFiles = readStartFiles(kDataDir, &left);
  header.startFilesGiven = true;
  std::string headerText =
      "# ninefold in a browser: this page's session from its load, with the seed, frame and data dir it\n"
      "# started from. Replay it: ninefold --headless --data-dir EMPTY_DIR --script FILE\n";
  for (const std::string& name : left)
    headerText += "# not kept (too large, or a name a line cannot hold): " + name + "\n";
  def.features.saveEveryMove = true;
  def.features.leaderboardWired = ninefold_page_leaderboard_wired() != 0;
  def.features.storePageByAddress = true;
  def.features.moreContrast = ninefold_page_more_contrast() != 0;
  def.textureWorkerThread = false;  // no threads without SharedArrayBuffer
  // Opening may have kept an unreadable settings file aside; from here on each replaced file is
  // persisted (the files replaced in one browser task together, in one transaction).
  def.storeOpened = [] { ninefold_storage_persist_all(); };
  def.fileWriteObserver = [](const std::string& path) { ninefold_storage_persist(path.c_str()); };
  if (replay_) {
    // Nothing of the player's is read or written, nothing reaches IndexedDB or a leaderboard.
    def.dataDir = kReplayDataDir;
    def.seed = replay_->seed;
    def.clockSeed.reset();
    def.randomSeed.reset();
    def.storeOpened = nullptr;
    def.fileWriteObserver = nullptr;
    def.features.leaderboardWired = false;
    def.features.replayGame = replay_;
    def.features.replayEnded = [](const std::string& line) { ninefold_page_game_line(line.c_str(), "play", ""); };
    gPrivateScores = true;
  } else if (daily_) {
    const unsigned day = dailySeed(std::time(nullptr));
    std::string why;
    const std::string folder = prepareDailyDir(kDataDir, day, &why);
    if (folder.empty()) {
      std::fprintf(stderr, "ninefold: today's game cannot be kept: %s\n", why.c_str());
      ninefold_page_notice("storage");
    } else {
      def.dataDir = folder;
    }
    def.seed = day;
    def.clockSeed.reset();
    def.randomSeed.reset();
    def.features.dailyGame = true;
    def.features.leaderboardWired = false;
    gPrivateScores = true;
  }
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
  header.seed = def.seed;
  header.clockSeed = def.clockSeed;
  header.randomSeed = def.randomSeed;
  header.daily = daily_;
  if (replay_) header.startFiles.clear();  // its data dir starts empty
  game_ = startGame(*backend_, def);
  // The page's frames come at the display's pace; a resized or turned window is laid out again
  // once it has settled.
  FrameLoop::Options loop;
  loop.pacing = FrameLoop::Pacing::DisplayFrames;
  loop.frameForWindow = [this] { return frameForWindow(); };
  loop.clock = [] { return emscripten_get_now() / 1000.0; };
  // The page's input goes to the game one a step, as a script's lines do, so that the session's
  // recording replays step for step on any host.
  loop.waitingInputs = [this] { return pending_.size(); };
  loop.beforeStep = [this] { dispatchOneInput(); };
  loop_ = std::make_unique<FrameLoop>(*game_, std::move(loop));
  engine::Context& c = game_->context();
  c.haptics().setDevice(
      [](const std::vector<int>& pattern) { ninefold_vibrate(pattern.data(), static_cast<int>(pattern.size())); });
  ninefold_watch_gamepads();
  c.textures().setDecodeSlice(kDecodeSliceSeconds);
  recorder_ =
      std::make_unique<InputRecorder>(c.director().getAnimationInterval(), headerText + formatScriptHeader(header));
  recorder_->openInMemory(kMaxRecordingBytes);
  firstScene_ = c.director().getRunningScene();
  startLateAssets();
  // The first frame shows the splash at once, before any image is decoded.
  loop_->presentIfChanged();
  ninefold_page_frame_drawn(0);

  if (!lastingStorage) ninefold_page_notice("storage");
  loop_->restartClock(emscripten_get_now() / 1000.0);
  GraphicsRestore::Hooks hooks;
  hooks.leave = [this] { background(); };
  hooks.resume = [this] {
    if (!pageHidden()) foreground();
  };
  hooks.restored = [this] {
    loop_->redraw();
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
  loop_->windowResized(emscripten_get_now() / 1000.0);
  showTurnHint();
  // A script has no line for it: the recording says where its replay stops matching.
  const engine::Size frame = frameForWindow();
  recorder_->waitUntil(game_->context().director().getTotalTime());
  recorder_->comment("the window asked for a " + std::to_string(static_cast<int>(frame.width)) + "x" +
                     std::to_string(static_cast<int>(frame.height)) + " frame here; a replay keeps the first one");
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

void WebGame::catchUpIdleClock(double now) {
  if (looping_ || inBackground_) return;
  loop_->passIdleTime(now);
}

void WebGame::leave() {
  engine::Director& d = game_->context().director();
  d.cancelEnd();
  navigation::showMenu(engine::FadeTransition{0, engine::Color3B::BLACK});
  d.applyPendingChanges();
  loop_->redraw();
  ninefold_page_leave();
}

std::string WebGame::screenOnShow() const {
  const engine::Scene* scene = game_->context().director().getRunningScene();
  if (scene)
    for (const engine::Node* child : scene->getChildren())
      if (const auto* screen = dynamic_cast<const StateReporter*>(child)) return screen->screenName();
  return {};
}

void WebGame::reportDailyResult() {
  const engine::Scene* scene = game_->context().director().getRunningScene();
  const auto* game = scene ? dynamic_cast<const MainGame*>(scene->getChildByTag(MainGame::kTag)) : nullptr;
  const bool over = game && game->getGameState() == 1;
  if (over && game != dailyReported_) {
    dailyReported_ = game;
    const std::string text = "Today\u2019s game: " + std::to_string(game->model().score()) + " points";
    ninefold_page_game_line(text.c_str(), "share", gameCodeOf(game->model()).c_str());
  } else if (!over && dailyReported_ && game != dailyReported_) {
    dailyReported_ = nullptr;
    ninefold_page_game_line("", "", "");
  }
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
  PendingInput input;
  input.phase = phase;
  input.id = id;
  input.location = game_->context().director().frameToDesign(framePixel);
  pending_.push_back(input);
}

void WebGame::dispatchOneInput() {
  using P = engine::Director::TouchPhase;
  if (pending_.empty()) return;
  PendingInput input = pending_.front();
  pending_.pop_front();
  engine::Director& d = game_->context().director();
  const double now = d.getTotalTime();
  if (input.isKey) {
    d.queueKeyPressed(input.key);
    d.queueKeyReleased(input.key);
    recorder_->key(input.key, now);
    return;
  }
  // A finger's later moves before anything else it does stand for this one: the game adds up
  // their deltas the same, and the steps do not fall behind a fast pointer.
  if (input.phase == P::Moved) {
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (it->isKey || it->id != input.id) break;
      if (it->phase != P::Moved) break;
      input = *it;
      it = pending_.erase(it);
    }
  }
  d.queueTouch(input.phase, input.id, input.location);
  recorder_->touch(input.phase, input.id, input.location, now);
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
  key(engine::KeyCode::KEY_BACK);
}

void WebGame::key(engine::KeyCode code) {
  PendingInput input;
  input.isKey = true;
  input.key = code;
  pending_.push_back(input);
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
    if (loop_->windowEvent(e)) continue;  // a redraw, or the textures filled again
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
      case K::Redraw:
      case K::GraphicsReset: break;
      // The page's visibility drives these (see onVisibilityChange); a page cannot be closed from
      // inside, and closing a tab hides it first.
      case K::Minimized:
      case K::Restored:
      case K::Closed: break;
    }
  }
}

bool WebGame::frame(double now) {
  frameStarted_ = emscripten_get_now() / 1000.0;
  presented_ = false;
  const bool going = frameWork(now);
  // What the frame left goes on the decode a screen waits for (the atlas), handed over in the
  // next frame's step. Before the routed screen, a frame that drew something new leaves it to
  // the next, which draws nothing: the browser's own work on a drawn frame, which the page
  // cannot time, and a decode's start (its picture's memory made, most of a slice) together
  // made that frame a long task.
  if (going && !inBackground_ && (routed_ || !presented_)) game_->context().textures().decodeAwaitedSlice(sliceLeft());
  return going;
}

double WebGame::sliceLeft() const {
  // The splash waiting for the atlas, in a frame that drew nothing new.
  const bool still = !routed_ && !presented_ && !game_->context().director().isInTransition();
  return slice_budget::sliceSeconds(still, emscripten_get_now() / 1000.0 - frameStarted_);
}

bool WebGame::frameWork(double now) {
  handleEvents();
  if (inBackground_) {
    looping_ = false;
    ninefold_page_looping(0);
    return false;
  }
  engine::Director& d = game_->context().director();
  const bool input = std::exchange(inputSinceFrame_, false);
  const FrameLoop::Frame f = loop_->runFrame(now, input);
  if (f.quiet) {
    // A frame with nothing to do after the first screen is up opens the audio device (its
    // context starts suspended until the player's first gesture), so that no drop waits for it:
    // the device in one frame, then an effect's decode a frame.
    if (routed_ && !audioOpened_) {
      if (game_->context().audio().openDeviceStep()) return true;
      audioOpened_ = true;
    }
    // A frame with nothing to do decodes an image ahead of its use, a slice a frame, so that no
    // screen waits for it later.
    if (game_->context().textures().decodeOneAhead(sliceLeft())) {
      game_->context().textures().pollAsyncLoads();
      return true;
    }
    // And reads the praise's skeleton once its page has come: parsing it in the frame of the
    // first praise's drop made that frame the longest of the clear.
    if (std::exchange(praiseSkeletonDue_, false)) {
      clear_effects::readPraiseSkeletonAhead();
      return true;
    }
    tellScreenReader(true, now);  // what the last frames changed, before the loop stops
    // The loop stops until something wakes it: input, a resize, a shown page, or the next
    // delay or timer that ends.
    const std::optional<double> stopFor = loop_->secondsToStop();
    if (!stopFor) return true;
    looping_ = false;
    ninefold_page_looping(0);
    if (std::isfinite(*stopFor)) wakeTimer_ = emscripten_set_timeout(onWakeTimer, *stopFor * 1000, this);
    return false;
  }
  if (!f.ran) return true;  // a display faster than the steps
  if (d.isEndRequested()) leave();
  reportScreen();
  if (daily_) reportDailyResult();
  tellScreenReader(input, now);
  if (graphics_->lost()) return true;  // drawn when the context is back (GraphicsReset)
  if (!loop_->presentIfChanged()) return true;
  presented_ = true;
  if (!routed_ && d.getRunningScene() != firstScene_) {
    routed_ = true;
    praisePage_.start(clear_effects::praisePageFiles());
  }
  // How far the route from the splash has come, for the page's frame figures: 0 the splash, 1
  // the fade to the routed screen, 2 the routed screen showing through it, 3 the fade over.
  const int stage = !routed_ ? 0 : d.isInTransition() ? (d.showsRunningScene() ? 2 : 1) : 3;
  ninefold_page_frame_drawn(stage);
  return true;
}

void WebGame::startLateAssets() {
  // The pack lists what it leaves out, one path under the assets folder a line.
  const std::optional<std::string> listed = engine::readWholeFile(std::string(kAssetsDir) + kLateAssetList);
  if (!listed) return;
  std::vector<std::string> paths;
  size_t at = 0;
  while (at < listed->size()) {
    size_t end = listed->find('\n', at);
    if (end == std::string::npos) end = listed->size();
    if (end > at) paths.push_back(kAssetsDir + listed->substr(at, end - at));
    at = end + 1;
  }
  lateAssets_.start(std::move(paths), navigation::filesOf(navigation::routedScreen()));
}

void WebGame::background() {
  if (inBackground_) return;
  inBackground_ = true;
  // What was waiting for a step goes with the foreground, as a minimised window takes none.
  pending_.clear();
  recorder_->background(game_->context().director().getTotalTime());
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
  recorder_->foreground(game_->context().director().getTotalTime());
  game_->app().applicationWillEnterForeground();
  game_->context().director().applyPendingChanges();
  // Time spent hidden is not game time.
  loop_->restartClock(emscripten_get_now() / 1000.0);
  loop_->redraw();
  // The window may have been turned or resized while the page was hidden.
  windowResized();
  praisePage_.retry();  // the network may be back
  lateAssets_.retry();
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

// A game that has started: from here on the page's calls reach it, and it follows the page's
// visibility, size and turns.
void takeStartedGame(std::unique_ptr<WebGame> game) {
  gGame = game.release();  // lives as long as the page
  gGame->wake();
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibilityChange);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onResize);
  emscripten_set_orientationchange_callback(nullptr, EM_FALSE, onOrientationChange);
  ninefold_page_started();
  gGame->showTurnHint();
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
  takeStartedGame(std::move(game));
}

}  // namespace

extern "C" {

// The state dump as JSON text, the same as the desktop's --dump-state writes (Module.ninefoldState).
EMSCRIPTEN_KEEPALIVE const char* ninefold_state() {
  gState = gGame ? gGame->state() : std::string("{\"loading\": true}\n");
  return gState.c_str();
}

// The session's recording (Module.ninefoldRecording, and the F8 key's download); with
// `withState`, a JSON object with the script and the state dump it replays to.
EMSCRIPTEN_KEEPALIVE const char* ninefold_recording(int withState) {
  static std::string text;
  text = gGame ? gGame->recording(withState != 0) : std::string();
  return text.c_str();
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

// A late asset asked for with ninefold_fetch_late_asset came (1) or cannot be had (0).
EMSCRIPTEN_KEEPALIVE void ninefold_late_asset_fetched(int came) {
  if (gGame) gGame->lateAssetAnswered(came != 0);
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
                               {incoming, static_cast<std::size_t>(incomingSize)}, appConfig().scoreKey);
  *mergedSize = static_cast<int>(merged.size());
  return merged.data();
}

// The system's ask for more contrast changed (prefers-contrast: more matches, or no longer does).
EMSCRIPTEN_KEEPALIVE void ninefold_contrast_changed(int more) {
  if (gGame) gGame->contrastChanged(more != 0);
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

// The storage a replayed game needs: none; the frame callback starts it at once.
void startReplay() {
  emscripten_cancel_main_loop();
  auto game = std::make_unique<WebGame>();
  game->replay(std::move(*gReplayRecord));
  gReplayRecord.reset();
  // Nothing is kept by design: no notice says that progress is not kept.
  const bool started = game->start(true);
  if (!started) return;
  takeStartedGame(std::move(game));
}

int main() {
  // ?game=CODE: the shared game is replayed; the player's stored data is not even loaded.
  if (char* code = ninefold_page_game_code()) {
    std::string why;
    std::optional<core::GameRecord> record = core::decodeGameCode(code, &why);
    std::free(code);
    if (!record) {
      ninefold_page_game_line(("This game link is not valid (" + why + "): there is no game to replay.").c_str(),
                              "play", "");
      return 0;
    }
    ::mkdir(kReplayDataDir, 0755);
    gReplayRecord = std::move(record);
    emscripten_set_main_loop(startReplay, 0, 1);
    return 0;
  }
  ninefold_storage_mount(kDataDir);
  // The frame callback waits for the stored files, then starts the game.
  emscripten_set_main_loop(waitForStorage, 0, 1);
  return 0;
}
