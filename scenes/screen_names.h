#pragma once
// Files and stored keys that more than one screen names, kept in one place.
namespace screen_names {

inline constexpr const char* kFont = "OpenSans.ttf";
// Every button plays this before it acts.
inline constexpr const char* kClickSound = "sfx_002.mp3";

inline constexpr const char* kKeyContinue = "iscontinue";
inline constexpr const char* kKeyCompletedTutorial = "completedTutorial";
inline constexpr const char* kKeyRedirectToMainGame = "redirectToMainGame";

}  // namespace screen_names
