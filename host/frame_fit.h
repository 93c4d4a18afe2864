#pragma once
// The frame a browser page draws into for its window (sizes in pixels). The fitting bands of the
// screen set-up choose the layout from the frame's shape. Between 16:9 and the tall band (2:1)
// the fixed-height rule would leave the visible width under the 640 units the layout needs (at
// 1080x2140 the right tray piece runs off the screen), so there the frame is the largest 9:16
// one that fits, letterboxed; elsewhere it is the whole window.
#include "engine/math.h"

namespace host {

// Height over width above which a window is narrower than a 16:9 phone.
constexpr float kPhoneShape = 16.0f / 9.0f;

engine::Size browserFrameSize(engine::Size window);

// The largest frame of `shape`'s proportions that fits the window, in whole pixels (at least
// one): a page keeps its first frame's shape when the window is resized or turned, because the
// screens were laid out for it.
engine::Size fitFrameShape(engine::Size window, engine::Size shape);

}  // namespace host
