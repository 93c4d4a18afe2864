#include "app/app_config.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "app/session.h"
#include "engine/context.h"
#include "engine/files.h"
#include "engine/log.h"

namespace {

using engine::logf;

constexpr const char* kLogTag = "AppConfig";
constexpr const char* kFileName = "app.json";
constexpr size_t kScoreKeyLength = 4;
constexpr size_t kMaxStoreUrlLength = 2048;
constexpr size_t kMaxLeaderboardIdLength = 256;

const AppConfig& defaults() {
  static const AppConfig config;
  return config;
}

bool isIdentifierChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Takes key from object when it is a string that passes valid; otherwise keeps the default,
// logging when the key was present but unusable.
template <typename Valid>
void readString(const nlohmann::json& object, const char* key, Valid valid, std::string& out) {
  auto it = object.find(key);
  if (it == object.end()) return;
  if (!it->is_string()) {
    logf(kLogTag, "%s: \"%s\" is not a string, using \"%s\"", kFileName, key, out.c_str());
    return;
  }
  const std::string& value = it->get_ref<const std::string&>();
  if (!valid(value)) {
    logf(kLogTag, "%s: invalid \"%s\" value, using \"%s\"", kFileName, key, out.c_str());
    return;
  }
  out = value;
}

}  // namespace

bool isValidJavaPackage(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  char previous = '\0';
  for (char c : path) {
    if (c == '/') {
      if (previous == '/') return false;
    } else if (!isIdentifierChar(c)) {
      return false;
    }
    previous = c;
  }
  return true;
}

bool isValidLeaderboardId(std::string_view id) {
  // Game-services ids are plain ASCII; a control character (a NUL above all, which ends the
  // string the Java side gets) or a non-ASCII byte would submit to some other id.
  if (id.empty() || id.size() > kMaxLeaderboardIdLength) return false;
  for (char c : id) {
    if (c <= 0x20 || c > 0x7E) return false;
  }
  return true;
}

bool isValidScoreKey(std::string_view key) {
  if (key.size() != kScoreKeyLength) return false;
  for (char c : key) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

bool isValidStoreUrl(std::string_view url) {
  // Only web pages: a javascript: or file: address in a shipped file must not open.
  if (url.size() > kMaxStoreUrlLength) return false;
  if (!url.starts_with("https://") && !url.starts_with("http://")) return false;
  const size_t host = url.find("://") + 3;
  if (host >= url.size() || url[host] == '/') return false;
  for (char c : url) {
    if (c <= 0x20 || c > 0x7E) return false;
  }
  return true;
}

AppConfig parseAppConfig(std::string_view jsonText) {
  AppConfig config;
  nlohmann::json root = nlohmann::json::parse(jsonText, nullptr, /*allow_exceptions=*/false);
  if (!root.is_object()) {
    logf(kLogTag, "%s is not a JSON object, using the defaults", kFileName);
    return config;
  }
  readString(
      root, "leaderboard_id", [](const std::string& v) { return isValidLeaderboardId(v); }, config.leaderboardId);
  readString(
      root, "java_package", [](const std::string& v) { return isValidJavaPackage(v); }, config.javaPackage);
  readString(
      root, "score_key", [](const std::string& v) { return isValidScoreKey(v); }, config.scoreKey);
  readString(
      root, "store_url", [](const std::string& v) { return isValidStoreUrl(v); }, config.storeUrl);
  return config;
}

AppConfig readAppConfig(const engine::Files& files) {
  std::optional<std::string> text = files.readText(kFileName);
  return text ? parseAppConfig(*text) : AppConfig{};
}

const AppConfig& appConfig() {
  Session* session = Session::current();
  return session ? session->config() : defaults();
}
