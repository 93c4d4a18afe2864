// The write-behind: batches written in order, each stopping at its first failure, a waiting
// batch replaced by a newer snapshot of the same files, the store's flush waiting for what was
// handed over, nothing lost at the end, and the write observer told on the caller's thread.
#include "engine/write_behind.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/context.h"
#include "engine/files.h"
#include "engine/store.h"

namespace fs = std::filesystem;
using engine::WriteBehind;

namespace {

class TempDir {
 public:
  TempDir() {
    path_ = fs::temp_directory_path() / ("ninefold-writes-" + std::to_string(::getpid()) + "-" + std::to_string(n_++));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  std::string dir() const { return path_.string() + "/"; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
  static inline int n_ = 0;
};

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The file layer's hook before each rename, on whichever thread writes: it records the target
// and what is being put there, and may hold the writer.
struct ReplaceWatch {
  std::mutex mutex;
  std::vector<std::string> landed;  // "<name>=<bytes>" in the order of the renames
  std::function<void()> hold;

  static ReplaceWatch*& current() {
    static ReplaceWatch* watch = nullptr;
    return watch;
  }
  static void hook(const std::string& temp, const std::string& target) {
    ReplaceWatch* w = current();
    if (!w) return;
    if (w->hold) w->hold();
    std::lock_guard lock(w->mutex);
    w->landed.push_back(fs::path(target).filename().string() + "=" + readAll(temp));
  }
  ReplaceWatch() {
    current() = this;
    engine::setBeforeReplaceHookForTests(&ReplaceWatch::hook);
  }
  ~ReplaceWatch() {
    engine::setBeforeReplaceHookForTests(nullptr);
    current() = nullptr;
  }
  std::vector<std::string> sequence() {
    std::lock_guard lock(mutex);
    return landed;
  }
};

}  // namespace

TEST(WriteBehindTest, ABatchIsWrittenInOrderAndStopsAtItsFirstFailure) {
  for (bool worker : {false, true}) {
    SCOPED_TRACE(worker ? "on a worker" : "in the caller's frame");
    TempDir tmp;
    // A directory with something in it cannot be replaced by a file.
    fs::create_directories(tmp.file("blocked") + "/inside");
    WriteBehind writes;
    if (worker) writes.startWorker();
    std::vector<WriteBehind::Outcome> told;
    const auto tell = [&told](const WriteBehind::Outcome& o) { told.push_back(o); };
    writes.submit({{tmp.file("a"), "1"}, {tmp.file("b"), "2"}, {tmp.file("c"), "3"}}, tell);
    writes.submit({{tmp.file("d"), "4"}, {tmp.file("blocked"), "5"}, {tmp.file("e"), "6"}}, tell);
    writes.drain();
    EXPECT_FALSE(writes.busy());
    ASSERT_EQ(told.size(), 2u);
    EXPECT_TRUE(told[0].ok);
    EXPECT_EQ(told[0].written, 3u);
    EXPECT_EQ(readAll(tmp.file("a")) + readAll(tmp.file("b")) + readAll(tmp.file("c")), "123");
    EXPECT_FALSE(told[1].ok);
    EXPECT_EQ(told[1].written, 1u);
    EXPECT_NE(told[1].why.find("cannot rename"), std::string::npos) << told[1].why;
    EXPECT_NE(told[1].why.find("Is a directory"), std::string::npos) << told[1].why;
    EXPECT_EQ(readAll(tmp.file("d")), "4");
    EXPECT_FALSE(fs::exists(tmp.file("e"))) << "a file after the failed one was written";
    for (const auto& entry : fs::directory_iterator(tmp.dir()))
      EXPECT_FALSE(engine::isTemporaryFileName(entry.path().filename().string())) << entry.path();
  }
}

TEST(WriteBehindTest, ALaterSnapshotNeverLandsBeforeAnEarlierOne) {
  TempDir tmp;
  ReplaceWatch watch;
  std::mutex gate;
  std::unique_lock closed(gate);
  bool entered = false;
  std::mutex enteredMutex;
  watch.hold = [&] {
    {
      std::lock_guard lock(enteredMutex);
      if (entered) return;
      entered = true;
    }
    std::lock_guard wait(gate);  // until the test opens the gate
  };
  WriteBehind writes;
  writes.startWorker();
  std::vector<std::string> told;
  const auto batch = [&](const std::string& tag) {
    return std::vector<WriteBehind::File>{{tmp.file("settings"), tag}, {tmp.file("game"), tag}};
  };
  const auto tell = [&told](const std::string& tag) {
    return [&told, tag](const WriteBehind::Outcome& o) { told.push_back(tag + (o.ok ? "" : " failed")); };
  };
  writes.submit(batch("A"), tell("A"));
  // A is being written (held before its first rename) when B and C come.
  for (int i = 0; i < 2000; ++i) {
    std::lock_guard lock(enteredMutex);
    if (entered) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  writes.submit(batch("B"), tell("B"));
  writes.submit(batch("C"), tell("C"));
  writes.submit({{tmp.file("other"), "D"}}, tell("D"));  // other files: queued, never merged
  EXPECT_TRUE(writes.busy());
  closed.unlock();
  writes.drain();
  EXPECT_EQ(watch.sequence(), (std::vector<std::string>{"settings=A", "game=A", "settings=C", "game=C", "other=D"}));
  EXPECT_EQ(told, (std::vector<std::string>{"A", "C", "D"}));
  EXPECT_EQ(writes.superseded(), 1u);
  EXPECT_EQ(readAll(tmp.file("settings")) + readAll(tmp.file("game")), "CC");
}

TEST(WriteBehindTest, TheStoresFlushWaitsForTheWritesHandedOver) {
  TempDir tmp;
  ReplaceWatch watch;
  // The batch's rename is slow; a flush that did not wait would land first and be overwritten
  // by the older text.
  watch.hold = [] { std::this_thread::sleep_for(std::chrono::milliseconds(60)); };
  engine::Context context;
  engine::Store& store = context.store();
  store.open(tmp.dir());
  store.writeBehind().startWorker();
  store.setIntegerForKey("moves", 1);
  store.writeBehind().submit({{store.filePath(), store.serialized()}}, nullptr);
  store.setIntegerForKey("moves", 2);
  ASSERT_TRUE(store.flush());
  const auto stored = nlohmann::json::parse(readAll(store.filePath()));
  EXPECT_EQ(stored["moves"], 2);
  EXPECT_EQ(watch.sequence().size(), 2u);
}

TEST(WriteBehindTest, NothingHandedOverIsLostWhenItEnds) {
  TempDir tmp;
  ReplaceWatch watch;
  watch.hold = [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); };
  {
    WriteBehind writes;
    writes.startWorker();
    writes.submit({{tmp.file("first"), "1"}}, nullptr);
    writes.submit({{tmp.file("second"), "2"}}, nullptr);
  }
  EXPECT_EQ(readAll(tmp.file("first")), "1");
  EXPECT_EQ(readAll(tmp.file("second")), "2");
}

TEST(WriteBehindTest, TheWriteObserverHearsOnTheThreadThatDelivers) {
  TempDir tmp;
  engine::Context context;
  std::vector<std::pair<std::string, std::thread::id>> heard;
  context.files().setWriteObserver(
      [&heard](const std::string& path) { heard.emplace_back(path, std::this_thread::get_id()); });
  WriteBehind writes;
  writes.startWorker();
  writes.submit({{tmp.file("a"), "1"}, {tmp.file("b"), "2"}}, nullptr);
  while (writes.busy()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(heard.empty()) << "told before deliver()";
  EXPECT_TRUE(writes.deliver());
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].first, tmp.file("a"));
  EXPECT_EQ(heard[1].first, tmp.file("b"));
  for (const auto& [path, thread] : heard) EXPECT_EQ(thread, std::this_thread::get_id()) << path;
  EXPECT_FALSE(writes.deliver()) << "told twice";
}
