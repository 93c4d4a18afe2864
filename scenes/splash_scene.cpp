#include "scenes/splash_scene.h"
#include "app/settings_keys.h"

#include <algorithm>

#include "app/core_utility.h"
#include "app/game_application.h"
#include "app/score.h"
#include "app/screen_resolution.h"
#include "app/session.h"
#include "core/saturating.h"
#include "core/startup_route.h"
#include "engine/action.h"
#include "engine/audio.h"
#include "engine/context.h"
#include "engine/director.h"
#include "engine/glyph_atlas.h"
#include "engine/skeleton_animation.h"
#include "engine/sprite_frame_cache.h"
#include "engine/store.h"
#include "engine/texture_cache.h"
#include "scenes/asset_names.h"
#include "scenes/navigation.h"
#include "scenes/stored_keys.h"
#include "services/leader_board.h"

namespace {

// The night background, whatever the theme: the splash shows before any theme is drawn.
constexpr engine::Color4B kBackground{24, 0, 36, 255};
constexpr int kLayerTag = 0;
constexpr const char* kLayerName = "splash";

constexpr const char* kAtlasTexture = "atlas.png";
constexpr const char* kAtlasFrames = "atlas.plist";
constexpr const char* kPreloadedImages[] = {"btn_play.png", "tutorial_2.png", "tutorial_3.png"};
// The button click (sfx_002) is left to load on its first use.
constexpr const char* kPreloadedSounds[] = {"sfx_001.mp3", "sfx_003.mp3", "sfx_004.mp3",
                                            "sfx_005.mp3", "sfx_006.mp3", "sfx_007.mp3"};

// Scores up to this are not worth a leaderboard entry at start.
constexpr int kLeaderboardMinimum = 11;

constexpr float kRouteDelay = 0.25f;
constexpr float kResumeFade = 0.5f;
constexpr float kScreenFade = 0.25f;

constexpr const char* kKeyOldFormat = settings_keys::kOldFormat.name;
constexpr const char* kKeyContinue = stored_keys::kKeyContinue;
constexpr const char* kKeyCompletedTutorial = stored_keys::kKeyCompletedTutorial;
constexpr const char* kKeyRedirectToMainGame = stored_keys::kKeyRedirectToMainGame;
constexpr const char* kKeyLaunchCount = settings_keys::kLaunchCount.name;

}  // namespace

SplashScene::SplashScene() {
  setName(kLayerName);
  setTag(kLayerTag);
  engine::Context& c = engine::ctx();
  engine::Store& store = c.store();

  // Saved games of an older format cannot be read back; the first start that finds no marker
  // withdraws the offer to continue, once.
  core::StartupFlags stored;
  stored.oldFormatData = settings_keys::read(store, settings_keys::kOldFormat);
  stored.canContinue = settings_keys::read(store, settings_keys::kContinue);
  if (stored.oldFormatData) {
    const core::StartupFlags resolved = core::resolveOldFormat(stored);
    store.setBoolForKey(kKeyContinue, resolved.canContinue);
    store.setBoolForKey(kKeyOldFormat, resolved.oldFormatData);
    store.flush();
  }

  std::weak_ptr<bool> alive = alive_;
  c.glyphs().shareSpareRowsOf(kAtlasTexture, kAtlasGlyphRows);
  c.textures().addImageAsync(kAtlasTexture, [this, alive](engine::Texture* texture) {
    if (alive.expired()) return;
    if (texture) engine::ctx().frames().addSpriteFramesWithFile(kAtlasFrames, texture);
    loadBackgroundSpriteFramecache();
  });
  // Every other image waits until the routed screen is shown (onExit), so that the first
  // frame and the routing wait for nothing they do not show.

  store.setIntegerForKey(kKeyLaunchCount,
                         core::saturatingIncrement(settings_keys::read(store, settings_keys::kLaunchCount)));
  store.flush();

  const engine::Size size = c.director().getVisibleSize();
  addChild(engine::LayerColor::create(kBackground, size.width, size.height));
}

SplashScene::~SplashScene() { alive_.reset(); }

void SplashScene::onExit() {
  engine::Layer::onExit();
  preloadImagesForLater();
}

void SplashScene::preloadImagesForLater() {
  // On the worker, one at a time. The praise page, the largest image of all, is decoded ahead
  // by the screens that show it, when they come on (clear_effects::preloadPraisePage).
  for (const char* image : kPreloadedImages) engine::ctx().textures().preloadImage(image);
}

std::unique_ptr<engine::Scene> SplashScene::createScene() {
  auto scene = engine::Scene::create();
  scene->addChild(std::make_unique<SplashScene>());
  return scene;
}

void SplashScene::loadBackgroundSpriteFramecache() {
  if (loaded_) return;  // one continuation per run, even if the cache called back twice
  loaded_ = true;
  CoreUtility::initCoreServices();
  engine::Audio& audio = engine::ctx().audio();
  for (const char* sound : kPreloadedSounds) audio.preloadEffect(sound);
  switchedScene();
  const int best = Score::getInstance()->getBestScore();
  if (best >= kLeaderboardMinimum) LeaderBoard::sendScore(best);
}

void SplashScene::switchedScene() {
  runAction(engine::Seq(engine::DelayTime(kRouteDelay), engine::CallFunc([this] { route(); })));
}

void SplashScene::route() {
  if (routed_) return;
  routed_ = true;
  const HostFeatures& host = session().features();
  if (host.replayGame) {
    navigation::showReplay(*host.replayGame, host.replayEnded,
                           engine::FadeTransition{kScreenFade, engine::Color3B::BLACK});
    return;
  }
  engine::Store& store = engine::ctx().store();
  core::StartupFlags flags;
  flags.canContinue = settings_keys::read(store, settings_keys::kContinue);
  flags.completedTutorial = settings_keys::read(store, settings_keys::kCompletedTutorial);
  const core::StartupRoute next = core::routeStartup(flags);
  if (next.markTutorialCompleted) store.setBoolForKey(kKeyCompletedTutorial, true);
  if (next.redirectTutorialToGame) store.setBoolForKey(kKeyRedirectToMainGame, true);
  if (next.markTutorialCompleted || next.redirectTutorialToGame) store.flush();
  switch (next.screen) {
    case core::StartScreen::SavedGame:
      navigation::showGame(true, engine::FadeTransition{kResumeFade, engine::Color3B::BLACK});
      break;
    case core::StartScreen::Menu:
      // Today's game is what the player came for.
      if (host.dailyGame) {
        navigation::showGame(false, engine::FadeTransition{kScreenFade, engine::Color3B::BLACK});
        break;
      }
      navigation::showMenu(engine::FadeTransition{kScreenFade, engine::Color3B::BLACK});
      break;
    case core::StartScreen::Tutorial:
      navigation::showTutorial(engine::FadeTransition{kScreenFade, engine::Color3B::BLACK});
      break;
  }
}

void SplashScene::reportState(nlohmann::json& dump) const {
  dump["splash"] = {{"loaded", loaded_}, {"routed", routed_}};
}
