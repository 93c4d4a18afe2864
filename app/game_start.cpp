#include "app/game_start.h"

#include <random>
#include <utility>

#include "app/app_config.h"
#include "app/deal.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/store.h"
#include "engine/texture_cache.h"

GameDef defaultGameDef() { return GameDef{}; }

Game::~Game() {
  // Nothing handed to the write-behind is lost, and its outcomes are told while the game exists.
  if (context_) context_->store().writeBehind().drain();
  // The cache lets go of the backend's textures while both still exist.
  if (context_) context_->textures().setBackend(nullptr);
  app_.reset();
  context_.reset();
  // Last: a screen the context takes down may still ask the session for its colours.
  session_.reset();
}

std::unique_ptr<Game> startGame(engine::Backend& backend, const GameDef& def) {
  std::unique_ptr<Game> game(new Game(backend));
  game->session_ = std::make_unique<Session>(def.features);
  game->context_ = std::make_unique<engine::Context>();
  engine::Context& c = *game->context_;
  c.files().setAssetsRoot(def.assetsRoot);
  c.files().setWritablePath(def.dataDir);
  c.store().open(c.files().getWritablePath());
  if (def.storeOpened) def.storeOpened();
  c.files().setWriteObserver(def.fileWriteObserver);
  c.textures().setWorkerThreadEnabled(def.textureWorkerThread);
  if (def.writeWorkerThread) c.store().writeBehind().startWorker();
  c.textures().setBackend(&backend);
  c.setAudio(backend.createAudio(def.mute));
  c.random().seed(def.seed ? *def.seed : def.randomSeed ? *def.randomSeed : std::random_device{}());
  if (!def.seed) setClockSeed(def.clockSeed);

  HostFeatures& features = game->session_->features();
  if (features.storePageByAddress) features.storePageWired = !game->session_->config().storeUrl.empty();
  game->app_ = std::make_unique<GameApplication>(def.seed, def.makeFirstScene);
  // The attributes are set before the view exists, which launching would otherwise make.
  game->app_->initContextAttributes();
  c.director().setView(std::make_unique<engine::View>(def.title, [&backend] { return backend.frameSize(); }));
  game->app_->applicationDidFinishLaunching();
  c.director().applyPendingChanges();
  return game;
}
