#pragma once
// A game in this process on the headless backend: muted, seeded, starting on the game's first
// scene, stepped by its own frame loop. What the in-process tests and the soak tool play; the
// `ninefold` program's headless run starts from its command line instead (host_runner.cpp).
#include <memory>
#include <string>

#include "app/frame_loop.h"
#include "app/game_start.h"
#include "engine/math.h"
#include "engine/sdl/sdl_backend.h"

namespace host {

// The start of such a game: the assets and data dir given, the seed, the frame in pixels (which
// picks the layout: phone, tall or tablet).
GameDef headlessGameDef(const std::string& assetsRoot, const std::string& dataDir, unsigned seed, engine::Size frame);

// The headless backend for a frame; null, with the reason in *error, when SDL cannot start.
std::unique_ptr<engine::SdlBackend> headlessBackend(engine::Size frame, std::string* error);

// How such a game steps: a decode started on a worker thread completes by the next step, as in
// the headless run, so what is seen does not depend on the machine's speed.
FrameLoop::Options headlessLoopOptions();

}  // namespace host
