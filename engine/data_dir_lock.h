#pragma once
// One writer per data dir. The process that holds the lock (an flock on <dir>ninefold.lock) is
// the only one that writes the settings and the saved game there; a second one on the same data
// dir is told at once instead of tearing the first one's files. The kernel drops the lock when
// the holder exits, however it exits, so a killed game never leaves its data dir locked. A lock
// that cannot be taken for any other reason (a directory, FIFO or link in the lock file's place,
// a file system without locks) excludes nobody, so a game refuses to run on it just the same.
#include <memory>
#include <string>

namespace engine {

inline constexpr const char* kDataDirLockFile = "ninefold.lock";

class DataDirLock {
 public:
  enum class Outcome {
    Held,         // this process holds it
    Busy,         // another process does
    Unavailable,  // the lock file cannot be made or locked (not a regular file, no locks there)
  };
  struct Result {
    Outcome outcome = Outcome::Unavailable;
    std::unique_ptr<DataDirLock> lock;  // set when Held; the lock lasts as long as it does
    // Busy: the holder ("process 1234", from the kernel's list of locks or, without it, from the
    // id the holder writes into the lock file); Unavailable: why.
    std::string detail;
  };

  // Takes the lock on `dir` without waiting for its holder (only, briefly, for a holder that has
  // locked but not yet written its id). Once it is held, the temporary files that this program's
  // writers killed mid-write left in `dir` are removed: nobody else writes there now.
  static Result acquire(const std::string& dir);

  ~DataDirLock();
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;

 private:
  explicit DataDirLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace engine
