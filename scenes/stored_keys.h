#pragma once
// The stored settings' keys that more than one screen reads or writes, by their names in the
// settings table.
#include "app/settings_keys.h"

namespace stored_keys {

inline constexpr const char* kKeyContinue = settings_keys::kContinue.name;
inline constexpr const char* kKeyCompletedTutorial = settings_keys::kCompletedTutorial.name;
inline constexpr const char* kKeyRedirectToMainGame = settings_keys::kRedirectToMainGame.name;

}  // namespace stored_keys
