#pragma once
// The keyboard focus of the screen on show, for the state dump (and what a screen reader is
// told): the focused button's plain name, whether its ring is drawn, and the buttons it can go to.
#include <nlohmann/json.hpp>

#include "engine/focus_ring.h"

inline void reportFocus(nlohmann::json& dump, const char* screen, const engine::FocusRing& ring) {
  const engine::FocusRing::Item* item = ring.focused();
  dump["focus"] = {{"screen", screen},
                   {"name", item ? nlohmann::json(item->name) : nlohmann::json(nullptr)},
                   {"shown", ring.shown()},
                   {"buttons", ring.names()}};
  if (ring.shown()) {
    const engine::Rect r = ring.ringOnScreen();
    dump["focus"]["ring"] = {r.minX(), r.minY(), r.size.width, r.size.height};
  }
}
