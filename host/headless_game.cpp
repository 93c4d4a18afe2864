/*
 * Assembles the three things a headless game needs, its definition, backend and loop options, each
 * starting from the defaults and overriding only what such a run needs. Pass the same frame to the
 * definition and the backend so their sizes agree.
 */
#include "host/headless_game.h"

#include "scenes/navigation.h"

namespace host {

GameDef headlessGameDef(const std::string& assetsRoot, const std::string& dataDir, unsigned seed, engine::Size frame) {
  GameDef def = defaultGameDef();
  def.assetsRoot = assetsRoot;
  def.dataDir = dataDir;
  def.seed = seed;
  def.frameSize = frame;
  def.mute = true;
  def.makeFirstScene = navigation::firstScene;
  return def;
}

std::unique_ptr<engine::SdlBackend> headlessBackend(engine::Size frame, std::string* error) {
  engine::BackendOptions options;
  options.headless = true;
  options.frameSize = frame;
  return engine::SdlBackend::create(options, error);
}

FrameLoop::Options headlessLoopOptions() {
  FrameLoop::Options options;
  options.waitForLoads = true;
  return options;
}

}  // namespace host
