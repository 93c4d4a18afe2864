#include "app/settings_merge.h"
#include "app/settings_keys.h"

#include <nlohmann/json.hpp>

#include "core/protected_integer.h"

namespace {

// The best score a settings document holds; 0 when it has none or it cannot be read.
int bestIn(const nlohmann::json& settings, std::string_view cipherKey) {
  const auto it = settings.find(settings_keys::kBestScore.name);
  if (it == settings.end() || !it->is_string()) return 0;
  return core::unprotectInteger(it->get_ref<const std::string&>(), cipherKey);
}

}  // namespace

std::string mergeStoredSettings(std::string_view stored, std::string_view incoming, std::string_view cipherKey) {
  const nlohmann::json old = nlohmann::json::parse(stored, nullptr, /*allow_exceptions=*/false);
  nlohmann::json doc = nlohmann::json::parse(incoming, nullptr, /*allow_exceptions=*/false);
  if (!old.is_object() || !doc.is_object() || bestIn(old, cipherKey) <= bestIn(doc, cipherKey))
    return std::string(incoming);
  doc[settings_keys::kBestScore.name] = old[settings_keys::kBestScore.name];
  // Written as the store writes the file (engine/store.cpp), so a merged file reads the same.
  return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}
