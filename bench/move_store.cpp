// The frame of a release on the desktop, with the move's store and without it.
//
// BM_ReleaseFrame/mode: greedy games played through the game screen at 540 x 960 in a data dir
// on the temporary directory's disk (fsyncs are real). One iteration is the one frame in which
// the finger lifts and the piece is placed: its update, the placement, the clearing and scoring,
// and the store of the move as the mode has it. The drag before it, the deal after it and the
// wait for the worker between releases are outside the timing.
//   mode 0, no_store:  nothing is stored (the baseline: a host told of every leaving)
//   mode 1, in_frame:  the settings, the saved game and the continue flag are written in the frame
//   mode 2, on_worker: the same files handed to the worker thread, as the desktop does
// Counters: stores (moves stored), placements.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/core_utility.h"
#include "app/game_start.h"
#include "app/score.h"
#include "engine/context.h"
#include "engine/director.h"
#include "engine/glyph_atlas.h"
#include "engine/log.h"
#include "engine/sdl/sdl_backend.h"
#include "engine/sprite_frame_cache.h"
#include "engine/store.h"
#include "engine/texture_cache.h"
#include "engine/write_behind.h"
#include "greedy_player.h"
#include "scenes/game_layout.h"
#include "scenes/main_game.h"
#include "scenes/splash_scene.h"

namespace {

namespace fs = std::filesystem;
constexpr float kFrame = 1.0f / 60;
constexpr int kDragFrames = 7;  // more than the 0.1 s pick-up

enum Mode { kNoStore = 0, kInFrame = 1, kOnWorker = 2 };

void BM_ReleaseFrame(benchmark::State& state) {
  const Mode mode = static_cast<Mode>(state.range(0));
  state.SetLabel(mode == kNoStore ? "no_store" : mode == kInFrame ? "in_frame" : "on_worker");
  engine::setLogEnabled(false);
  const fs::path dir = fs::temp_directory_path() / ("ninefold-bench-move-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  engine::BackendOptions options;
  options.frameSize = {540, 960};
  std::string error;
  std::unique_ptr<engine::SdlBackend> backend = engine::SdlBackend::create(options, &error);
  if (!backend) {
    state.SkipWithError(error.c_str());
    return;
  }
  GameDef def = defaultGameDef();
  def.assetsRoot = NINEFOLD_TEST_ASSETS;
  def.dataDir = dir.string() + "/";
  def.mute = true;
  def.seed = 1;
  def.features.saveEveryMove = mode != kNoStore;
  def.writeWorkerThread = mode == kOnWorker;
  {
    std::unique_ptr<Game> game = startGame(*backend, def);
    engine::Context& c = game->context();
    c.glyphs().shareSpareRowsOf("atlas.png", SplashScene::kAtlasGlyphRows);
    if (engine::Texture* atlas = c.textures().addImage("atlas.png"))
      c.frames().addSpriteFramesWithFile("atlas.plist", atlas);
    engine::Director& d = c.director();
    const auto tick = [&d] { d.tick(kFrame); };
    const auto show = [&] {
      d.replaceScene(MainGame::createScene(false));
      d.applyPendingChanges();
      const int dealFrames = static_cast<int>(std::ceil(game_layout::kDealSlideTimes.back() / kFrame)) + 1;
      for (int i = 0; i < dealFrames; ++i) tick();
    };
    const auto running = [&d]() -> MainGame* {
      engine::Scene* scene = d.getRunningScene();
      return scene ? dynamic_cast<MainGame*>(scene->getChildByTag(MainGame::kTag)) : nullptr;
    };
    show();
    const engine::Size size = d.getVisibleSize();
    using P = engine::Director::TouchPhase;
    long placements = 0;
    for (auto _ : state) {
      state.PauseTiming();
      MainGame* screen = running();
      std::optional<bench::PlannedDrop> drop;
      if (screen && screen->getGameState() == 0)
        drop =
            bench::planDrop(*screen, size.width, size.height, CoreUtility::isTablet(), CoreUtility::isIphoneXRatio());
      if (!drop) {
        show();
        screen = running();
        drop =
            bench::planDrop(*screen, size.width, size.height, CoreUtility::isTablet(), CoreUtility::isIphoneXRatio());
        if (!drop) {
          state.SkipWithError("a new game has no piece that fits");
          break;
        }
      }
      // A finger goes down, moves; the frames after the last release have settled (a player's
      // moves are far apart), and the worker has written the last store.
      for (int i = 0; i < 60; ++i) tick();
      c.store().writeBehind().drain();
      d.queueTouch(P::Began, 0, {drop->from.x, drop->from.y});
      tick();
      for (int i = 1; i <= kDragFrames; ++i) {
        d.queueTouch(P::Moved, 0,
                     {drop->from.x + (drop->to.x - drop->from.x) * i / kDragFrames,
                      drop->from.y + (drop->to.y - drop->from.y) * i / kDragFrames});
        tick();
      }
      const int scoreBefore = Score::getInstance()->getCurrentScore();
      d.queueTouch(P::Ended, 0, {drop->to.x, drop->to.y});
      state.ResumeTiming();
      tick();  // the release frame
      state.PauseTiming();
      if (Score::getInstance()->getCurrentScore() <= scoreBefore) {
        state.SkipWithError("a drop where core/ said the piece fits was refused");
        break;
      }
      ++placements;
      state.ResumeTiming();
    }
    c.store().writeBehind().drain();
    state.counters["placements"] = static_cast<double>(placements);
    state.counters["stores"] = mode == kNoStore ? 0.0 : static_cast<double>(placements);
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_ReleaseFrame)->Arg(kNoStore)->Arg(kInFrame)->Arg(kOnWorker)->Unit(benchmark::kMicrosecond);

}  // namespace
