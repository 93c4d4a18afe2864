#pragma once
// The persistent key/value store: settings.json in the writable directory.
// Writes go to memory at once; flush() replaces the file atomically. Only a missing file starts
// the store empty. A file that cannot be parsed is moved aside as settings.json.bad (earlier
// copies numbered .bad.1, .bad.2; the oldest beyond those goes) and the store starts empty. A
// file that exists but cannot be read is reported once and never written over in that run:
// the game plays with defaults held in memory.
#include <cstddef>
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
  // True when the file on disk could not be read and is left alone in this run.
  bool isWriteProtected() const { return writeProtected_; }

  // A settings file is a few hundred bytes; nothing valid comes near this.
  static constexpr std::size_t kMaxFileBytes = 1u << 20;
  // settings.json.bad plus this many older numbered copies.
  static constexpr int kOlderBadCopies = 2;

  const std::map<std::string, Value>& values() const { return values_; }
  std::string filePath() const { return dir_ + "settings.json"; }

 private:
  std::string dir_;
  std::map<std::string, Value> values_;
  bool writeProtected_ = false;

  // Moves the unparseable file aside; false when it could not be (it is then left alone).
  bool keepAside();
};

}  // namespace engine
