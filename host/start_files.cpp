/*
 * Reads a data dir's files into memory and writes such a list back into an empty one. The reading
 * side walks the folders in sorted order, so the same files give the same list on any file system.
 * Both directions test names with isStartFileName, so a name that was read can also be written.
 * The writing side remembers each path it makes, so that a failure part way can take them all
 * back.
 */
#include "host/start_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/data_dir_lock.h"
#include "engine/files.h"

namespace fs = std::filesystem;

namespace {

// A data dir's folders go no deeper than this (the daily game's is one down).
constexpr int kMaxDepth = 3;

// The lock counts only at the top of the data dir, since its whole relative path is compared; a
// temporary is known by its last part at any depth.
bool isOwnFile(const fs::path& relative) {
  const std::string name = relative.filename().string();
  return (relative == engine::kDataDirLockFile) || engine::isTemporaryFileName(name);
}

// `relative` is empty for the data dir itself. Depth starts at 0, so with kMaxDepth 3 "a/b/c/f" is
// read, while a folder inside "a/b/c" is passed over without an entry in *left.
void walk(const fs::path& root, const fs::path& relative, int depth, std::vector<StartFile>& files,
          std::vector<std::string>* left) {
  std::error_code ec;
  std::vector<fs::path> names;
  for (const fs::directory_entry& e : fs::directory_iterator(root / relative, ec))
    names.push_back(relative / e.path().filename());
  std::sort(names.begin(), names.end());
  for (const fs::path& name : names) {
    if (isOwnFile(name)) continue;
    // The status of the link itself, not its target: a link is then neither folder nor regular
    // file, and the walk cannot leave the root.
    const fs::file_status status = fs::symlink_status(root / name, ec);
    if (fs::is_directory(status)) {
      if (depth < kMaxDepth) walk(root, name, depth + 1, files, left);
      continue;
    }
    if (!fs::is_regular_file(status)) continue;
    const std::string text = name.generic_string();
    const engine::FileRead read = engine::readFile((root / name).string(), kMaxStartFileBytes);
    // The walk goes on once the list is full, so that each further file is named too.
    if (!isStartFileName(text) || !read.ok() || files.size() >= kMaxStartFiles) {
      if (left) left->push_back(text);
      continue;
    }
    files.push_back({text, read.bytes});
  }
}

}  // namespace

std::vector<StartFile> readStartFiles(const std::string& dataDir, std::vector<std::string>* left) {
  std::vector<StartFile> files;
  walk(fs::path(dataDir), fs::path(), 0, files, left);
  return files;
}

std::string dataDirContents(const std::string& dataDir) {
  std::error_code ec;
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dataDir, ec)) {
    const fs::path name = e.path().filename();
    if (!isOwnFile(name)) names.push_back(name.string());
  }
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "'" : ", '") + n + "'";
  return out;
}

std::string placeStartFiles(const std::string& dataDir, const std::vector<StartFile>& files) {
  if (const std::string held = dataDirContents(dataDir); !held.empty())
    return "it is not empty (it holds " + held + ")";
  const fs::path root(dataDir);
  // A folder comes before what is put in it, so removing in reverse order finds each folder
  // already empty.
  std::vector<fs::path> made;  // files and folders written, to take back on failure
  auto undo = [&](const std::string& why) {
    for (auto it = made.rbegin(); it != made.rend(); ++it) ::remove(it->c_str());
    return why;
  };
  for (const StartFile& file : files) {
    if (!isStartFileName(file.name)) return undo("'" + file.name + "' is not a file name inside the data dir");
    const fs::path relative(file.name);
    // Each folder on the way is made here (the data dir was empty), never one found in place.
    fs::path folder = root;
    // Stops before the last part, the file's own name: "a/b/f" makes "a", then "a/b".
    for (auto part = relative.begin(); std::next(part) != relative.end(); ++part) {
      folder /= *part;
      if (::mkdir(folder.c_str(), 0755) == 0) {
        made.push_back(folder);
      } else {
        const int error = errno;
        struct stat info {};
        // A second file in the same folder meets EEXIST here; that is accepted only for a real
        // folder this call made.
        const bool ours = error == EEXIST && ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
                          std::find(made.begin(), made.end(), folder) != made.end();
        if (!ours) return undo("cannot make folder '" + folder.string() + "': " + std::strerror(error));
      }
    }
    const fs::path path = root / relative;
    // O_EXCL refuses a name that exists already, so a name listed twice fails the whole call.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return undo("cannot write '" + path.string() + "': " + std::strerror(errno));
    // Noted before the first write, so that a half-written file is removed as well.
    made.push_back(path);
    std::size_t written = 0;
    while (written < file.bytes.size()) {
      const ssize_t n = ::write(fd, file.bytes.data() + written, file.bytes.size() - written);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        const int error = errno;
        ::close(fd);
        return undo("cannot write '" + path.string() + "': " + std::strerror(error));
      }
      written += static_cast<std::size_t>(n);
    }
    // Some file systems report a failed write only on close.
    if (::close(fd) != 0) return undo("cannot write '" + path.string() + "': " + std::strerror(errno));
  }
  return {};
}
