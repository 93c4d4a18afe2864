#pragma once
// The persistent key/value store: settings.json in the writable directory.
// Writes go to memory at once; flush() replaces the file atomically. A file that cannot be
// parsed is moved aside as settings.json.bad and the store starts empty.
#include <map>
#include <string>
#include <variant>

namespace engine {

class Store {
 public:
  using Value = std::variant<bool, int, std::string>;

  // Loads <dir>settings.json; dir ends with a separator.
  void open(const std::string& dir);

  bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
  int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
  std::string getStringForKey(const std::string& key, const std::string& defaultValue = {}) const;
  void setBoolForKey(const std::string& key, bool value);
  void setIntegerForKey(const std::string& key, int value);
  void setStringForKey(const std::string& key, const std::string& value);
  bool hasKey(const std::string& key) const { return values_.count(key) != 0; }

  // Writes the file; false when it could not be written (the values stay in memory).
  bool flush();

  const std::map<std::string, Value>& values() const { return values_; }
  std::string filePath() const { return dir_ + "settings.json"; }

 private:
  std::string dir_;
  std::map<std::string, Value> values_;
};

}  // namespace engine
