#include "engine/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include <cstdio>
#include <filesystem>

#include "engine/context.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
std::string withSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}
bool isRegularFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}
}  // namespace

// A relative root is taken from the working directory now, so that a path found under it names
// the file outright and resolves to itself again (a skeleton's page beside its atlas).
void Files::setAssetsRoot(const std::string& root) {
  std::error_code error;
  const fs::path absolute = root.empty() ? fs::path{} : fs::absolute(root, error);
  assetsRoot_ = withSlash(root.empty() || error ? root : absolute.string());
}

void Files::setSearchPaths(const std::vector<std::string>& paths) {
  searchPaths_.clear();
  for (const auto& p : paths) addSearchPath(p);
}

void Files::addSearchPath(const std::string& path) { searchPaths_.push_back(withSlash(path)); }

std::string Files::fullPathForFilename(const std::string& name) const {
  if (name.empty()) return {};
  if (name.front() == '/') return isRegularFile(name) ? name : std::string{};
  for (const auto& dir : searchPaths_) {
    std::string candidate = assetsRoot_ + dir + name;
    if (isRegularFile(candidate)) return candidate;
  }
  std::string atRoot = assetsRoot_ + name;
  return isRegularFile(atRoot) ? atRoot : std::string{};
}

bool Files::isComing(const std::string& name) const {
  if (coming_.empty() || name.empty()) return false;
  if (name.front() == '/') return coming_.count(name) > 0;
  for (const auto& dir : searchPaths_) {
    if (coming_.count(assetsRoot_ + dir + name)) return true;
  }
  return coming_.count(assetsRoot_ + name) > 0;
}

void Files::markArrived(const std::string& path) {
  if (!coming_.erase(path)) return;
  // A waiter may ask to wait again (or for more) from its callback: the list is taken first.
  std::vector<Waiter> waiting = std::exchange(waiters_, {});
  std::vector<std::function<void()>> due;
  for (Waiter& w : waiting) {
    const bool stillComing =
        std::any_of(w.names.begin(), w.names.end(), [this](const std::string& n) { return isComing(n); });
    if (stillComing)
      waiters_.push_back(std::move(w));
    else
      due.push_back(std::move(w.then));
  }
  for (auto& then : due) then();
}

void Files::whenArrived(const std::vector<std::string>& names, std::function<void()> then) {
  if (std::none_of(names.begin(), names.end(), [this](const std::string& n) { return isComing(n); })) {
    then();
    return;
  }
  waiters_.push_back({names, std::move(then)});
}

std::optional<std::string> Files::readText(const std::string& name) const {
  std::string path = fullPathForFilename(name);
  if (path.empty()) return std::nullopt;
  return readWholeFile(path);
}

void Files::setWritablePath(const std::string& dir) { writablePath_ = withSlash(dir); }

FileRead readFile(const std::string& path, std::size_t maxBytes) {
  FileRead result;
  // Non-blocking, so that opening a FIFO with no writer returns at once; it is refused below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    result.status = error == ENOENT ? FileRead::Status::Missing : FileRead::Status::Unreadable;
    result.reason = std::strerror(error);
    return result;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    result.status = FileRead::Status::NotRegular;
    result.reason = S_ISDIR(info.st_mode) ? "a directory, not a file" : "not a regular file";
    return result;
  }
  const auto tooLarge = [&] {
    ::close(fd);
    result.status = FileRead::Status::TooLarge;
    result.bytes.clear();
    result.reason = "larger than " + std::to_string(maxBytes) + " bytes";
    return result;
  };
  if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) return tooLarge();
  // The size can change while reading (and is 0 for some kernel files): read up to one byte
  // past the cap to tell a file that fits from one that does not.
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      result.status = FileRead::Status::Unreadable;
      result.reason = std::strerror(error);
      return result;
    }
    if (n == 0) break;
    if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) return tooLarge();
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  result.status = FileRead::Status::Ok;
  result.bytes = std::move(bytes);
  return result;
}

std::optional<std::string> readWholeFile(const std::string& path, std::size_t maxBytes) {
  FileRead read = readFile(path, maxBytes);
  if (!read.ok()) return std::nullopt;
  return std::move(read.bytes);
}

namespace {

BeforeReplaceHook g_beforeReplace = nullptr;
constexpr int kTemporaryNameAttempts = 100;

bool fail(std::string* why, const std::string& what) {
  if (why) *why = what + ": " + std::strerror(errno);
  return false;
}

bool writeAll(int fd, const std::string& bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    written += static_cast<size_t>(n);
  }
  return true;
}

// Writes a temporary file beside `path` and renames it over `path`; durable adds the fsyncs
// that make the new content survive a power cut. The temporary file's name is this process's
// and this write's alone (O_EXCL), so no other writer, another process or another thread, can
// truncate it while it is being written or rename it half-written.
bool replaceFile(const std::string& path, const std::string& bytes, bool durable, std::string* why) {
  std::string temp;
  int fd = createTemporaryFile(path, &temp);
  if (fd < 0) return fail(why, "cannot create " + temp);
  const auto abandon = [&](const std::string& what) {
    fail(why, what);
    const int error = errno;
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    errno = error;
    return false;
  };
  if (!writeAll(fd, bytes)) return abandon("cannot write " + temp);
  if (durable && ::fsync(fd) != 0) return abandon("cannot sync " + temp);
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return abandon("cannot close " + temp);
  if (g_beforeReplace) g_beforeReplace(temp, path);
  if (std::rename(temp.c_str(), path.c_str()) != 0) return abandon("cannot rename " + temp + " to " + path);
  if (durable) {
    // Make the rename itself durable.
    std::string dir = fs::path(path).parent_path().string();
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
      ::fsync(dfd);
      ::close(dfd);
    }
  }
  return true;
}

}  // namespace

int createTemporaryFile(const std::string& path, std::string* tempPath) {
  static std::atomic<unsigned long> writes{0};
  std::string temp;
  int fd = -1;
  // A file of that name can only be left over from an earlier process that had the same id;
  // it is not ours to remove, so the next number is taken instead.
  for (int attempt = 0; attempt < kTemporaryNameAttempts && fd < 0; ++attempt) {
    temp = temporaryFileName(path, static_cast<long>(::getpid()), ++writes);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  *tempPath = temp;
  return fd;
}

bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string* why) {
  if (!replaceFile(path, bytes, /*durable=*/true, why)) return false;
  if (Context* context = Context::current()) context->files().notifyWritten(path);
  return true;
}

bool writeOutputFile(const std::string& path, const std::string& bytes, std::string* why) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    if (S_ISDIR(info.st_mode)) {
      errno = EISDIR;
      return fail(why, "cannot write " + path);
    }
    // A device or a pipe cannot be replaced; it is written as it is, every step checked. It is
    // opened without blocking, so a FIFO that nobody reads fails at once instead of waiting for
    // ever; once open, writes block as usual, so a slow reader still gets every byte.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENXIO && S_ISFIFO(info.st_mode)) {
        if (why) *why = "cannot open " + path + ": a pipe that nobody reads";
        return false;
      }
      return fail(why, "cannot open " + path);
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
      fail(why, "cannot open " + path);
      ::close(fd);
      return false;
    }
    if (!writeAll(fd, bytes)) {
      fail(why, "cannot write " + path);
      ::close(fd);
      return false;
    }
    if (::close(fd) != 0) return fail(why, "cannot close " + path);
    return true;
  }
  return replaceFile(path, bytes, /*durable=*/false, why);
}

bool replaceFileAtomically(const std::string& path, const std::string& bytes, std::string* why) {
  return replaceFile(path, bytes, /*durable=*/true, why);
}

void setBeforeReplaceHookForTests(BeforeReplaceHook hook) { g_beforeReplace = hook; }

std::string temporaryFileName(const std::string& path, long processId, unsigned long write) {
  const size_t slash = path.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, nameStart) + kTemporaryPrefix + path.substr(nameStart) + "." + std::to_string(processId) + "." +
         std::to_string(write) + kTemporarySuffix;
}

bool isTemporaryFileName(const std::string& name) {
  // .ninefold-<name>.<digits>.<digits>.tmp
  const std::string_view prefix = kTemporaryPrefix, suffix = kTemporarySuffix;
  if (name.size() <= prefix.size() + suffix.size() || !std::string_view(name).starts_with(prefix) ||
      !std::string_view(name).ends_with(suffix))
    return false;
  std::string_view rest = std::string_view(name).substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  for (int number = 0; number < 2; ++number) {
    const size_t dot = rest.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == rest.size()) return false;
    for (char c : rest.substr(dot + 1))
      if (c < '0' || c > '9') return false;
    rest = rest.substr(0, dot);
  }
  return !rest.empty();
}

}  // namespace engine
