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

// In whole pixels, at least one each way. The screens are laid out for the first frame; when the
// window is later resized or turned, that frame is letterboxed into it.
engine::Size browserFrameSize(engine::Size window);

}  // namespace host
