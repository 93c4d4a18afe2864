#pragma once
// File lookup over an assets root with ordered search paths, and the writable directory.
#include <optional>
#include <string>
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
  bool isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

  std::optional<std::string> readText(const std::string& name) const;  // looked up as above

  // The writable directory always ends with a path separator.
  void setWritablePath(const std::string& dir);
  const std::string& getWritablePath() const { return writablePath_; }

 private:
  std::string assetsRoot_;
  std::vector<std::string> searchPaths_;
  std::string writablePath_;
};

// Reads a whole file by path; nullopt when it cannot be read.
std::optional<std::string> readWholeFile(const std::string& path);
// Replaces a file atomically: temporary file in the same folder, flush, fsync, rename.
bool writeFileAtomically(const std::string& path, const std::string& bytes);

}  // namespace engine
