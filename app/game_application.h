#pragma once
// The one application object: it sets up the screen and the first scene at launch, and saves
// the game when the app leaves the foreground.
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "engine/application.h"
#include "engine/math.h"
#include "engine/scene.h"

class GameApplication : public engine::Application {
 public:
  // Makes the scene a run starts on. The code that creates the application knows the screens;
  // the application itself does not.
  using FirstSceneMaker = std::function<std::unique_ptr<engine::Scene>()>;

  // The host's seed (--seed, ?seed=) replaces the time as the one seeding of the deal stream. Without a first
  // scene maker (or when it makes none) the run starts on an empty scene.
  explicit GameApplication(std::optional<unsigned> seed = std::nullopt, FirstSceneMaker makeFirstScene = {})
      : seed_(seed), makeFirstScene_(std::move(makeFirstScene)) {}
  ~GameApplication() override;

  bool applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;
  void initContextAttributes() override;

  // Whether the screen on show can be rebuilt now, for a new frame or a new look: not while a
  // scene change or fade is under way, nor while the screen on show says it is not ready.
  // Asked before anything changes, so that a screen that waits keeps its frame and look whole.
  bool readyForNewFrame() const;
  // The backend's frame changed shape for good (the host resized it once the resize had
  // settled and readyForNewFrame() said yes): the screens are fitted to it as at launch, and
  // the screen on show is rebuilt for it. False, with nothing changed, when it was not ready:
  // the host asks again later.
  bool applicationFrameSizeChanged();
  // The system's ask for more contrast changed (the page's prefers-contrast): the screen on show
  // is rebuilt in the new look, as for a new frame, and false means the same as there: the host
  // asks again later. The session's host features keep the new answer.
  bool applicationContrastChanged(bool moreContrast);

 private:
  std::unique_ptr<engine::Scene> firstScene() const;
  // Rebuilds the screen on show, with `change` made once nothing under way stands in the way;
  // false (and `change` not made) while something does.
  bool rebuildScreenOnShow(const std::function<void()>& change);

  std::optional<unsigned> seed_;
  FirstSceneMaker makeFirstScene_;
};
