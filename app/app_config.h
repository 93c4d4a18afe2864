#pragma once
// The per-app settings shipped as app.json at the assets root: the leaderboard id, the Java
// package of the app's classes (slash form), the key of the stored scores and, optionally, the
// address of the app's store page for hosts without a Java side (the browser). A missing file or
// key gives the default; a value that fails validation gives the default and one log line.
#include <string>
#include <string_view>

namespace engine {
class Files;
}

struct AppConfig {
  std::string leaderboardId = "ninefold_best_score";
  std::string javaPackage = "org/ninefold/game";
  std::string scoreKey = "n9F1";
  std::string storeUrl;  // empty: none named
};

// The game session's app.json (Session::config()), read once per session; the defaults when no
// session exists. The reference stays valid while the session lives.
const AppConfig& appConfig();

// Reads app.json from the assets root of `files`; the defaults when there is none.
AppConfig readAppConfig(const engine::Files& files);

// Parses the text of an app.json; logs one line per rejected value or for text that is not a JSON
// object. Exposed for tests.
AppConfig parseAppConfig(std::string_view jsonText);

// Validation rules, also used by parseAppConfig.
bool isValidJavaPackage(std::string_view path);  // [A-Za-z0-9_] segments joined by '/'
bool isValidLeaderboardId(std::string_view id);  // 1-256 printable ASCII characters, no space
bool isValidScoreKey(std::string_view key);      // exactly 4 printable ASCII characters
bool isValidStoreUrl(std::string_view url);      // http(s)://, printable ASCII, no spaces
