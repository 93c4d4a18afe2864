/*
 * Drives the app's lifecycle. Launch prepares the view and resolution, seeds the deals and runs
 * the first scene; leaving the foreground saves the game layer and halts animation and music, and
 * returning restarts them. Frame and contrast changes share one path, rebuildScreenOnShow(), which
 * tests readiness, applies the change, then swaps in a newly built scene. The screen is looked up
 * from the director's running scene when needed, not remembered here.
 */
#include "app/game_application.h"

#include <memory>
#include <utility>

#include "app/core_utility.h"
#include "app/deal.h"
#include "app/game_layer.h"
#include "app/rebuildable_screen.h"
#include "app/screen_resolution.h"
#include "app/session.h"
#include "engine/audio.h"
#include "engine/context.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/scene.h"

namespace {
constexpr double kFrameInterval = 1.0 / 60.0;
constexpr engine::Size kDefaultFrame{540, 960};

GameLayer* runningGameLayer() {
  engine::Scene* scene = engine::ctx().director().getRunningScene();
  if (!scene) return nullptr;
  // The tag alone does not prove the type, so the cast is checked: a missing child and one that is
  // not a GameLayer both give null.
  return dynamic_cast<GameLayer*>(scene->getChildByTag(GameLayer::kTag));
}
}  // namespace

GameApplication::~GameApplication() = default;

void GameApplication::initContextAttributes() {
  engine::ContextAttributes attrs;
  attrs.redBits = attrs.greenBits = attrs.blueBits = attrs.alphaBits = 8;
  attrs.depthBits = 24;
  attrs.stencilBits = 8;
  attrs.multisamplingCount = 0;
  engine::ctx().director().setViewAttributes(attrs);
}

bool GameApplication::applicationDidFinishLaunching() {
  engine::Director& director = engine::ctx().director();
  if (!director.getView()) director.setView(std::make_unique<engine::View>("My Game", kDefaultFrame));
  ScreenResolution::getInstance()->setupScreenResolution();
  director.setAnimationInterval(kFrameInterval);
  // Seeding comes before firstScene(), so deals drawn while that scene is being made already come
  // from the seeded stream.
  seedDeals(seed_);
  director.runWithScene(firstScene());
  return true;
}

std::unique_ptr<engine::Scene> GameApplication::firstScene() const {
  // Calling an empty std::function would throw, so it is tested first; no maker and a maker
  // returning null share the fallback below.
  std::unique_ptr<engine::Scene> scene = makeFirstScene_ ? makeFirstScene_() : nullptr;
  if (scene) return scene;
  // A host that forgot the wiring still gets a running, if empty, frame loop rather than none.
  engine::log("main", "no first scene was given; starting on an empty scene");
  return engine::Scene::create();
}

void GameApplication::applicationDidEnterBackground() {
  if (GameLayer* game = runningGameLayer()) game->saveGameData();
  engine::ctx().director().stopAnimation();
  engine::ctx().audio().pauseBackgroundMusic();
}

void GameApplication::applicationWillEnterForeground() {
  if (GameLayer* game = runningGameLayer()) game->backFromBackground();
  engine::ctx().director().startAnimation();
  engine::ctx().audio().resumeBackgroundMusic();
}

namespace {
// The screen on show that can be rebuilt for a new frame; null for none.
RebuildableScreen* rebuildableScreenOnShow() {
  if (engine::Scene* scene = engine::ctx().director().getRunningScene())
    for (engine::Node* child : scene->getChildren())
      if (auto* screen = dynamic_cast<RebuildableScreen*>(child)) return screen;
  return nullptr;
}
}  // namespace

bool GameApplication::readyForNewFrame() const {
  const engine::Director& director = engine::ctx().director();
  if (director.isInTransition() || director.hasPendingScene() || !director.getView()) return false;
  const RebuildableScreen* screen = rebuildableScreenOnShow();
  return !screen || screen->readyForNewFrame();
}

bool GameApplication::rebuildScreenOnShow(const std::function<void()>& change) {
  if (!readyForNewFrame()) return false;
  change();
  // Runs after change(), so the new scene is built from the new values. A null result keeps the
  // present scene, yet the call still returns true because the change was made.
  if (RebuildableScreen* screen = rebuildableScreenOnShow())
    if (std::unique_ptr<engine::Scene> rebuilt = screen->rebuiltForNewFrame())
      engine::ctx().director().replaceScene(std::move(rebuilt));
  return true;
}

bool GameApplication::applicationFrameSizeChanged() {
  return rebuildScreenOnShow([] {
    ScreenResolution::getInstance()->setupScreenResolution();
    CoreUtility::updateScreenSize();
  });
}

bool GameApplication::applicationContrastChanged(bool moreContrast) {
  HostFeatures& features = session().features();
  // The flag is set below only once the screen is ready, so after a refusal a retry with the same
  // argument still gets past this test.
  if (features.moreContrast == moreContrast) return true;
  // A screen that cannot be rebuilt (the splash) keeps its look; the next screen takes the new one.
  return rebuildScreenOnShow([&features, moreContrast] { features.moreContrast = moreContrast; });
}
