#pragma once
// The state of a run as JSON: the screen, time, settings, what was played, dispatched and
// called, the screen's own state and the last frame's drawing figures.
#include <nlohmann/json.hpp>

#include "engine/backend.h"

nlohmann::json buildStateDump(const engine::RenderStats& lastFrame);

// The screen on show alone, as the dump has it ("scene", the screen's own parts), with the sound
// switch ("sound"): what the screen reader's text is read from (host/screen_reader_text.h).
nlohmann::json buildScreenReport();
