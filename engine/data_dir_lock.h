#pragma once
// One writer per data dir. The process that holds the lock (an flock on <dir>ninefold.lock) is
// the only one that writes the settings and the saved game there; a second one on the same data
// dir is told at once instead of tearing the first one's files. The kernel drops the lock when
// the holder exits, however it exits, so a killed game never leaves its data dir locked.
#include <memory>
#include <string>

namespace engine {

inline constexpr const char* kDataDirLockFile = "ninefold.lock";

class DataDirLock {
 public:
  enum class Outcome {
    Held,         // this process holds it
    Busy,         // another process does
    Unavailable,  // the lock file cannot be made or locked (a file system without locks)
  };
  struct Result {
    Outcome outcome = Outcome::Unavailable;
    std::unique_ptr<DataDirLock> lock;  // set when Held; the lock lasts as long as it does
    std::string detail;                 // Busy: the holder ("process 1234"); Unavailable: why
  };

  // Takes the lock on `dir` without waiting. Once it is held, the temporary files that writers
  // killed mid-write left in `dir` are removed: nobody else writes there now.
  static Result acquire(const std::string& dir);

  ~DataDirLock();
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;

 private:
  explicit DataDirLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace engine
