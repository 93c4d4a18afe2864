// The key/value store: types, atomic replacement, unreadable files kept aside; file lookup.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/files.h"
#include "engine/store.h"

namespace fs = std::filesystem;
using engine::Store;

namespace {

class TempDir {
 public:
  TempDir() {
    path_ = fs::temp_directory_path() / ("ninefold-store-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(counter_++));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  std::string dir() const { return path_.string() + "/"; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
  static inline int counter_ = 0;
};

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

}  // namespace

TEST(StoreTest, RoundTripOfTheThreeTypes) {
  TempDir tmp;
  {
    Store store;
    store.open(tmp.dir());
    store.setBoolForKey("sfx_enable", false);
    store.setIntegerForKey("k_theme", 0);
    store.setIntegerForKey("negative", -42);
    store.setStringForKey("key_score_best_encrypt", "AbC+/=");
    ASSERT_TRUE(store.flush());
  }
  Store again;
  again.open(tmp.dir());
  EXPECT_FALSE(again.getBoolForKey("sfx_enable", true));
  EXPECT_EQ(again.getIntegerForKey("k_theme", 1), 0);
  EXPECT_EQ(again.getIntegerForKey("negative"), -42);
  EXPECT_EQ(again.getStringForKey("key_score_best_encrypt"), "AbC+/=");
  // Absent keys and keys of another type read as the default.
  EXPECT_TRUE(again.getBoolForKey("missing", true));
  EXPECT_EQ(again.getIntegerForKey("sfx_enable", 7), 7);
  // The file is the documented JSON object.
  auto doc = nlohmann::json::parse(std::ifstream(tmp.file("settings.json")));
  EXPECT_EQ(doc["sfx_enable"], false);
  EXPECT_EQ(doc["k_theme"], 0);
}

TEST(StoreTest, UnreadableFileIsKeptAsideAndReadAsEmpty) {
  for (const char* bad : {"{\"k_theme\": 1", "[1, 2]", "\x01\x02garbage"}) {
    TempDir tmp;
    writeFile(tmp.file("settings.json"), bad);
    Store store;
    store.open(tmp.dir());
    EXPECT_TRUE(store.values().empty()) << bad;
    EXPECT_TRUE(fs::exists(tmp.file("settings.json.bad"))) << bad;
    std::ifstream kept(tmp.file("settings.json.bad"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), bad);
    store.setIntegerForKey("k_theme", 0);
    EXPECT_TRUE(store.flush());
    Store again;
    again.open(tmp.dir());
    EXPECT_EQ(again.getIntegerForKey("k_theme", 1), 0);
  }
}

TEST(StoreTest, ProcessKilledMidFlushLeavesAWholeFile) {
  TempDir tmp;
  {
    Store seed;
    seed.open(tmp.dir());
    seed.setStringForKey("blob", std::string(1 << 20, 'a'));
    ASSERT_TRUE(seed.flush());
  }
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Store store;
    store.open(tmp.dir());
    for (int i = 0;; ++i) {
      store.setStringForKey("blob", std::string(1 << 20, i % 2 ? 'a' : 'b'));
      store.flush();
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);

  Store after;
  after.open(tmp.dir());
  EXPECT_FALSE(fs::exists(tmp.file("settings.json.bad")));
  const std::string blob = after.getStringForKey("blob");
  ASSERT_EQ(blob.size(), 1u << 20);
  EXPECT_TRUE(blob == std::string(1 << 20, 'a') || blob == std::string(1 << 20, 'b'));
}

TEST(StoreTest, FlushIntoAMissingDirectoryFails) {
  Store store;
  store.open("/nonexistent-ninefold-dir/");
  store.setBoolForKey("x", true);
  EXPECT_FALSE(store.flush());
  EXPECT_TRUE(store.getBoolForKey("x"));  // still in memory
}

TEST(FilesTest, SearchPathsInOrderThenTheRoot) {
  TempDir tmp;
  fs::create_directories(tmp.file("img4x"));
  fs::create_directories(tmp.file("fonts"));
  writeFile(tmp.file("img4x/a.png"), "1");
  writeFile(tmp.file("fonts/a.png"), "2");
  writeFile(tmp.file("fonts/f.ttf"), "3");
  writeFile(tmp.file("sfx_001.mp3"), "4");
  engine::Files files;
  files.setAssetsRoot(tmp.dir());
  files.setSearchPaths({"img4x"});
  files.addSearchPath("9patch");
  files.addSearchPath("fonts");
  EXPECT_EQ(files.fullPathForFilename("a.png"), tmp.file("img4x/a.png"));
  EXPECT_EQ(files.fullPathForFilename("f.ttf"), tmp.file("fonts/f.ttf"));
  EXPECT_EQ(files.fullPathForFilename("sfx_001.mp3"), tmp.file("sfx_001.mp3"));
  EXPECT_EQ(files.fullPathForFilename("missing.png"), "");
  EXPECT_EQ(files.readText("fonts/f.ttf").value_or(""), "3");
  files.setWritablePath(tmp.dir() + "data");
  EXPECT_EQ(files.getWritablePath().back(), '/');
}
