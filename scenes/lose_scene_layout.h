#pragma once
// Layout and timing of the game-over layer: design units of the visible area (y up), seconds.
#include <cstdint>
#include "app/settings_keys.h"
#include "scenes/asset_names.h"

#include "engine/math.h"

namespace lose_layout {

inline constexpr const char* kFont = asset_names::kFont;
inline constexpr const char* kClickSound = asset_names::kClickSound;

// The dim layer fades in over this time to the theme's opacity (core/theme.h).
inline constexpr float kDimFadeTime = 0.25f;

// The no-moves card: pops in, overshoots and settles, waits, then slides out to the right.
inline constexpr float kCardHeightFraction = 0.55f;
inline constexpr float kCardBelowLine = 25;      // 0.55 H - 25 on phones and tablets
inline constexpr float kCardAboveLineTall = 20;  // 0.55 H + 20 on a tall screen
inline constexpr float kCardGrowTime = 0.5f;
inline constexpr float kCardPop1 = 1.318f, kCardPop1Time = 0.15f;
inline constexpr float kCardPop2 = 0.818f, kCardPop2Time = 0.1f;
inline constexpr float kCardPop3 = 1.018f, kCardPop3Time = 0.05f;
inline constexpr float kCardHoldTime = 1.0f;
inline constexpr float kCardLeaveWait = 0.5f;
inline constexpr float kCardSlideTime = 0.3f;

// The result panel and its texts (children in the panel's own coordinates).
inline constexpr float kPanelWidthFraction = 0.85f;
inline constexpr float kPanelHeight = 350;
inline constexpr float kPanelHeightFraction = 0.7f;
inline constexpr float kPanelRaise = 63;    // 0.7 H + 63
inline constexpr float kPanelDropTall = 8;  // 0.7 H - 8 on a tall screen
inline constexpr engine::Color3B kPanelColor{73, 189, 145};
inline constexpr uint8_t kPanelOpacity = 222;
inline constexpr float kTitleY = 300, kTitleFont = 55;
inline constexpr const char* kTitleText = "NO MORE MOVES!";
inline constexpr float kScoreBoxY = 185;
inline constexpr engine::Size kScoreBoxSize{350, 80};
inline constexpr uint8_t kScoreBoxOpacity = 180;
inline constexpr float kScoreFont = 60;
inline constexpr float kBestTitleY = 120, kBestTitleFont = 25;
inline constexpr const char* kBestTitleText = "BEST";
inline constexpr float kBestY = 70, kBestFont = 45;

// The buttons: the big replay button below the panel, the small row near the bottom.
inline constexpr float kReplayBelowPanel = 300;
inline constexpr float kSmallButtonScale = 0.75f;
inline constexpr float kSmallButtonGap = 7;
inline constexpr float kRowBasePhone = 220;
inline constexpr float kRowBaseTablet = 205;
inline constexpr float kRowBaseTall = 340;

// The replay button's pulse, repeated for ever once the result is shown.
inline constexpr float kPulseWait = 1.2f;
inline constexpr float kPulseUp = 1.34f, kPulseUpTime = 0.2f;
inline constexpr float kPulseDown = 1.04f, kPulseDownTime = 0.2f;
inline constexpr float kPulseSettle = 1.14f, kPulseSettleTime = 0.15f;
inline constexpr float kPulseRest = 3.2f;

inline constexpr float kReplayFadeTime = 0.25f;

// The stored finished-games counter (counted by core::countFinishedGame) and its event.
inline constexpr const char* kKeyFinishedGames = settings_keys::kFinishedGames.name;
inline constexpr const char* kEventThirdGame = "finish_3rd_game";

}  // namespace lose_layout
