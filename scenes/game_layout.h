#pragma once
// The game screen's layout and timing numbers in one place: HUD placement, z-orders, the
// deal and drag animations, the clear styles and the new-best celebration. Design units of the
// visible area (y up) and seconds of game time. The board and tray geometry themselves are rules
// and live in core/geometry.h.
#include <array>
#include "scenes/asset_names.h"

#include "core/palette.h"
#include "engine/math.h"

namespace game_layout {

// --- z-orders among the game layer's children ----------------------------------------------
inline constexpr int kZBackground = -1000;
inline constexpr int kZNormal = 0;
inline constexpr int kZClearingCell = 10;
inline constexpr int kZPraise = 100;
inline constexpr int kZOverlay = 1000;  // pause menu, dragged piece, "NEW HIGHSCORE!", game over

// --- HUD -------------------------------------------------------------------------------------
inline constexpr float kHudRowAboveCentre = 515;
inline constexpr float kHudRowAboveCentreTablet = 465;
inline constexpr float kPauseRightMargin = 10;
inline constexpr float kPauseScale = 1.5f;
inline constexpr float kThemeLeftMargin = 30;
inline constexpr float kThemeScale = 1.25f;

inline constexpr float kPanelWidthFraction = 0.3f;  // of the visible width
inline constexpr float kPanelHeight = 60;
inline constexpr float kPanelHeightFraction = 0.95f;  // of the visible height
inline constexpr float kPanelTallDrop = 110;

inline constexpr float kCurrentScoreFont = 60;
inline constexpr float kCurrentScoreFontTablet = 50;
inline constexpr uint8_t kCurrentScoreOpacity = 204;
inline constexpr float kCurrentScoreBelowPanel = 70;
inline constexpr float kBestScoreFont = 30;

inline constexpr const char* kFont = asset_names::kFont;

// --- score count-up ------------------------------------------------------------------------
inline constexpr float kCountUpStep = 0.03f;  // one point per step
inline constexpr const char* kCountUpKey = "score_count_up";

// --- tray ------------------------------------------------------------------------------------
// Slide-in of a new deal: start points as fractions of the visible width, at y = 10.
inline constexpr std::array<float, 3> kDealStartWidths{1.0f, 1.5f, 3.0f};
inline constexpr float kDealStartY = 10;
inline constexpr std::array<float, 3> kDealSlideTimes{0.1f, 0.2f, 0.3f};
inline constexpr float kTrayNodeSide = 150;  // content size of a drawn piece
inline constexpr float kPickUpTime = 0.1f;
inline constexpr float kReturnTime = 0.1f;
inline constexpr float kKeyStepTime = 0.06f;  // a piece held by keys moving one cell

// --- after a release -------------------------------------------------------------------------
inline constexpr float kNewBestCheckDelay = 0.75f;
inline constexpr float kLoseShowDelay = 0.25f;

// --- praise ----------------------------------------------------------------------------------
inline constexpr const char* kEffectJson = asset_names::kEffectJson;
inline constexpr const char* kEffectAtlas = asset_names::kEffectAtlas;
inline constexpr engine::Vec2 kWowOffset{0, 100};
inline constexpr engine::Vec2 kWordOffset{0, 70};
inline constexpr float kPraiseScale = 0.75f;
inline constexpr float kWowSoundDelay = 0.25f;
// The praise word's own animation, as the asset generator writes it into effect.json: it pops in
// until kPraisePopEnd, holds until kPraiseHoldEnd and has faded out at kPraiseEnd.
inline constexpr double kPraisePopEnd = 0.42;
inline constexpr double kPraiseHoldEnd = 1.1;
inline constexpr double kPraiseEnd = 1.45;

// --- cell clear styles, by the clear count n ------------------------------------------------
struct ClearStyle {
  float stagger;      // per cell of the unit
  float shrinkScale;  // scale the cell shrinks to
  float shrinkTime;
  float fadeTime;     // 0: no fade
  bool spinAndHide;   // a full turn while shrinking, then hidden
  float restoreTime;  // d of the restore step
};
inline constexpr ClearStyle kClearSingle{0.03f, 0.1f, 0.3f, 0.2f, false, 0.25f};  // n = 1
inline constexpr ClearStyle kClearCombo{0.03f, 0.3f, 0.1f, 0.0f, false, 0.15f};   // n = 2, 3
inline constexpr ClearStyle kClearBig{0.02f, 0.1f, 0.3f, 0.0f, true, 0.15f};      // n >= 4
inline constexpr float kSpinDegrees = 360;

// A cleared zone sweeps from its upper-right cell, relative to the board's lower-left corner.
inline constexpr int kZoneSweepBase = 8;
inline constexpr float kZoneSweepStep = 0.03f;
inline constexpr float kZoneShrinkScale = 0.1f;
inline constexpr float kZoneShrinkTime = 0.3f;
inline constexpr float kZoneFadeTime = 0.2f;
inline constexpr float kZoneRestoreTime = 0.25f;

// --- new-best celebration ----------------------------------------------------------------------
inline constexpr const char* kNewBestText = "NEW HIGHSCORE!";
inline constexpr float kNewBestFont = 60;
inline constexpr float kNewBestBelowPanel = 150;
inline constexpr float kNewBestBelowPanelTablet = 170;
inline constexpr float kNewBestRise = 50;
inline constexpr float kNewBestRiseTime = 0.6f;
inline constexpr float kNewBestStretchY = 1.28f;
inline constexpr float kNewBestSettleY = 0.7f;
inline constexpr float kNewBestStretchTime = 0.5f;
inline constexpr float kNewBestHoldTime = 0.5f;
inline constexpr float kNewBestFadeTime = 0.3f;

// A sparkle's start and movement are affine in the panel's content size: a*pw + b, c*ph + d.
struct PanelPoint {
  float wFactor, wAdd, hFactor, hAdd;
  engine::Vec2 in(engine::Size panel) const { return {wFactor * panel.width + wAdd, hFactor * panel.height + hAdd}; }
};
struct Sparkle {
  PanelPoint start;
  float delay;  // before the common extra delay
  PanelPoint movement;
};
inline constexpr float kSparkleExtraDelay = 0.2f;
inline constexpr std::array<Sparkle, 7> kSparkles{{
    {{0.25f, 0, 0.5f, 33}, 0.15f, {-0.35f, 0, 0.1f, 0}},
    {{0.15f, 0, 0.5f, 0}, 0.0f, {-0.4f, 0, 0.3f, 0}},
    {{0.2f, 0, 0.3f, 0}, 0.12f, {-0.55f, 0, -0.1f, 0}},
    {{0.8f, 5, 0.82f, 0}, 0.1f, {0.8f, 5, -0.1f, 0}},
    {{0.65f, 12, 0.5f, 20}, 0.12f, {0.65f, 12, -0.5f, 20}},
    {{0.71f, 18, 0.5f, -10}, 0.15f, {0.71f, 18, 1.0f, 0}},
    {{0.66f, 8, 0.2f, 0}, 0.07f, {0.66f, 8, 0.9f, 0}},
}};
inline constexpr float kSparkleGrowScale = 0.1f;
inline constexpr float kSparkleGrowTime = 0.3f;
inline constexpr float kSparkleEndScale = 0.3f;
inline constexpr float kSparkleEndScaleTime = 0.3f;
inline constexpr float kSparkleMoveTime = 1.0f;

}  // namespace game_layout
