#include "app/settings_merge.h"

#include <nlohmann/json.hpp>

#include "app/score.h"
#include "core/protected_integer.h"

namespace {

// The best score a settings document holds; 0 when it has none or it cannot be read.
int bestIn(const nlohmann::json& settings, std::string_view cipherKey) {
  const auto it = settings.find(Score::kKeyBestScore);
  if (it == settings.end() || !it->is_string()) return 0;
  return core::unprotectInteger(it->get_ref<const std::string&>(), cipherKey);
}

}  // namespace

std::string mergeStoredSettings(std::string_view stored, std::string_view incoming, std::string_view cipherKey) {
  const nlohmann::json old = nlohmann::json::parse(stored, nullptr, /*allow_exceptions=*/false);
  nlohmann::json doc = nlohmann::json::parse(incoming, nullptr, /*allow_exceptions=*/false);
  if (!old.is_object() || !doc.is_object() || bestIn(old, cipherKey) <= bestIn(doc, cipherKey))
    return std::string(incoming);
  doc[Score::kKeyBestScore] = old[Score::kKeyBestScore];
  // Written as the store writes the file (engine/store.cpp), so a merged file reads the same.
  return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}
