#include "engine/store.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/files.h"
#include "engine/log.h"

namespace engine {

void Store::open(const std::string& dir) {
  dir_ = dir;
  if (!dir_.empty() && dir_.back() != '/') dir_ += '/';
  values_.clear();
  std::optional<std::string> text = readWholeFile(filePath());
  if (!text) return;  // no file yet: empty store
  nlohmann::json doc = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) {
    // Kept aside rather than lost; the store starts empty and the next flush writes anew.
    const std::string bad = filePath() + ".bad";
    std::rename(filePath().c_str(), bad.c_str());
    log("store", "settings.json could not be read; kept as settings.json.bad");
    return;
  }
  for (auto& [key, value] : doc.items()) {
    if (value.is_boolean())
      values_[key] = value.get<bool>();
    else if (value.is_number_integer())
      values_[key] = value.get<int>();
    else if (value.is_string())
      values_[key] = value.get<std::string>();
  }
}

bool Store::getBoolForKey(const std::string& key, bool defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  if (auto* b = std::get_if<bool>(&it->second)) return *b;
  return defaultValue;
}

int Store::getIntegerForKey(const std::string& key, int defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  if (auto* i = std::get_if<int>(&it->second)) return *i;
  return defaultValue;
}

std::string Store::getStringForKey(const std::string& key, const std::string& defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return defaultValue;
}

void Store::setBoolForKey(const std::string& key, bool value) { values_[key] = value; }
void Store::setIntegerForKey(const std::string& key, int value) { values_[key] = value; }
void Store::setStringForKey(const std::string& key, const std::string& value) { values_[key] = value; }

bool Store::flush() {
  if (dir_.empty()) return false;
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& [key, value] : values_)
    std::visit([&, &k = key](const auto& v) { doc[k] = v; }, value);
  // Invalid UTF-8 in a string is replaced rather than making the dump throw.
  const std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  if (!writeFileAtomically(filePath(), text)) {
    log("store", "cannot write " + filePath());
    return false;
  }
  return true;
}

}  // namespace engine
