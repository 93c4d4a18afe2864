#pragma once
// The one application object: it sets up the screen and the first scene at launch, and saves
// the game when the app leaves the foreground.
#include <optional>

#include "engine/application.h"

class GameApplication : public engine::Application {
 public:
  // The desktop host's --seed replaces the time as the one seeding of rand().
  explicit GameApplication(std::optional<unsigned> seed = std::nullopt) : seed_(seed) {}
  ~GameApplication() override;

  bool applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;
  void initContextAttributes() override;

 private:
  std::optional<unsigned> seed_;
};
