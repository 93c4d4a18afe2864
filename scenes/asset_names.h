#pragma once
// The shipped files (font, atlas frames, effects, sounds) that more than one screen names, kept
// in one place; the stored keys they share are in scenes/stored_keys.h.
namespace asset_names {

inline constexpr const char* kFont = "OpenSans.ttf";

// Atlas frames of a board cell and of a tray piece's square (both white, tinted per cell).
inline constexpr const char* kCellFrame = "square_board.png";
inline constexpr const char* kPieceCellFrame = "square.png";
// The skeletal effects: praise words and celebrations.
inline constexpr const char* kEffectJson = "effect.json";
inline constexpr const char* kEffectAtlas = "effect.atlas";

// The menu's play button, the one image of the menu beyond the atlas.
inline constexpr const char* kPlayButton = "btn_play.png";

// Every button plays this before it acts.
inline constexpr const char* kClickSound = "sfx_002.mp3";
inline constexpr const char* kSoundPlaced = "sfx_003.mp3";
// A piece that is refused flies back to its slot with this.
inline constexpr const char* kSoundRefused = "sfx_004.mp3";
inline constexpr const char* kSoundClearCell = "sfx_007.mp3";
// A new best score in the game, the end of the lesson in the tutorial.
inline constexpr const char* kSoundCelebration = "sfx_001.mp3";

}  // namespace asset_names
