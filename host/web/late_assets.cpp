/*
 * Works through a queue of files with one request out at a time: next() asks for the front one,
 * and answered() removes it and calls next() again. Failures collect in a second list, which
 * retry() makes the new queue.
 */
#include "host/web/late_assets.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "engine/log.h"

namespace {
std::string fileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }
}  // namespace

LateAssets::LateAssets(Fetch fetch, Mark mark) : fetch_(std::move(fetch)), mark_(std::move(mark)) {}

void LateAssets::start(std::vector<std::string> paths, const std::vector<std::string>& first) {
  if (started_) return;
  started_ = true;
  std::stable_partition(paths.begin(), paths.end(), [&](const std::string& path) {
    return std::find(first.begin(), first.end(), fileName(path)) != first.end();
  });
  // Ordered by `first` within the first group too.
  const auto firstEnd = std::find_if(paths.begin(), paths.end(), [&](const std::string& path) {
    return std::find(first.begin(), first.end(), fileName(path)) == first.end();
  });
  // Sorts by position in `first`: with `first` b, a and paths a, x, b, the partition gives a, b, x
  // and this gives b, a, x.
  std::stable_sort(paths.begin(), firstEnd, [&](const std::string& a, const std::string& b) {
    return std::find(first.begin(), first.end(), fileName(a)) < std::find(first.begin(), first.end(), fileName(b));
  });
  queue_ = std::move(paths);
  for (const std::string& path : queue_) mark_(path, true);
  next();
}

void LateAssets::retry() {
  if (!started_ || fetching_ || failed_.empty()) return;
  // Emptied here, so a file that fails again waits for the next retry() instead of looping.
  queue_ = std::exchange(failed_, {});
  for (const std::string& path : queue_) mark_(path, true);
  next();
}

void LateAssets::next() {
  // Set before the request goes out, because answered() ignores an answer while it is false.
  fetching_ = !queue_.empty();
  // The site is one flat folder: a file is fetched by its name, beside the page.
  if (fetching_) fetch_(fileName(queue_.front()), queue_.front());
}

void LateAssets::answered(bool came) {
  if (!fetching_ || queue_.empty()) return;
  std::string path = std::move(queue_.front());
  queue_.erase(queue_.begin());
  if (!came) {
    engine::log("web", "cannot fetch " + fileName(path) + " now; going on without it, and trying again later");
    failed_.push_back(path);
  }
  // The mark is lifted on failure too, or a screen would wait on.
  mark_(path, false);
  next();
}
