#pragma once
// The one way a host starts a game: it fills a GameDef (defaultGameDef() and its own changes),
// creates its backend, and hands both to startGame(). The desktop program, the browser page, the
// soak tool, the tests and an Android host all start a game through it, so the order of the
// wiring is written once.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/game_application.h"
#include "app/host_features.h"
#include "app/session.h"
#include "engine/backend.h"
#include "engine/context.h"
#include "engine/math.h"

// What a game is started with.
struct GameDef {
  std::string title = "Ninefold";
  std::string assetsRoot;  // where the shipped files are
  std::string dataDir;     // the writable directory, ending with a separator
  // The one seeding of rand() and of the shared random engine; none: the time and the device.
  std::optional<unsigned> seed;
  // Without a seed: the values the time and the device give the deal stream and the shared
  // random engine, when the host picked them itself (to write them down for a replay, or to
  // replay a run that did); none: the time and the device, here.
  std::optional<unsigned> clockSeed, randomSeed;
  // The frame the host asks its backend for; once the backend exists, its frame is the one the
  // game lays out on (the view reads it there).
  engine::Size frameSize{540, 960};
  bool mute = false;  // no audio device; effects are still recorded
  HostFeatures features;
  // Images decode on a worker thread; a host without threads decodes them between frames.
  bool textureWorkerThread = true;
  // A move's store is written on a worker thread, so the frame of the release does not wait for
  // the disk; without it (a host without threads) it is written in that frame.
  bool writeWorkerThread = false;
  // Called once the store has read the data dir (it may have kept an unreadable settings file
  // aside), before anything is written there.
  std::function<void()> storeOpened;
  // Told the path of every file replaced in the data dir (a host that persists them elsewhere).
  std::function<void(const std::string& path)> fileWriteObserver;
  // The scene the run starts on (navigation::firstScene for the game); none: an empty scene.
  GameApplication::FirstSceneMaker makeFirstScene;
};

// The defaults: the desktop's frame and features, sound on, a seed from the time.
GameDef defaultGameDef();

// A running game: the game's session, the engine context and the application, on the host's
// backend, which must outlive it.
class Game {
 public:
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  Session& session() { return *session_; }
  engine::Context& context() { return *context_; }
  GameApplication& app() { return *app_; }
  engine::Backend& backend() { return backend_; }

 private:
  friend std::unique_ptr<Game> startGame(engine::Backend& backend, const GameDef& def);
  explicit Game(engine::Backend& backend) : backend_(backend) {}

  engine::Backend& backend_;
  std::unique_ptr<Session> session_;
  std::unique_ptr<engine::Context> context_;
  std::unique_ptr<GameApplication> app_;
};

// Wires a game on the backend and launches it: the session with the host's features, files, store, textures, audio, the
// random engine, the application with its context attributes, the view on the backend's frame, then launching (the
// screen resolution, the frame interval, rand's seed and the first scene), whose scene change is applied before it
// returns.
std::unique_ptr<Game> startGame(engine::Backend& backend, const GameDef& def);
