#pragma once
// The shipped files left out of the first data pack, so that the loading bar waits only for what
// every first screen draws: the screens' own images and the sounds are site files, fetched once
// the game has started, one at a time and the routed screen's first, each into its place under
// the assets folder. Each is told coming until it has come, or until it could not be had (the
// screen waiting for it then goes on without it, and it is tried again on retry()).
#include <functional>
#include <string>
#include <vector>

class LateAssets {
 public:
  // Fetches a site file by name into the program's files at a path; answered() is called when it
  // has come or cannot be had.
  using Fetch = std::function<void(const std::string& name, const std::string& path)>;
  // A file's path is coming (true) or no longer (false: in place, or given up).
  using Mark = std::function<void(const std::string& path, bool coming)>;
  LateAssets(Fetch fetch, Mark mark);

  // Marks every path coming and starts fetching them, once: those whose file name is in `first`
  // before the others, each group in the order given.
  void start(std::vector<std::string> paths, const std::vector<std::string>& first);
  // The file asked for came (written at its path) or cannot be had.
  void answered(bool came);
  // The files that could not be had are fetched again (the network may be back).
  void retry();

  bool fetching() const { return fetching_; }
  const std::vector<std::string>& failed() const { return failed_; }

 private:
  void next();

  Fetch fetch_;
  Mark mark_;
  bool started_ = false;
  bool fetching_ = false;
  std::vector<std::string> queue_;  // still to fetch, the one in hand first
  std::vector<std::string> failed_;
};
