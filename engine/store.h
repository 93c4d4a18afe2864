#pragma once
// The persistent key/value store: settings.json in the writable directory.
// Writes go to memory at once; flush() replaces the file atomically. Only a missing file starts
// the store empty. A file that cannot be parsed is moved aside as settings.json.bad (earlier
// copies numbered .bad.1, .bad.2; the oldest beyond those goes) and the store starts empty. A
// file that exists but cannot be read is reported once and never written over in that run:
// the game plays with defaults held in memory. A file that parses but holds a value its owner
// finds damaged is copied aside the same way (keepCopyAside), and the rest of it is kept.
#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <variant>

#include "engine/write_behind.h"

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
  void removeKey(const std::string& key) { values_.erase(key); }
  // True when the file held this key with a value of no kind the store keeps (a fraction, null,
  // an array or an object): the key reads as absent, but something was there.
  bool hadUnsupportedValue(const std::string& key) const { return unsupportedKeys_.count(key) != 0; }

  // Writes the file; false when it could not be written (the values stay in memory). Waits
  // first for the writes handed to writeBehind(), so an older snapshot never lands after it.
  bool flush();
  // The file's text as flush() would write it now, and as it would be with one value changed.
  std::string serialized() const;
  std::string serializedWith(const std::string& key, const Value& value) const;
  // The writes of the data dir that a frame does not wait for (the store after a move).
  WriteBehind& writeBehind() { return *writeBehind_; }
  // Whether open() gave it a directory to write to.
  bool isOpen() const { return !dir_.empty(); }
  // True when the file on disk could not be read and is left alone in this run.
  bool isWriteProtected() const { return writeProtected_; }
  // Why the last flush failed ("cannot write ...: No space left on device"); empty after one that
  // went through.
  const std::string& lastFailure() const { return lastFailure_; }

  // For a file that was read whole but holds a value its owner cannot use (a damaged score):
  // copies the file as it was read to settings.json.bad (older copies move up as for a file that
  // cannot be parsed) and logs `why` once. The values stay in memory; the next flush replaces
  // the file. When the copy cannot be made, the file is not written in this run, so the only
  // copy of what it held is not lost. False in that case. Only the first call of a load copies.
  bool keepCopyAside(const std::string& why);

  // A settings file is a few hundred bytes; nothing valid comes near this.
  static constexpr std::size_t kMaxFileBytes = 1u << 20;
  // settings.json.bad plus this many older numbered copies.
  static constexpr int kOlderBadCopies = 2;

  const std::map<std::string, Value>& values() const { return values_; }
  std::string filePath() const { return dir_ + "settings.json"; }

 private:
  std::string dir_;
  std::map<std::string, Value> values_;
  std::set<std::string> unsupportedKeys_;
  std::string loadedBytes_;  // the file as it was read, for keepCopyAside
  bool writeProtected_ = false;
  bool copiedAside_ = false;
  std::string lastFailure_;
  // Held apart so that a store can be moved (a reader of the file on disk, returned by value).
  std::unique_ptr<WriteBehind> writeBehind_ = std::make_unique<WriteBehind>();

  // Moves the unparseable file aside; false when it could not be (it is then left alone).
  bool keepAside();
  // Frees the name settings.json.bad: the older copies move up one number, the oldest goes.
  void moveOlderCopiesUp();
};

}  // namespace engine
