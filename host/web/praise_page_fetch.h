#pragma once
// The praise page is left out of the browser's data pack, so that the loading bar waits for
// less: once the routed screen is up, the one of its files this frame needs is fetched from the
// site (the service worker keeps it for offline play), the next best when that one cannot be
// had, and the page is preloaded when it has come.
#include <functional>
#include <string>
#include <vector>

class PraisePageFetch {
 public:
  // Fetches a site file by name into the program's files at a path; answered() is called when
  // it has come or cannot be had.
  using Fetch = std::function<void(const std::string& name, const std::string& path)>;
  PraisePageFetch(Fetch fetch, std::function<void()> arrived);

  // Starts fetching, once: the files of each page best first (clear_effects::praisePageFiles).
  void start(std::vector<std::vector<std::string>> pages);
  // The file asked for came (written at its path) or cannot be had.
  void answered(bool came);
  // A page none of whose files could be had (the network was down, say) is tried again.
  void retry();

 private:
  void next();

  Fetch fetch_;
  std::function<void()> arrived_;
  bool started_ = false;
  bool fetching_ = false;
  std::vector<std::vector<std::string>> pages_;  // still to fetch, the one in hand first
  size_t file_ = 0;                              // in pages_.front()
  std::vector<std::vector<std::string>> failedPages_;
};
