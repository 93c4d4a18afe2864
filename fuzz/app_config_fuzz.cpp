// The per-app settings (app.json) from any text: every field of the result is valid (a value that
// fails validation leaves the default), and the result written as app.json reads back the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/app_config.h"
#include "engine/log.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::setLogEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const AppConfig config = parseAppConfig(text);
  FUZZ_CHECK(isValidLeaderboardId(config.leaderboardId));
  FUZZ_CHECK(isValidJavaPackage(config.javaPackage));
  FUZZ_CHECK(isValidScoreKey(config.scoreKey));

  // A valid value in the file is the one taken.
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_object()) {
    const auto key = doc.find("score_key");
    if (key != doc.end() && key->is_string() && isValidScoreKey(key->get_ref<const std::string&>()))
      FUZZ_CHECK(config.scoreKey == key->get_ref<const std::string&>());
    const auto id = doc.find("leaderboard_id");
    if (id != doc.end() && id->is_string() && isValidLeaderboardId(id->get_ref<const std::string&>()))
      FUZZ_CHECK(config.leaderboardId == id->get_ref<const std::string&>());
  }

  const nlohmann::json written = {
      {"leaderboard_id", config.leaderboardId}, {"java_package", config.javaPackage}, {"score_key", config.scoreKey}};
  const AppConfig again = parseAppConfig(written.dump());
  FUZZ_CHECK(again.leaderboardId == config.leaderboardId);
  FUZZ_CHECK(again.javaPackage == config.javaPackage);
  FUZZ_CHECK(again.scoreKey == config.scoreKey);
  return 0;
}
