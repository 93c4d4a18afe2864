#pragma once
// The first screen of every run: a plain dark screen shown while the atlas loads in the
// background; it then fixes the layout flags, preloads the sounds and routes the player to the
// saved game, the main menu or (on the very first run) the tutorial.
#include <memory>
#include <string>

#include "app/state_reporter.h"
#include "engine/scene.h"

class SplashScene : public engine::Layer, public StateReporter {
 public:
  // Rows kept below the atlas's image in its texture for the labels' glyphs, so that text and
  // sprites are drawn in one batch: room for the digits and words of every screen's fonts.
  static constexpr int kAtlasGlyphRows = 512;

  SplashScene();
  ~SplashScene() override;

  static std::unique_ptr<engine::Scene> createScene();

  // The continuation once the atlas texture has loaded (or failed to).
  void loadBackgroundSpriteFramecache();
  // Schedules the routing after the short pause.
  void switchedScene();

  // The atlas continuation has run (the sounds are preloaded and the routing is scheduled).
  bool isLoaded() const { return loaded_; }

  // The splash leaves once the routed screen is shown: the images for later are preloaded then.
  void onExit() override;
  // Starts decoding ahead the images the screens show after the splash (the play button, the
  // tutorial's hints), so that none is decoded on the main thread while it plays; a screen that
  // needs one sooner decodes it itself. A host that brings the images later (the browser's
  // second data pack) may call it again then.
  static void preloadImagesForLater();

  std::string screenName() const override { return "SplashScene"; }
  void reportState(nlohmann::json& dump) const override;

 private:
  void route();

  // Cleared when the layer goes, so a late completion callback finds it gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool loaded_ = false;
  bool routed_ = false;
};
