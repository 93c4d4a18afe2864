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

// In whole pixels, at least one each way. A handheld device (a phone or tablet with a touch
// screen) held in landscape gets the portrait 9:16 frame that fits the window's height,
// letterboxed, and the page asks the player to turn it upright; a desktop window of any shape
// gets a frame for its own shape. The page lays the screens out again for a new frame once a
// resize or a turn has settled.
engine::Size browserFrameSize(engine::Size window, bool handheld = false);

// Whether the window is a handheld device held on its side: the frame stays upright.
bool heldOnItsSide(engine::Size window, bool handheld);

// The page's bar that asks to turn the device upright fills the window's left margin beside
// the upright frame: its width as a share of the window's (0 to 0.5), 0 when the bar is hidden.
float turnHintWidthShare(engine::Size window, bool handheld);

}  // namespace host
