#pragma once
// The state of a run as JSON: the screen, time, settings, what was played, dispatched and
// called, the screen's own state and the last frame's drawing figures.
#include <nlohmann/json.hpp>

#include "engine/backend.h"

nlohmann::json buildStateDump(const engine::RenderStats& lastFrame);
