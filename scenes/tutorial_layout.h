#pragma once
// Layout, timing and file names of the tutorial screen: design units of the visible area (y up),
// seconds of game time. Where its board and tray sit, and how a drop is judged, are rules in
// core/tutorial_geometry.h.
#include <cstdint>

#include "engine/math.h"
#include "scenes/asset_names.h"
#include "scenes/stored_keys.h"

namespace tutorial_layout {

// --- look ----------------------------------------------------------------------------------
inline constexpr engine::Color4B kBackdrop{0, 0, 0, 235};
// The lesson's tray squares: its tray scale times the cell sprite scale, as a rounded figure.
inline constexpr float kTrayCellScale = 0.6327272f;
inline constexpr engine::Size kPieceSize{150, 150};
inline constexpr uint8_t kDimmedOpacity = 50;

inline constexpr float kSkipFontSize = 30;
inline constexpr engine::Size kSkipSize{150, 150};
inline constexpr uint8_t kSkipOpacity = 150;
inline constexpr float kSkipX = 0.9f, kSkipY = 0.965f;  // of the visible size
inline constexpr engine::Vec2 kPointerAnchor{0.228f, 0.944f};

inline constexpr int kZCellEdges = 1;  // the high-contrast lines, under the cells
inline constexpr int kZBoard = 2;
inline constexpr int kZOverlay = 2;
inline constexpr int kZPiece = 3;
inline constexpr int kZPointer = 5;
inline constexpr int kZSkip = 10;
inline constexpr int kZClearing = 10;
inline constexpr int kZCelebration = 100;

// --- timing (seconds) ------------------------------------------------------------------------
inline constexpr float kPickUpTime = 0.1f;
inline constexpr float kReturnTime = 0.1f;
inline constexpr float kPointerPause = 0.5f;
inline constexpr float kPointerTravel = 0.75f;
inline constexpr float kLineCellStagger = 0.03f;
inline constexpr float kLineShrinkTime = 0.15f;
inline constexpr float kLineShrinkScale = 0.3f;
inline constexpr float kZoneCellStagger = 0.03f;
inline constexpr int kZoneStaggerBase = 8;
inline constexpr float kZoneShrinkTime = 0.3f;
inline constexpr float kZoneShrinkScale = 0.1f;
inline constexpr float kZoneFadeTime = 0.2f;
inline constexpr float kCellRegrowTime = 0.3f;
inline constexpr float kCelebrationDelay = 0.25f;
inline constexpr float kCelebrationScale = 0.75f;
inline constexpr float kLeaveFadeTime = 0.25f;
inline constexpr float kLeavePause = 0.1f;
inline constexpr float kSceneFade = 0.25f;
// Without a celebration to wait for, the screen holds this long before it leaves.
inline constexpr float kCelebrationFallback = 1.0f;

using asset_names::kFont;
inline constexpr const char* kPointerFrame = "point.png";
inline constexpr const char* kOverlayStep1 = "tutorial_2.png";
inline constexpr const char* kOverlayStep2 = "tutorial_3.png";
// The night-named celebration is shown in both themes.
inline constexpr const char* kCelebration = "wow_night";

using asset_names::kCellFrame;
using asset_names::kEffectAtlas;
using asset_names::kEffectJson;
using asset_names::kPieceCellFrame;
using asset_names::kSoundCelebration;
using asset_names::kSoundClearCell;
using asset_names::kSoundPlaced;
using asset_names::kSoundRefused;
using stored_keys::kKeyRedirectToMainGame;

}  // namespace tutorial_layout
