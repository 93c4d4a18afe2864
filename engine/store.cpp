/*
 * Loads a JSON object into a map of typed values, serves reads and writes from that map, and
 * writes the whole map back on flush(). open() comes first and resets all state of an earlier
 * load. It sets writeProtected_ when the file could not be read, or could be neither parsed nor
 * moved aside, and flush() and keepCopyAside() then refuse to write. The bytes as read stay in
 * loadedBytes_, so a copy made later shows the file as it was, without values set since. Getters
 * do not convert: a value of another kind reads as the default.
 */
#include "engine/store.h"

#include <cstdio>
#include <filesystem>

#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/files.h"
#include "engine/log.h"

namespace engine {

void Store::open(const std::string& dir) {
  dir_ = dir;
  // "data" becomes "data/", but an empty dir stays empty, because isOpen() and flush() take that
  // to mean there is nowhere to write.
  if (!dir_.empty() && dir_.back() != '/') dir_ += '/';
  values_.clear();
  unsupportedKeys_.clear();
  loadedBytes_.clear();
  writeProtected_ = false;
  copiedAside_ = false;
  FileRead read = readFile(filePath(), kMaxFileBytes);
  switch (read.status) {
    case FileRead::Status::Missing: return;  // no file yet: empty store
    case FileRead::Status::NotRegular:
    case FileRead::Status::Unreadable:
      // It may hold the best score; a fresh file renamed over it would lose that for good.
      writeProtected_ = true;
      log("store", filePath() + " cannot be read (" + read.reason +
                       "); playing with defaults, and it is not written in this run");
      return;
    case FileRead::Status::TooLarge:
    case FileRead::Status::Ok: break;
  }
  // Parsed as a string_view, as every reader of JSON in the game parses, so that the code holds
  // one parser.
  nlohmann::json doc = read.ok()
                           ? nlohmann::json::parse(std::string_view(read.bytes), nullptr, /*allow_exceptions=*/false)
                           : nlohmann::json(nlohmann::json::value_t::discarded);
  if (doc.is_discarded() || !doc.is_object()) {
    // Kept aside rather than lost; the store starts empty and the next flush writes anew.
    if (keepAside()) {
      log("store", filePath() + " could not be parsed; kept as " + filePath() + ".bad");
    } else {
      writeProtected_ = true;
      log("store", filePath() + " could not be parsed nor kept aside; it is not written in this run");
    }
    return;
  }
  for (auto& [key, value] : doc.items()) {
    // A number written with a fraction or an exponent, even 3.0, is a float to the parser and
    // lands in unsupportedKeys_; a plain 3 is kept as an int.
    if (value.is_boolean())
      values_[key] = value.get<bool>();
    else if (value.is_number_integer())
      values_[key] = value.get<int>();
    else if (value.is_string())
      values_[key] = value.get<std::string>();
    else
      unsupportedKeys_.insert(key);
  }
  // Filled only after a successful parse, so that an empty string tells keepCopyAside() that no
  // values came from disk in this load.
  loadedBytes_ = std::move(read.bytes);
}

void Store::moveOlderCopiesUp() {
  const std::string bad = filePath() + ".bad";
  const auto copy = [&](int n) { return n == 0 ? bad : bad + "." + std::to_string(n); };
  // The oldest beyond the kept few is replaced.
  std::error_code ec;
  // Goes from the highest number down so that each target name is free in time: .bad.1 becomes
  // .bad.2, then .bad becomes .bad.1. Going up, .bad would land on .bad.1 before that had moved.
  for (int n = kOlderBadCopies - 1; n >= 0; --n)
    if (std::filesystem::exists(copy(n), ec)) std::rename(copy(n).c_str(), copy(n + 1).c_str());
}

bool Store::keepAside() {
  moveOlderCopiesUp();
  // A rename takes the file itself away, so settings.json is gone until the next flush;
  // keepCopyAside() leaves it in place and writes a second file.
  return std::rename(filePath().c_str(), (filePath() + ".bad").c_str()) == 0;
}

bool Store::keepCopyAside(const std::string& why) {
  // Later calls copy nothing: the bytes would be the same, and another round would push an older
  // copy out for no gain.
  if (copiedAside_) return !writeProtected_;
  copiedAside_ = true;
  if (dir_.empty() || writeProtected_) return false;
  if (loadedBytes_.empty()) {
    // Not read from the file (set in this run): there is nothing on disk to keep.
    log("store", filePath() + ": " + why);
    return true;
  }
  moveOlderCopiesUp();
  std::string failure;
  if (!writeFileAtomically(filePath() + ".bad", loadedBytes_, &failure)) {
    writeProtected_ = true;
    log("store",
        filePath() + ": " + why + "; it cannot be kept aside (" + failure + "), so it is not written in this run");
    return false;
  }
  log("store", filePath() + ": " + why + "; the file as it was is kept as " + filePath() + ".bad");
  return true;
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

namespace {

std::string textOf(const std::map<std::string, Store::Value>& values) {
  nlohmann::json doc = nlohmann::json::object();
  // The key goes through an init-capture because a structured binding cannot be captured by name
  // before C++20. The visitor assigns the type the variant holds, so each value keeps its JSON
  // kind and open() reads the same kind back.
  for (const auto& [key, value] : values) std::visit([&, &k = key](const auto& v) { doc[k] = v; }, value);
  // Invalid UTF-8 in a string is replaced rather than making the dump throw.
  return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace

std::string Store::serialized() const { return textOf(values_); }

// Works on a copy of the map, so the store is unchanged, and shares textOf() with serialized(), so
// the two texts differ in nothing but that key.
std::string Store::serializedWith(const std::string& key, const Value& value) const {
  std::map<std::string, Value> values = values_;
  values[key] = value;
  return textOf(values);
}

bool Store::flush() {
  // The pointer is null in a store that has been moved from.
  if (writeBehind_) writeBehind_->drain();
  if (dir_.empty() || writeProtected_) {
    lastFailure_ = dir_.empty() ? "no data dir" : filePath() + " could not be read";
    return false;
  }
  if (!writeFileAtomically(filePath(), serialized(), &lastFailure_)) {
    log("store", "cannot save the settings: " + lastFailure_);
    return false;
  }
  lastFailure_.clear();
  return true;
}

}  // namespace engine
