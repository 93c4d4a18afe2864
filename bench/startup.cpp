// Start-up of the headless program up to the first drawn frame of the screen the splash routes
// to, for each of the three routes. The splash's fixed 0.25 s pause and the fades are game time;
// frames here run back to back, so what is measured is the real work: SDL and the context, the
// asynchronous atlas decode and frame registration, building the routed screen and drawing it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "app/game_application.h"
#include "app/score.h"
#include "app/setting.h"
#include "app/state_reporter.h"
#include "core/saved_game.h"
#include "engine/context.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/sdl/sdl_backend.h"
#include "engine/store.h"
#include "engine/texture_cache.h"
#include "scenes/navigation.h"
#include "scenes/splash_scene.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

enum Route { kMenu = 0, kTutorial = 1, kSavedGame = 2 };

const char* settingsFor(Route route) {
  switch (route) {
    case kMenu: return R"({"isOldFormatData": false, "completedTutorial": true})";
    case kTutorial: return "{}";
    case kSavedGame: return R"({"isOldFormatData": false, "iscontinue": true, "completedTutorial": true})";
  }
  return "{}";
}

std::string screenOnShow() {
  engine::Scene* scene = engine::ctx().director().getRunningScene();
  if (!scene) return {};
  for (engine::Node* child : scene->getChildren())
    if (auto* r = dynamic_cast<const StateReporter*>(child)) return r->screenName();
  return {};
}

void prepareDataDir(const fs::path& dir, Route route) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "settings.json") << settingsFor(route);
  if (route == kSavedGame) {
    core::SavedGame save;
    for (auto& row : save.cells)
      for (auto& cell : row) cell = core::SavedCell{0, -1};
    save.tray = {{{0, 2, true}, {1, 4, true}, {7, 6, true}}};
    std::ofstream(dir / "\\ada13.p", std::ios::binary) << core::encodeSavedGame(save);
  }
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void BM_StartToRoutedFrame(benchmark::State& state) {
  engine::setLogEnabled(false);
  const Route route = static_cast<Route>(state.range(0));
  const fs::path dir = fs::temp_directory_path() / ("ninefold-bench-startup-" + std::to_string(::getpid()));
  double atlasTotal = 0, routedTotal = 0;
  for (auto _ : state) {
    state.PauseTiming();
    prepareDataDir(dir, route);
    Setting::resetForTests();
    Score::resetForTests();
    state.ResumeTiming();

    const auto start = Clock::now();
    engine::BackendOptions options;
    options.headless = true;
    std::string error;
    std::unique_ptr<engine::SdlBackend> backend = engine::SdlBackend::create(options, &error);
    if (!backend) {
      state.SkipWithError(error.c_str());
      break;
    }
    {
      engine::Context context;
      context.files().setAssetsRoot(NINEFOLD_TEST_ASSETS);
      context.files().setWritablePath(dir.string() + "/");
      context.store().open(context.files().getWritablePath());
      context.textures().setBackend(backend.get());
      context.setAudio(backend->createAudio(true));
      context.director().setView(std::make_unique<engine::View>("bench", options.frameSize));
      GameApplication app(1u, navigation::firstScene);
      app.initContextAttributes();
      app.applicationDidFinishLaunching();
      engine::Director& director = context.director();
      director.applyPendingChanges();

      Clock::time_point atlasAt{};
      const float dt = static_cast<float>(director.getAnimationInterval());
      while (screenOnShow() == "SplashScene") {
        director.tick(dt);
        if (atlasAt == Clock::time_point{}) {
          auto* splash = dynamic_cast<SplashScene*>(director.getRunningScene()->getChildren().front());
          if (splash && splash->isLoaded()) atlasAt = Clock::now();
        }
      }
      const auto routedAt = Clock::now();
      engine::RenderQueue queue;
      director.render(queue);
      backend->renderFrame(queue);
      const auto drawnAt = Clock::now();
      atlasTotal += ms(atlasAt - start);
      routedTotal += ms(routedAt - start);
      benchmark::DoNotOptimize(drawnAt);
      state.PauseTiming();  // tearing down is not part of the start
      context.textures().setBackend(nullptr);
    }
    backend.reset();
    state.ResumeTiming();
  }
  fs::remove_all(dir);
  const double n = static_cast<double>(state.iterations());
  state.counters["atlas_ms"] = atlasTotal / n;
  state.counters["routed_ms"] = routedTotal / n;
}
BENCHMARK(BM_StartToRoutedFrame)
    ->ArgName("route")
    ->Arg(kMenu)
    ->Arg(kTutorial)
    ->Arg(kSavedGame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace
