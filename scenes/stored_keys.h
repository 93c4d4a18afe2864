#pragma once
// The stored settings' keys that more than one screen reads or writes, kept in one place.
namespace stored_keys {

inline constexpr const char* kKeyContinue = "iscontinue";
inline constexpr const char* kKeyCompletedTutorial = "completedTutorial";
inline constexpr const char* kKeyRedirectToMainGame = "redirectToMainGame";

}  // namespace stored_keys
