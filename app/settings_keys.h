#pragma once
// Every key the game keeps in settings.json, with its type and the value a reader takes when the
// key is absent. Readers and writers name a key only through this table, and read and write it
// through read() and write(), so a key cannot be read as another type or with another default
// than the one written here.
#include <array>
#include <string>
#include <string_view>

#include "engine/store.h"

namespace settings_keys {

struct BoolKey {
  const char* name;
  bool absent;
};
struct IntKey {
  const char* name;
  int absent;
};
struct StringKey {
  const char* name;
  const char* absent;
};

// The preferences: sound effects, the theme (0 day, 1 night), and the player's own ask for more
// contrast, which the game only reads (the player sets it in the file).
inline constexpr BoolKey kSoundEffect{"sfx_enable", true};
inline constexpr IntKey kTheme{"k_theme", 1};
inline constexpr BoolKey kHighContrast{"high_contrast", false};

// The scores, each in protected form; absent is a first run.
inline constexpr StringKey kCurrentScore{"key_score_current_encrypt", ""};
inline constexpr StringKey kBestScore{"key_score_best_encrypt", ""};
inline constexpr BoolKey kFirstOpened{"first_openned", false};

// The saved game beside them: whether it can be continued, whether it has announced its new
// best, where a host-seeded deal stream is (its seed and the numbers drawn, as decimal text,
// since a seed may pass the largest stored integer), and the game's code.
inline constexpr BoolKey kContinue{"iscontinue", false};
inline constexpr BoolKey kPassBestScore{"KEY_IS_PASS_BESTS_CORE", false};
inline constexpr StringKey kDealSeed{"ninefold_deal_seed", ""};
inline constexpr StringKey kDealDrawn{"ninefold_deal_drawn", ""};
inline constexpr StringKey kGameCode{"ninefold_game_code", ""};

// The route at launch and the counters.
inline constexpr BoolKey kOldFormat{"isOldFormatData", true};
inline constexpr BoolKey kCompletedTutorial{"completedTutorial", false};
inline constexpr BoolKey kRedirectToMainGame{"redirectToMainGame", false};
inline constexpr IntKey kLaunchCount{"launch_game_count", 0};
inline constexpr IntKey kFinishedGames{"finish_game_count", 0};

// Every key's name, for the checks that the table names each key once.
inline constexpr std::array<std::string_view, 16> kAllNames{
    kSoundEffect.name,  kTheme.name,     kHighContrast.name,      kCurrentScore.name,       kBestScore.name,
    kFirstOpened.name,  kContinue.name,  kPassBestScore.name,     kDealSeed.name,           kDealDrawn.name,
    kGameCode.name,     kOldFormat.name, kCompletedTutorial.name, kRedirectToMainGame.name, kLaunchCount.name,
    kFinishedGames.name};

inline bool read(const engine::Store& store, BoolKey key) { return store.getBoolForKey(key.name, key.absent); }
inline int read(const engine::Store& store, IntKey key) { return store.getIntegerForKey(key.name, key.absent); }
inline std::string read(const engine::Store& store, StringKey key) {
  return store.getStringForKey(key.name, key.absent);
}
inline void write(engine::Store& store, BoolKey key, bool value) { store.setBoolForKey(key.name, value); }
inline void write(engine::Store& store, IntKey key, int value) { store.setIntegerForKey(key.name, value); }
inline void write(engine::Store& store, StringKey key, const std::string& value) {
  store.setStringForKey(key.name, value);
}

}  // namespace settings_keys
