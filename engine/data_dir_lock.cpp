#include "engine/data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/files.h"
#include "engine/log.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

// The holder writes its process id into the lock file, for the message of the next one.
std::string holderOf(int fd) {
  char text[32] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  std::string id;
  for (ssize_t i = 0; i < n && text[i] >= '0' && text[i] <= '9'; ++i) id += text[i];
  return id.empty() ? std::string("another process") : "process " + id;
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
    result.detail = "cannot open " + path + ": " + std::strerror(errno);
    return result;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    result.detail = path + " is not a regular file";
    return result;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (error == EWOULDBLOCK) {
      result.outcome = Outcome::Busy;
      result.detail = holderOf(fd);
    } else {
      result.detail = "cannot lock " + path + ": " + std::strerror(error);
    }
    ::close(fd);
    return result;
  }
  // Best effort: the lock itself is what counts, not the id written into it.
  const std::string id = std::to_string(static_cast<long>(::getpid())) + "\n";
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, id.data(), id.size(), 0) != static_cast<ssize_t>(id.size()))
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
