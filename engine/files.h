#pragma once
// File lookup over an assets root with ordered search paths, and the writable directory.
#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Files {
 public:
  // The folder that holds the shipped assets; search paths are relative to it.
  void setAssetsRoot(const std::string& root);
  const std::string& assetsRoot() const { return assetsRoot_; }

  void setSearchPaths(const std::vector<std::string>& paths);
  void addSearchPath(const std::string& path);  // appended after the existing ones
  const std::vector<std::string>& searchPaths() const { return searchPaths_; }

  // The first existing file among <root>/<searchPath>/<name>, then <root>/<name>;
  // an absolute name is taken as it is. Empty when the file exists nowhere.
  std::string fullPathForFilename(const std::string& name) const;

  std::optional<std::string> readText(const std::string& name) const;  // looked up as above

  // The writable directory always ends with a path separator.
  void setWritablePath(const std::string& dir);
  const std::string& getWritablePath() const { return writablePath_; }

  // Told the path of each file writeFileAtomically has replaced while this context lives, once
  // the new file is in place. A host whose disk is only a copy of other storage (the browser's
  // IndexedDB) persists it from here. An empty function removes it.
  void setWriteObserver(std::function<void(const std::string& path)> observer) { writeObserver_ = std::move(observer); }
  void notifyWritten(const std::string& path) const {
    if (writeObserver_) writeObserver_(path);
  }

  // Shipped files that are still on their way: a browser fetches some assets after the game has
  // started. A host marks each by its path under the assets root (root + relative path) and marks
  // it arrived once it is in place, or once it has given up on it (the screen waiting for it then
  // goes on without it, as with a missing file).
  void markComing(const std::string& path) { coming_.insert(path); }
  void markArrived(const std::string& path);
  // Whether the file a name is looked up as (fullPathForFilename's candidates) is still coming.
  bool isComing(const std::string& name) const;
  // Runs `then` now when none of the names is coming, else once the last of them has arrived.
  void whenArrived(const std::vector<std::string>& names, std::function<void()> then);

 private:
  std::string assetsRoot_;
  std::vector<std::string> searchPaths_;
  std::string writablePath_;
  std::function<void(const std::string& path)> writeObserver_;
  std::set<std::string> coming_;
  struct Waiter {
    std::vector<std::string> names;
    std::function<void()> then;
  };
  std::vector<Waiter> waiters_;
};

// What reading one file gave: its bytes, or why there are none. Only a file that does not
// exist is Missing; everything else that yields no bytes is a refusal the caller may report.
struct FileRead {
  enum class Status { Ok, Missing, NotRegular, Unreadable, TooLarge };
  Status status = Status::Missing;
  std::string bytes;
  std::string reason;  // for a log line, e.g. "Permission denied", "not a regular file"
  bool ok() const { return status == Status::Ok; }
};

// Larger than any file the game reads; callers that know their format pass a tighter cap.
inline constexpr std::size_t kDefaultReadCap = 64u << 20;

// The one way the engine reads a file by path: refuses what is not a regular file (a FIFO, a
// device, a directory; a symlink counts as its target) without blocking, and reads at most
// maxBytes; a longer file is TooLarge, its bytes not kept.
FileRead readFile(const std::string& path, std::size_t maxBytes = kDefaultReadCap);
// readFile's bytes, or nullopt for any refusal.
std::optional<std::string> readWholeFile(const std::string& path, std::size_t maxBytes = kDefaultReadCap);

// Replaces a file atomically: temporary file in the same folder, write, fsync, rename. On
// failure nothing of the new content is left behind and *why (when given) says what failed.
// The current context's write observer (Files::setWriteObserver) hears of each success.
bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string* why = nullptr);
// writeFileAtomically without telling the write observer, for a writer off the main thread
// (engine::WriteBehind), which tells it later on the main thread.
bool replaceFileAtomically(const std::string& path, const std::string& bytes, std::string* why = nullptr);

// Writes an output the user named (a state dump, a screenshot). A regular or new file is
// replaced atomically, so a failed write leaves no empty or partial file claiming success; an
// existing special file (/dev/stdout, a pipe) is written in place. Every write is checked, and
// a pipe that nobody reads is refused at once rather than waited on.
bool writeOutputFile(const std::string& path, const std::string& bytes, std::string* why = nullptr);

// The temporary file of one atomic write: "<folder>/.ninefold-<name>.<process id>.<write
// number>.tmp" beside "<folder>/<name>", so that writers never share one, and the prefix tells
// this program's temporary files from anyone else's. A process killed mid-write can leave such
// a file behind; whoever holds the data dir's lock removes them (DataDirLock).
inline constexpr const char* kTemporaryPrefix = ".ninefold-";
inline constexpr const char* kTemporarySuffix = ".tmp";
std::string temporaryFileName(const std::string& path, long processId, unsigned long write);
// A file name (no folder) of that form.
bool isTemporaryFileName(const std::string& name);

// Creates a new temporary file for `path` (a name of the form above, never one that exists) and
// opens it for writing; its descriptor, with *tempPath set, or -1 with errno set.
int createTemporaryFile(const std::string& path, std::string* tempPath);

// A test seam: called inside writeFileAtomically once the temporary file is whole and synced,
// just before it is renamed over the target. Null (the default) in the game.
using BeforeReplaceHook = void (*)(const std::string& tempPath, const std::string& targetPath);
void setBeforeReplaceHookForTests(BeforeReplaceHook hook);

}  // namespace engine
