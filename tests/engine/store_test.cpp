// The key/value store: types, atomic replacement, unparseable files kept aside, unreadable and
// special files refused and left alone; reading and writing files by path; file lookup.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/context.h"
#include "engine/data_dir_lock.h"
#include "engine/files.h"
#include "engine/store.h"

namespace fs = std::filesystem;
using engine::Store;

namespace {

class TempDir {
 public:
  TempDir() {
    path_ =
        fs::temp_directory_path() / ("ninefold-store-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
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

// The flush must leave the old file itself (same inode, same bytes) alone until one rename
// swaps in a new file that is already whole: a kill at any point then leaves one whole file.
struct ReplaceWitness {
  static inline ino_t oldInode = 0;
  static inline std::string oldText, target;
  static inline int calls = 0;
  static inline bool oldFileUntouched = false, tempWhole = false;
  static void check(const std::string& temp, const std::string& path) {
    ++calls;
    struct stat now {};
    std::ifstream in(path, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    oldFileUntouched = path == target && ::stat(path.c_str(), &now) == 0 && now.st_ino == oldInode && text == oldText;
    tempWhole = nlohmann::json::parse(std::ifstream(temp), nullptr, false).is_object();
  }
  static void killHere(const std::string&, const std::string&) { ::raise(SIGKILL); }
};

// The witness's record starts afresh for each test, so the test also holds when repeated in one
// process (--gtest_repeat).
class StoreReplaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ReplaceWitness::calls = 0;
    ReplaceWitness::oldFileUntouched = ReplaceWitness::tempWhole = false;
    ReplaceWitness::oldText.clear();
    ReplaceWitness::target.clear();
  }
  void TearDown() override { engine::setBeforeReplaceHookForTests(nullptr); }
};

TEST_F(StoreReplaceTest, FlushLeavesTheOldFileUntouchedUntilTheRename) {
  TempDir tmp;
  Store store;
  store.open(tmp.dir());
  store.setStringForKey("blob", std::string(4096, 'a'));
  ASSERT_TRUE(store.flush());
  struct stat before {};
  ASSERT_EQ(::stat(tmp.file("settings.json").c_str(), &before), 0);
  ReplaceWitness::oldInode = before.st_ino;
  std::ifstream in(tmp.file("settings.json"), std::ios::binary);
  ReplaceWitness::oldText.assign(std::istreambuf_iterator<char>(in), {});
  ReplaceWitness::target = tmp.file("settings.json");

  engine::setBeforeReplaceHookForTests(&ReplaceWitness::check);
  store.setStringForKey("blob", std::string(4096, 'b'));
  const bool flushed = store.flush();
  engine::setBeforeReplaceHookForTests(nullptr);
  ASSERT_TRUE(flushed);
  EXPECT_EQ(ReplaceWitness::calls, 1) << "the new content must go through a temporary file";
  EXPECT_TRUE(ReplaceWitness::oldFileUntouched);
  EXPECT_TRUE(ReplaceWitness::tempWhole);
  Store after;
  after.open(tmp.dir());
  EXPECT_EQ(after.getStringForKey("blob"), std::string(4096, 'b'));
}

TEST_F(StoreReplaceTest, ProcessKilledJustBeforeTheRenameKeepsTheOldFile) {
  TempDir tmp;
  {
    Store seed;
    seed.open(tmp.dir());
    seed.setStringForKey("blob", "old");
    ASSERT_TRUE(seed.flush());
  }
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Store store;
    store.open(tmp.dir());
    store.setStringForKey("blob", "new");
    engine::setBeforeReplaceHookForTests(&ReplaceWitness::killHere);
    store.flush();
    ::_exit(0);  // not reached: the hook kills the process
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the flush never reached the rename";

  Store after;
  after.open(tmp.dir());
  EXPECT_FALSE(fs::exists(tmp.file("settings.json.bad")));
  EXPECT_EQ(after.getStringForKey("blob"), "old");
  // The killed one's temporary file is its own; the next holder of the data dir clears it away.
  const auto leftovers = [&] {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(tmp.dir()))
      n += engine::isTemporaryFileName(entry.path().filename().string());
    return n;
  };
  EXPECT_EQ(leftovers(), 1);
  after.setStringForKey("blob", "newer");
  ASSERT_TRUE(after.flush());
  {
    const engine::DataDirLock::Result lock = engine::DataDirLock::acquire(tmp.dir());
    ASSERT_EQ(lock.outcome, engine::DataDirLock::Outcome::Held) << lock.detail;
    EXPECT_EQ(leftovers(), 0);
  }
  Store again;
  again.open(tmp.dir());
  EXPECT_EQ(again.getStringForKey("blob"), "newer");
}

// Every replacement writes a temporary file of its own (this process's id and a running
// number), so two writers of one file, two processes or two threads, never truncate or rename
// each other's half-written file: a reader meanwhile always finds one whole version.
TEST(FilesTest, WritersOfOneFileNeverShareATemporaryFile) {
  TempDir tmp;
  const std::string target = tmp.file("game");
  std::vector<std::string> temps;
  static std::vector<std::string>* seen = nullptr;
  seen = &temps;
  engine::setBeforeReplaceHookForTests([](const std::string& temp, const std::string&) { seen->push_back(temp); });
  EXPECT_TRUE(engine::writeFileAtomically(target, "one"));
  EXPECT_TRUE(engine::writeOutputFile(target, "two"));
  engine::setBeforeReplaceHookForTests(nullptr);
  ASSERT_EQ(temps.size(), 2u);
  EXPECT_NE(temps[0], temps[1]);
  for (const std::string& temp : temps) {
    EXPECT_TRUE(engine::isTemporaryFileName(fs::path(temp).filename().string())) << temp;
    EXPECT_NE(temp.find("game." + std::to_string(::getpid()) + "."), std::string::npos) << temp;
  }

  // Two processes replacing the same file as fast as they can, while this one reads it.
  constexpr int kWrites = 150;
  const std::string versions[2] = {std::string(8192, 'a'), std::string(8192, 'b')};
  ASSERT_TRUE(engine::writeFileAtomically(target, versions[0]));
  pid_t writers[2];
  for (int w = 0; w < 2; ++w) {
    writers[w] = ::fork();
    ASSERT_GE(writers[w], 0);
    if (writers[w] == 0) {
      int failed = 0;
      for (int i = 0; i < kWrites; ++i) failed += !engine::writeFileAtomically(target, versions[w]);
      ::_exit(failed == 0 ? 0 : 1);
    }
  }
  int torn = 0, reads = 0;
  int statuses[2] = {-1, -1};
  while (statuses[0] < 0 || statuses[1] < 0) {
    std::ifstream in(target, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    ++reads;
    torn += text != versions[0] && text != versions[1];
    for (int w = 0; w < 2; ++w) {
      int status = 0;
      if (statuses[w] < 0 && ::waitpid(writers[w], &status, WNOHANG) == writers[w])
        statuses[w] = WIFEXITED(status) ? WEXITSTATUS(status) : 100;
    }
  }
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  // A writer whose temporary file another truncated or renamed away would fail its rename.
  EXPECT_EQ(statuses[0], 0);
  EXPECT_EQ(statuses[1], 0);
  for (const auto& entry : fs::directory_iterator(tmp.dir()))
    EXPECT_FALSE(engine::isTemporaryFileName(entry.path().filename().string())) << entry.path();
}

// Runs `body` as a user who cannot read a mode-000 file: the caller itself when it is not root,
// otherwise a forked child that has become nobody (root reads any file). The body's result is
// its exit status, 0 for success.
static int asUnprivilegedUser(const std::function<int()>& body) {
  if (::geteuid() != 0) return body();
  pid_t child = ::fork();
  if (child < 0) return 100;
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(101);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 102;
}

TEST(StoreTest, AFileThatExistsButCannotBeReadIsNeverWrittenOver) {
  TempDir tmp;
  const nlohmann::json kept = {{"key_score_best_encrypt", "AbCdEfGhIjKl"}, {"k_theme", 0}};
  writeFile(tmp.file("settings.json"), kept.dump());
  fs::permissions(tmp.file("settings.json"), fs::perms::none);
  fs::permissions(tmp.dir(), fs::perms::all);  // the unprivileged user may replace files here
  const int status = asUnprivilegedUser([&] {
    Store store;
    store.open(tmp.dir());
    if (!store.values().empty()) return 1;
    if (!store.isWriteProtected()) return 2;
    // The game plays on with defaults held in memory, but nothing reaches the disk.
    store.setIntegerForKey("k_theme", 1);
    if (store.flush()) return 3;
    if (store.getIntegerForKey("k_theme") != 1) return 4;
    return 0;
  });
  EXPECT_EQ(status, 0);
  fs::permissions(tmp.file("settings.json"), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(nlohmann::json::parse(std::ifstream(tmp.file("settings.json"))), kept);
  EXPECT_FALSE(fs::exists(tmp.file("settings.json.bad")));
}

// An unparseable file that cannot be moved aside (its folder is not writable) stays where it
// is, and the store must then never write over it: it is all there is of the player's scores.
TEST(StoreTest, AnUnparseableFileThatCannotBeKeptAsideIsNeverWrittenOver) {
  TempDir tmp;
  writeFile(tmp.file("settings.json"), "{\"key_score_best_encrypt\": \"AbC");
  fs::permissions(tmp.file("settings.json"),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(tmp.dir(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
  const int status = asUnprivilegedUser([&] {
    // Not writable for this user: no rename can happen in the folder.
    if (::access(tmp.dir().c_str(), W_OK) == 0) return 10;
    Store store;
    store.open(tmp.dir());
    if (!store.values().empty()) return 1;
    if (!store.isWriteProtected()) return 2;
    store.setIntegerForKey("k_theme", 0);
    if (store.flush()) return 3;
    return 0;
  });
  fs::permissions(tmp.dir(), fs::perms::all);
  if (status == 10) GTEST_SKIP() << "the folder stays writable for this user";
  EXPECT_EQ(status, 0);
  std::ifstream in(tmp.file("settings.json"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{\"key_score_best_encrypt\": \"AbC");
  EXPECT_FALSE(fs::exists(tmp.file("settings.json.bad")));
}

TEST(StoreTest, SpecialFilesInPlaceOfTheSettingsAreRefusedAtOnce) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
      {"directory", [](const std::string& p) { fs::create_directories(p + "/inner"); }},
      {"symlink to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }},
      {"symlink to /dev/urandom", [](const std::string& p) { fs::create_symlink("/dev/urandom", p); }},
  };
  for (const Case& c : cases) {
    TempDir tmp;
    c.make(tmp.file("settings.json"));
    Store store;
    store.open(tmp.dir());  // would block on the FIFO, or never end on /dev/zero
    EXPECT_TRUE(store.values().empty()) << c.what;
    EXPECT_TRUE(store.isWriteProtected()) << c.what;
    store.setBoolForKey("sfx_enable", false);
    EXPECT_FALSE(store.flush()) << c.what;
    EXPECT_FALSE(fs::is_regular_file(tmp.file("settings.json"))) << c.what << ": replaced";
  }
}

TEST(StoreTest, RepeatedCorruptionKeepsTheEarlierCopiesNumbered) {
  TempDir tmp;
  const std::string bad = tmp.file("settings.json.bad");
  auto read = [](const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  for (int i = 1; i <= 5; ++i) {
    writeFile(tmp.file("settings.json"), "{broken " + std::to_string(i));
    Store store;
    store.open(tmp.dir());
    EXPECT_TRUE(store.values().empty());
    EXPECT_FALSE(store.isWriteProtected());
  }
  // The newest copy has the plain name, older ones count up; beyond those the oldest goes.
  EXPECT_EQ(read(bad), "{broken 5");
  EXPECT_EQ(read(bad + ".1"), "{broken 4");
  EXPECT_EQ(read(bad + ".2"), "{broken 3");
  EXPECT_FALSE(fs::exists(bad + ".3"));
}

TEST(StoreTest, AHugeSettingsFileIsKeptAsideWithoutReadingIt) {
  TempDir tmp;
  {
    std::ofstream out(tmp.file("settings.json"));
    out << "{\"k\": \"";
    out << std::string(Store::kMaxFileBytes, 'x');
    out << "\"}";
  }
  Store store;
  store.open(tmp.dir());
  EXPECT_TRUE(store.values().empty());
  EXPECT_TRUE(fs::exists(tmp.file("settings.json.bad")));
  EXPECT_TRUE(store.flush());
}

TEST(FilesTest, ReadFileTellsMissingFromRefused) {
  using S = engine::FileRead::Status;
  TempDir tmp;
  writeFile(tmp.file("ten"), "0123456789");
  ASSERT_EQ(::mkfifo(tmp.file("fifo").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", tmp.file("zero"));
  fs::create_symlink(tmp.file("ten"), tmp.file("link-to-ten"));
  fs::create_directories(tmp.file("dir"));
  struct Case {
    std::string path;
    size_t cap;
    S status;
  } cases[] = {
      {tmp.file("missing"), 100, S::Missing},
      {tmp.file("ten"), 10, S::Ok},
      {tmp.file("ten"), 9, S::TooLarge},
      {tmp.file("link-to-ten"), 100, S::Ok},
      {tmp.file("dir"), 100, S::NotRegular},
      {tmp.file("fifo"), 100, S::NotRegular},
      {tmp.file("zero"), 100, S::NotRegular},
      {"/proc/self/status", 1 << 20, S::Ok},  // a regular file whose size reads as 0
      {"/proc/self/status", 8, S::TooLarge},
  };
  for (const Case& c : cases) {
    const engine::FileRead read = engine::readFile(c.path, c.cap);
    EXPECT_EQ(read.status, c.status) << c.path << " cap " << c.cap;
    if (c.status != S::Ok) {
      EXPECT_TRUE(read.bytes.empty()) << c.path;
      EXPECT_FALSE(read.reason.empty()) << c.path;
    }
  }
  EXPECT_EQ(engine::readFile(tmp.file("ten"), 10).bytes, "0123456789");
  EXPECT_FALSE(engine::readFile("/proc/self/status").bytes.empty());

  writeFile(tmp.file("secret"), "x");
  fs::permissions(tmp.file("secret"), fs::perms::none);
  fs::permissions(tmp.dir(), fs::perms::all);
  EXPECT_EQ(asUnprivilegedUser([&] { return engine::readFile(tmp.file("secret")).status == S::Unreadable ? 0 : 1; }),
            0);
}

TEST(FilesTest, OutputFilesAreWholeOrAbsent) {
  TempDir tmp;
  std::string why;
  EXPECT_TRUE(engine::writeOutputFile(tmp.file("out.json"), "{}\n", &why)) << why;
  EXPECT_TRUE(engine::writeOutputFile(tmp.file("out.json"), "{\"a\": 1}\n", &why)) << why;
  std::ifstream in(tmp.file("out.json"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{\"a\": 1}\n");
  EXPECT_FALSE(fs::exists(tmp.file("out.json.tmp")));
  // A device is written in place, and its failure is reported.
  EXPECT_TRUE(engine::writeOutputFile("/dev/null", "x", &why)) << why;
  EXPECT_FALSE(engine::writeOutputFile("/dev/full", "x", &why));
  EXPECT_NE(why.find("No space"), std::string::npos) << why;
  EXPECT_FALSE(engine::writeOutputFile(tmp.file("no/such/dir/out.json"), "x", &why));
  EXPECT_FALSE(fs::exists(tmp.file("no")));
  fs::create_directories(tmp.file("adir"));
  EXPECT_FALSE(engine::writeOutputFile(tmp.file("adir"), "x", &why));
  EXPECT_TRUE(fs::is_directory(tmp.file("adir")));
}

TEST(StoreTest, FlushIntoAMissingDirectoryFails) {
  Store store;
  store.open("/nonexistent-ninefold-dir/");
  store.setBoolForKey("x", true);
  EXPECT_FALSE(store.flush());
  EXPECT_TRUE(store.getBoolForKey("x"));  // still in memory
}

// The observer hears of each whole replacement (the store's flush included) and of nothing that
// failed, so a copy kept elsewhere follows exactly the files on disk.
TEST(FilesTest, WriteObserverHearsOfEachCompletedReplacementOnly) {
  TempDir tmp;
  std::vector<std::string> heard;
  engine::Context context;
  context.files().setWriteObserver([&](const std::string& path) {
    heard.push_back(path);
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    heard.push_back(text);  // what the file holds when it is announced
  });
  EXPECT_TRUE(engine::writeFileAtomically(tmp.file("game"), "two"));
  EXPECT_FALSE(engine::writeFileAtomically(tmp.file("missing/game"), "lost"));
  Store store;
  store.open(tmp.dir());
  store.setIntegerForKey("n", 1);
  EXPECT_TRUE(store.flush());
  context.files().setWriteObserver(nullptr);
  EXPECT_TRUE(engine::writeFileAtomically(tmp.file("game"), "unheard"));
  ASSERT_EQ(heard.size(), 4u);
  EXPECT_EQ(heard[0], tmp.file("game"));
  EXPECT_EQ(heard[1], "two");
  EXPECT_EQ(heard[2], store.filePath());
  EXPECT_EQ(heard[3], "{");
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
  // Given relative to the working directory, the root still finds the files, and a path it
  // found resolves to itself.
  files.setAssetsRoot(fs::relative(tmp.dir(), fs::current_path()).string());
  const std::string found = files.fullPathForFilename("a.png");
  EXPECT_TRUE(fs::equivalent(found, tmp.file("img4x/a.png"))) << found;
  EXPECT_EQ(files.fullPathForFilename(found), found);
}
