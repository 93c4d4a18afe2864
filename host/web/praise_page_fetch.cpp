#include "host/web/praise_page_fetch.h"

#include <filesystem>
#include <utility>

#include "engine/log.h"

PraisePageFetch::PraisePageFetch(Fetch fetch, std::function<void()> arrived)
    : fetch_(std::move(fetch)), arrived_(std::move(arrived)) {}

void PraisePageFetch::start(std::vector<std::vector<std::string>> pages) {
  if (started_) return;
  started_ = true;
  std::erase_if(pages, [](const std::vector<std::string>& files) { return files.empty(); });
  pages_ = std::move(pages);
  file_ = 0;
  next();
}

void PraisePageFetch::retry() {
  if (!started_ || fetching_ || failedPages_.empty()) return;
  pages_ = std::exchange(failedPages_, {});
  file_ = 0;
  next();
}

void PraisePageFetch::next() {
  if (pages_.empty()) {
    fetching_ = false;
    arrived_();  // what came is preloaded; a page that did not come shows without its image
    return;
  }
  fetching_ = true;
  const std::string& path = pages_.front()[file_];
  // The site is one flat folder: a file is fetched by its name, beside the page.
  fetch_(std::filesystem::path(path).filename().string(), path);
}

void PraisePageFetch::answered(bool came) {
  if (!fetching_ || pages_.empty()) return;
  std::vector<std::string>& files = pages_.front();
  if (!came && ++file_ < files.size()) return next();
  if (!came) {
    engine::log("web", "none of the praise page's files could be fetched; tried again when the page is shown again");
    failedPages_.push_back(std::move(files));
  }
  pages_.erase(pages_.begin());
  file_ = 0;
  next();
}
