// The game screen under load.
//
// BM_ClearFrame: a 1080 x 1920 game frozen in the middle of a five-unit clear with the "wow"
// praise playing; one iteration is the whole frame: its update (dt = 0, so the frozen moment
// repeats), the building of its batches and their software render into the frame's pixels.
// Reports the draw calls and triangles of that frame.
// BM_ClearFrameBatches: the same frame without the render (update and batch building only).
// BM_LongSession: the resident memory and the run's record over 10,000 placements (below).
// BM_Releases: whole games played through the scene with no frames drawn, as a player would:
// the finger goes down on a tray piece, drags it over seven frames (the pick-up takes six),
// and lets go where core/ says the piece fits; a new game starts when one ends. One iteration
// is one release; every release places a piece. Reports placements per CPU second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/core_utility.h"
#include "app/deal.h"
#include "app/frame_loop.h"
#include "app/score.h"
#include "app/screen_resolution.h"
#include "app/session.h"
#include "app/setting.h"
#include "core/geometry.h"
#include "core/saved_game.h"
#include "engine/context.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/glyph_atlas.h"
#include "engine/log.h"
#include "engine/render_queue.h"
#include "engine/sdl/sdl_backend.h"
#include "engine/sprite_frame_cache.h"
#include "engine/store.h"
#include "engine/texture_cache.h"
#include "five_unit_board.h"
#include "greedy_player.h"
#include "scenes/game_layout.h"
#include "scenes/game_save.h"
#include "scenes/main_game.h"
#include "scenes/splash_scene.h"

namespace {

namespace fs = std::filesystem;
constexpr float kFrame = 1.0f / 60;

// One engine context on the headless backend with the atlas loaded, as after the splash.
class GameWorld {
 public:
  explicit GameWorld(engine::Size frame) {
    engine::setLogEnabled(false);
    dir_ = fs::temp_directory_path() / ("ninefold-bench-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    engine::BackendOptions options;
    options.frameSize = frame;
    std::string error;
    backend_ = engine::SdlBackend::create(options, &error);
    session_ = std::make_unique<Session>();
    context_ = std::make_unique<engine::Context>();
    context_->files().setAssetsRoot(NINEFOLD_TEST_ASSETS);
    context_->files().setWritablePath(dir_.string() + "/");
    context_->store().open(context_->files().getWritablePath());
    context_->textures().setBackend(backend_.get());
    context_->setAudio(backend_->createAudio(true));
    context_->director().setView(std::make_unique<engine::View>("bench", frame));
    ScreenResolution::getInstance()->setupScreenResolution();
    CoreUtility::initCoreServices();
    // As the splash loads it: with spare rows for the glyphs.
    context_->glyphs().shareSpareRowsOf("atlas.png", SplashScene::kAtlasGlyphRows);
    if (engine::Texture* atlas = context_->textures().addImage("atlas.png"))
      context_->frames().addSpriteFramesWithFile("atlas.plist", atlas);
    context_->director().setAnimationInterval(kFrame);
    loop_ = std::make_unique<FrameLoop>(*context_, *backend_, FrameLoop::Options{});
  }
  ~GameWorld() {
    loop_.reset();
    context_->textures().setBackend(nullptr);
    context_.reset();
    session_.reset();
    fs::remove_all(dir_);
  }

  void show(std::unique_ptr<engine::Scene> scene) {
    engine::Director& d = context_->director();
    d.replaceScene(std::move(scene));
    d.applyPendingChanges();
  }
  MainGame* game() const {
    engine::Scene* scene = context_->director().getRunningScene();
    return scene ? dynamic_cast<MainGame*>(scene->getChildByTag(MainGame::kTag)) : nullptr;
  }
  void writeSave(const core::SavedGame& save) {
    engine::writeFileAtomically(game_save::savedGamePath(), core::encodeSavedGame(save));
  }
  void touch(engine::Director::TouchPhase phase, core::Point at) {
    context_->director().queueTouch(phase, 0, {at.x, at.y});
    loop_->step();
  }
  // One step of game time, as the game's frame loop takes it.
  void step() { loop_->step(); }
  engine::Size visible() const { return context_->director().getVisibleSize(); }
  engine::SdlBackend& backend() { return *backend_; }
  engine::Context& context() { return *context_; }

 private:
  fs::path dir_;
  std::unique_ptr<engine::SdlBackend> backend_;
  std::unique_ptr<Session> session_;
  std::unique_ptr<engine::Context> context_;
  std::unique_ptr<FrameLoop> loop_;
};

// The game of fiveUnitBoard() at 1080 x 1920, twelve frames into the clear of its five units.
void freezeMidClear(GameWorld& world, benchmark::State& state) {
  world.writeSave(bench::fiveUnitBoard());
  world.show(MainGame::createScene(true));
  const engine::Size size = world.visible();
  // Drag the square from its slot so that its lower-left cell lands on (3, 3).
  const core::Point from = core::trayHomePosition(0, size.width, size.height, CoreUtility::isTablet());
  const core::Point corner =
      core::cellPosition(core::boardOrigin(size.width, size.height, CoreUtility::isIphoneXRatio()), 3, 3);
  const core::Point to{corner.x + bench::kSquareAnchorX * core::kDropAnchorFactor, corner.y - core::kDragLift};
  using P = engine::Director::TouchPhase;
  world.touch(P::Began, from);
  for (int i = 1; i <= 8; ++i)
    world.touch(P::Moved, {from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8});
  world.touch(P::Ended, to);
  // The middle of the clear: cells shrinking and spinning, the word popping in.
  for (int i = 0; i < 12; ++i) world.step();
  if (!world.game() || world.game()->model().states()[3][0] != 0) state.SkipWithError("the clear did not happen");
}

void BM_ClearFrame(benchmark::State& state) {
  GameWorld world({1080, 1920});
  freezeMidClear(world, state);
  engine::RenderQueue queue;
  engine::Director& director = world.context().director();
  engine::RenderStats stats;
  for (auto _ : state) {
    director.tick(0);
    queue.clear();
    director.render(queue);
    stats = world.backend().renderFrame(queue);
  }
  state.counters["draw_calls"] = stats.drawCalls;
  state.counters["batches"] = static_cast<double>(queue.batches().size());
  state.counters["triangles"] = stats.triangles;
}
BENCHMARK(BM_ClearFrame)->Unit(benchmark::kMillisecond);

void BM_ClearFrameBatches(benchmark::State& state) {
  GameWorld world({1080, 1920});
  freezeMidClear(world, state);
  engine::RenderQueue queue;
  engine::Director& director = world.context().director();
  for (auto _ : state) {
    director.tick(0);
    queue.clear();
    director.render(queue);
    benchmark::DoNotOptimize(queue.vertices().data());
  }
  state.counters["batches"] = static_cast<double>(queue.batches().size());
}
BENCHMARK(BM_ClearFrameBatches)->Unit(benchmark::kMicrosecond);

// Whole games played by the greedy player through the scene, one release at a time.
class GreedySession {
 public:
  explicit GreedySession(GameWorld& world) : world_(world), size_(world.visible()) {
    dealStream().seed(1);
    world.context().random().seed(1);
    world.show(MainGame::createScene(false));
    waitForDeal();
  }
  // One release; an error (a new game with no piece that fits, a refused drop) when not empty.
  std::string release() {
    using P = engine::Director::TouchPhase;
    MainGame* game = world_.game();
    std::optional<bench::PlannedDrop> drop;
    if (game && game->getGameState() == 0) drop = plan(*game);
    if (!drop) {
      // Over (or about to be found over): a new game, as the replay button gives.
      world_.show(MainGame::createScene(false));
      waitForDeal();
      ++games;
      game = world_.game();
      drop = plan(*game);
      if (!drop) return "a new game has no piece that fits";
    }
    const int scoreBefore = Score::getInstance()->getCurrentScore();
    const int inTrayBefore = game->traySlot(0).visible() + game->traySlot(1).visible() + game->traySlot(2).visible();
    world_.touch(P::Began, drop->from);
    for (int i = 1; i <= kDragFrames; ++i)
      world_.touch(P::Moved, {drop->from.x + (drop->to.x - drop->from.x) * i / kDragFrames,
                              drop->from.y + (drop->to.y - drop->from.y) * i / kDragFrames});
    world_.touch(P::Ended, drop->to);
    // A placement scores its cells at once; a refused drop scores nothing.
    if (Score::getInstance()->getCurrentScore() <= scoreBefore)
      return "a drop where core/ said the piece fits was refused";
    ++placements;
    if (inTrayBefore == 1 && game->getGameState() == 0) waitForDeal();
    return {};
  }
  long placements = 0, games = 1;

 private:
  static constexpr int kDragFrames = 7;  // more than the 0.1 s pick-up, so the piece is lifted when let go
  std::optional<bench::PlannedDrop> plan(const MainGame& game) const {
    return bench::planDrop(game, size_.width, size_.height, CoreUtility::isTablet(), CoreUtility::isIphoneXRatio());
  }
  // New pieces slide in from the right; a finger waits until they have arrived.
  void waitForDeal() {
    const int frames = static_cast<int>(std::ceil(game_layout::kDealSlideTimes.back() / kFrame)) + 1;
    for (int i = 0; i < frames; ++i) world_.step();
  }
  GameWorld& world_;
  engine::Size size_;
};

void BM_Releases(benchmark::State& state) {
  GameWorld world({540, 960});
  GreedySession session(world);
  for (auto _ : state) {
    const std::string error = session.release();
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
  state.counters["placements"] =
      benchmark::Counter(static_cast<double>(session.placements), benchmark::Counter::kIsRate);
  state.counters["games"] = static_cast<double>(session.games);
  state.counters["per_game"] = static_cast<double>(session.placements) / static_cast<double>(session.games);
}
BENCHMARK(BM_Releases)->Unit(benchmark::kMicrosecond);

// The process's resident memory now, in bytes.
double residentBytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

// BM_LongSession: one long session of NINEFOLD_BENCH_PLACEMENTS placements (10,000) by the
// greedy player, without anything clearing what the run records: the resident memory and the
// entries of the record (sounds, events, Java calls) after the first 1 % of the placements and
// at the end. Flat means the same at both.
void BM_LongSession(benchmark::State& state) {
  const char* env = std::getenv("NINEFOLD_BENCH_PLACEMENTS");
  const long total = env ? std::max(100L, std::atol(env)) : 10000L;
  for (auto _ : state) {
    GameWorld world({540, 960});
    GreedySession session(world);
    const engine::OutsideRequests& record = world.context().requests();
    auto entries = [&] {
      return static_cast<double>(record.sounds.size() + record.events.size() + record.javaCalls.size());
    };
    double earlyRss = 0, earlyEntries = 0;
    while (session.placements < total) {
      const std::string error = session.release();
      if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
      }
      if (session.placements == total / 100 && earlyRss == 0) {
        earlyRss = residentBytes();
        earlyEntries = entries();
      }
    }
    state.counters["rss_early_MB"] = earlyRss / 1e6;
    state.counters["rss_end_MB"] = residentBytes() / 1e6;
    state.counters["record_early"] = earlyEntries;
    state.counters["record_end"] = entries();
    state.counters["placements"] = static_cast<double>(session.placements);
  }
}
BENCHMARK(BM_LongSession)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
