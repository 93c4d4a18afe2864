#include "engine/data_dir_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include "engine/files.h"
#include "engine/log.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

// How long a second game waits at most for the holder to write its id (it locks first, then
// writes), and how often it looks meanwhile.
constexpr auto kHolderIdWait = std::chrono::milliseconds(1000);
constexpr auto kHolderIdPoll = std::chrono::milliseconds(10);

std::string kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

// The kernel's own record of who holds the flock on this file: the line of /proc/locks for its
// device and inode, e.g. "1: FLOCK  ADVISORY  WRITE 1234 fe:00:10954513 0 EOF". It names the
// holder from the moment it locked, before it has written anything.
std::optional<long> holderFromKernel(const struct stat& info) {
  std::FILE* locks = std::fopen("/proc/locks", "re");
  if (!locks) return std::nullopt;
  std::optional<long> holder;
  char line[256];
  while (!holder && std::fgets(line, sizeof line, locks)) {
    char kind[16] = {}, arrow[4] = {};
    long pid = 0;
    unsigned major = 0, minor = 0;
    unsigned long long inode = 0;
    // Waiters are listed as "N: -> FLOCK ..."; they hold nothing.
    if (std::sscanf(line, "%*d: %3s", arrow) == 1 && std::strcmp(arrow, "->") == 0) continue;
    if (std::sscanf(line, "%*d: %15s %*s %*s %ld %x:%x:%llu", kind, &pid, &major, &minor, &inode) != 5) continue;
    if (std::strcmp(kind, "FLOCK") == 0 && pid > 0 && major == major(info.st_dev) && minor == minor(info.st_dev) &&
        inode == static_cast<unsigned long long>(info.st_ino))
      holder = pid;
  }
  std::fclose(locks);
  return holder;
}

// The id the holder wrote into the lock file: whole ("1234\n") and of a process that exists.
// Before the holder has written, the file may be empty or hold the id of an earlier holder that
// has gone.
std::optional<long> holderFromFile(int fd) {
  char text[32] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  long id = 0;
  ssize_t i = 0;
  for (; i < n && text[i] >= '0' && text[i] <= '9' && id < 100'000'000; ++i) id = id * 10 + (text[i] - '0');
  if (i == 0 || i >= n || text[i] != '\n' || id <= 0) return std::nullopt;
  if (::kill(static_cast<pid_t>(id), 0) != 0 && errno == ESRCH) return std::nullopt;
  return id;
}

void removeLeftoverTemporaryFiles(const std::string& dir) {
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
    std::error_code entryError;
    if (!entry.is_regular_file(entryError) || !isTemporaryFileName(entry.path().filename().string())) continue;
    if (fs::remove(entry.path(), entryError))
      log("files", "removed " + entry.path().string() + ", left by a write cut short");
  }
}

}  // namespace

DataDirLock::Result DataDirLock::acquire(const std::string& dir) {
  Result result;
  std::string path = dir;
  if (!path.empty() && path.back() != '/') path += '/';
  path += kDataDirLockFile;
  // Opened for writing only so that the holder can leave its id; O_NOFOLLOW keeps a planted
  // symbolic link from pointing the write elsewhere.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    const int error = errno;
    struct stat planted {};
    if (::lstat(path.c_str(), &planted) == 0 && !S_ISREG(planted.st_mode))
      result.detail = path + " is " + kindOf(planted.st_mode) + ", not a file that can be locked";
    else
      result.detail = "cannot open " + path + ": " + std::strerror(error);
    return result;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    result.detail = "cannot read " + path + ": " + std::strerror(errno);
    ::close(fd);
    return result;
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    result.detail = path + " is " + kindOf(info.st_mode) + ", not a file that can be locked";
    return result;
  }
  const auto deadline = std::chrono::steady_clock::now() + kHolderIdWait;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
    const int error = errno;
    if (error != EWOULDBLOCK) {
      result.detail = "cannot lock " + path + ": " + std::strerror(error);
      ::close(fd);
      return result;
    }
    std::optional<long> holder = holderFromKernel(info);
    if (!holder) holder = holderFromFile(fd);
    if (holder || std::chrono::steady_clock::now() >= deadline) {
      result.outcome = Outcome::Busy;
      result.detail = holder ? "process " + std::to_string(*holder) : "another process, which has not written its id";
      ::close(fd);
      return result;
    }
    // Locked, but its id is not written yet; or the holder has just gone, and the next try
    // takes the lock.
    std::this_thread::sleep_for(kHolderIdPoll);
  }
  // Written over the old id before the file is cut to length, so that a reader never finds it
  // empty once it is locked. Best effort: the lock itself is what counts.
  const std::string id = std::to_string(static_cast<long>(::getpid())) + "\n";
  if (::pwrite(fd, id.data(), id.size(), 0) != static_cast<ssize_t>(id.size()) ||
      ::ftruncate(fd, static_cast<off_t>(id.size())) != 0)
    log("files", "cannot write the process id into " + path + ": " + std::strerror(errno));
  removeLeftoverTemporaryFiles(dir);
  result.outcome = Outcome::Held;
  result.lock.reset(new DataDirLock(fd));
  return result;
}

DataDirLock::~DataDirLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the flock
}

}  // namespace engine
