// The game screen under load.
//
// BM_ClearFrame: a 1080 x 1920 game frozen in the middle of a five-unit clear with the "wow"
// praise playing; one iteration is the frame's update (dt = 0, so the frozen moment repeats) and
// the building of its batches. Reports the draw calls and triangles of that frame.
// BM_Releases: pieces dragged and released through the whole scene with no frames drawn, a
// move every frame and a release every fourth frame; a new game starts when one ends. Reports
// releases per CPU second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/core_utility.h"
#include "app/score.h"
#include "app/screen_resolution.h"
#include "app/setting.h"
#include "core/geometry.h"
#include "core/saved_game.h"
#include "engine/context.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/detail/render_queue.h"
#include "engine/sdl/sdl_backend.h"
#include "engine/sprite_frame_cache.h"
#include "engine/store.h"
#include "engine/texture_cache.h"
#include "scenes/game_save.h"
#include "scenes/main_game.h"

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
    context_ = std::make_unique<engine::Context>();
    context_->files().setAssetsRoot(NINEFOLD_TEST_ASSETS);
    context_->files().setWritablePath(dir_.string() + "/");
    context_->store().open(context_->files().getWritablePath());
    context_->textures().setBackend(backend_.get());
    context_->setAudio(backend_->createAudio(true));
    context_->director().setView(std::make_unique<engine::View>("bench", frame));
    ScreenResolution::getInstance()->setupScreenResolution();
    CoreUtility::initCoreServices();
    if (engine::Texture* atlas = context_->textures().addImage("atlas.png"))
      context_->frames().addSpriteFramesWithFile("atlas.plist", atlas);
    Setting::resetForTests();
    Score::resetForTests();
  }
  ~GameWorld() {
    context_->textures().setBackend(nullptr);
    context_.reset();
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
    context_->director().tick(kFrame);
  }
  engine::Size visible() const { return context_->director().getVisibleSize(); }
  engine::SdlBackend& backend() { return *backend_; }
  engine::Context& context() { return *context_; }

 private:
  fs::path dir_;
  std::unique_ptr<engine::SdlBackend> backend_;
  std::unique_ptr<engine::Context> context_;
};

// Rows 3 and 4 and columns 3 and 4 each lack the 2 x 2 square at (3, 3); with (5, 5) filled the
// square also completes zone (1, 1): five units.
core::SavedGame fiveUnitBoard() {
  core::SavedGame save;
  for (int i = 0; i < 9; ++i) {
    if (i == 3 || i == 4) continue;
    for (int line : {3, 4}) {
      save.cells[line][i] = {1, i % 9};
      save.cells[i][line] = {1, (i + 4) % 9};
    }
  }
  save.cells[5][5] = {1, 6};
  save.cells[8][8] = {1, 7};
  save.tray = {{{7, 2, true}, {0, 4, true}, {1, 5, true}}};
  return save;
}

void BM_ClearFrame(benchmark::State& state) {
  GameWorld world({1080, 1920});
  world.writeSave(fiveUnitBoard());
  world.show(MainGame::createScene(true));
  const engine::Size size = world.visible();
  // Drag the square from its slot so that its lower-left cell lands on (3, 3).
  const core::Point from = core::trayHomePosition(0, size.width, size.height, CoreUtility::isTablet);
  const core::Point corner =
      core::cellPosition(core::boardOrigin(size.width, size.height, CoreUtility::isIphoneXRatio), 3, 3);
  const core::Point to{corner.x + 0.2f * core::kDropAnchorFactor, corner.y - core::kDragLift};
  using P = engine::Director::TouchPhase;
  world.touch(P::Began, from);
  for (int i = 1; i <= 8; ++i)
    world.touch(P::Moved, {from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8});
  world.touch(P::Ended, to);
  // The middle of the clear: cells shrinking and spinning, the word popping in.
  for (int i = 0; i < 12; ++i) world.context().director().tick(kFrame);
  if (!world.game() || world.game()->boardStates()[3][0] != 0) state.SkipWithError("the clear did not happen");

  engine::RenderQueue queue;
  engine::Director& director = world.context().director();
  for (auto _ : state) {
    director.tick(0);
    queue.clear();
    director.render(queue);
    benchmark::DoNotOptimize(queue.vertices().data());
  }
  const engine::RenderStats stats = world.backend().renderFrame(queue);
  state.counters["draw_calls"] = stats.drawCalls;
  state.counters["batches"] = static_cast<double>(queue.batches().size());
  state.counters["triangles"] = stats.triangles;
}
BENCHMARK(BM_ClearFrame)->Unit(benchmark::kMicrosecond);

void BM_Releases(benchmark::State& state) {
  GameWorld world({540, 960});
  srand(1);
  world.show(MainGame::createScene(false));
  const engine::Size size = world.visible();
  const core::Point origin = core::boardOrigin(size.width, size.height, CoreUtility::isIphoneXRatio);
  using P = engine::Director::TouchPhase;
  int slot = 0, cell = 0;
  for (auto _ : state) {
    MainGame* game = world.game();
    if (!game || game->getGameState() != 0) {
      world.show(MainGame::createScene(false));
      continue;
    }
    // A walk over the board's cells; many drops fit, some are refused.
    const core::Point from = core::trayHomePosition(slot, size.width, size.height, CoreUtility::isTablet);
    const core::Point corner = core::cellPosition(origin, cell / 9, cell % 9);
    const core::Point to{corner.x + 30, corner.y - core::kDragLift};
    world.touch(P::Began, from);
    world.touch(P::Moved, {(from.x + to.x) / 2, (from.y + to.y) / 2});
    world.touch(P::Moved, to);
    world.touch(P::Ended, to);
    slot = (slot + 1) % 3;
    cell = (cell + 7) % 81;
  }
  state.counters["releases"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Releases)->Unit(benchmark::kMicrosecond);

}  // namespace
