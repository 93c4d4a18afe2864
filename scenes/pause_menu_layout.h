#pragma once
// Layout and timing of the pause menu: design units of the visible area (y up), seconds.
#include <cstdint>
#include "scenes/asset_names.h"

namespace pause_layout {

// The dim layer.
inline constexpr uint8_t kDimShownOpacity = 180;
inline constexpr float kDimFadeTime = 0.25f;

// The 2 x 2 grid: columns split by the home button's scaled width plus a gap, rows around the
// centre line with the same gap.
inline constexpr float kButtonScale = 1.1f;
inline constexpr float kGap = 10;
inline constexpr float kRowHalfGap = 5;           // rows at H/2 - 5 and H/2 + 5
inline constexpr float kRowCentreRaiseTall = 60;  // rows at H/2 + 55 and H/2 + 65 on a tall screen
inline constexpr float kMenuDrop = 30;            // the button menu sits this far below (0, 0)
inline constexpr float kMenuDropTall = 70;
// Hidden buttons wait this far below the screen (home, replay) or above it (resume, sound).
inline constexpr float kHiddenBelowY = -200;
inline constexpr float kHiddenAboveMargin = 200;

// The fly-in and fly-out: each button waits its turn, then moves with a back-out easing.
inline constexpr float kFlyTime = 0.35f;
inline constexpr float kHomeWait = 0.0f;
inline constexpr float kReplayWait = 0.1f;
inline constexpr float kResumeWait = 0.2f;
inline constexpr float kSoundWait = 0.3f;

// Leaving for the menu or a new game.
inline constexpr float kLeaveDelay = 0.2f;
inline constexpr float kLeaveFadeTime = 0.5f;
inline constexpr float kHomeTrailingWait = 0.1f;
inline constexpr const char* kReplayKey = "xaxaxa";

inline constexpr const char* kClickSound = asset_names::kClickSound;

}  // namespace pause_layout
