// One writer per data dir: the lock is held by one process at a time, names its holder to the
// next one, goes with its holder however that ends, and its holder clears away the temporary
// files of writes that were cut short.
#include "engine/data_dir_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/files.h"

namespace fs = std::filesystem;
using engine::DataDirLock;

namespace {

class DataDirLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("ninefold-lock-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string dir() const { return dir_.string() + "/"; }
  fs::path dir_;
};

TEST_F(DataDirLockTest, OneHolderAtATimeAndTheNextOneIsToldWho) {
  DataDirLock::Result first = DataDirLock::acquire(dir());
  ASSERT_EQ(first.outcome, DataDirLock::Outcome::Held) << first.detail;
  ASSERT_TRUE(first.lock);
  // Another process, like another copy of the game, finds it taken at once.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const DataDirLock::Result second = DataDirLock::acquire(dir());
    ::_exit(second.outcome == DataDirLock::Outcome::Busy && !second.lock &&
                    second.detail == "process " + std::to_string(::getppid())
                ? 0
                : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // In this process too: a second open of the lock file does not share the first one's lock.
  EXPECT_EQ(DataDirLock::acquire(dir()).outcome, DataDirLock::Outcome::Busy);
  first.lock.reset();
  EXPECT_EQ(DataDirLock::acquire(dir()).outcome, DataDirLock::Outcome::Held);
}

TEST_F(DataDirLockTest, AKilledHolderLeavesTheDataDirFree) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    const DataDirLock::Result held = DataDirLock::acquire(dir());
    const char ok = held.outcome == DataDirLock::Outcome::Held ? 'y' : 'n';
    (void)!::write(ready[1], &ok, 1);
    ::pause();  // killed here
    ::_exit(0);
  }
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  EXPECT_EQ(DataDirLock::acquire(dir()).outcome, DataDirLock::Outcome::Busy);
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  EXPECT_EQ(DataDirLock::acquire(dir()).outcome, DataDirLock::Outcome::Held);
  ::close(ready[0]);
  ::close(ready[1]);
}

// Only this program's own temporary names go: the player's files, and files of the old pattern
// that another program might use as well, stay.
TEST_F(DataDirLockTest, TheHolderClearsAwayTemporaryFilesOfWritesCutShort) {
  const std::string kept[] = {"settings.json",
                              "\\ada13.p",
                              "settings.json.bad",
                              "notes.tmp",
                              "a.1.tmp",
                              "thesis.2024.3.tmp",
                              "settings.json.4242.1.tmp",
                              ".ninefold-settings.json.12.x.tmp",
                              ".ninefold-.1.1.tmp",
                              "ninefold.lock"};
  const std::string leftover[] = {engine::temporaryFileName("settings.json", 4242, 1),
                                  engine::temporaryFileName("\\ada13.p", 77, 123456)};
  for (const std::string& name : kept) std::ofstream(dir_ / name) << "x";
  for (const std::string& name : leftover) std::ofstream(dir_ / name) << "half";
  fs::create_directories(dir_ / engine::temporaryFileName("folder", 1, 1));  // not a file: not ours
  const DataDirLock::Result lock = DataDirLock::acquire(dir());
  ASSERT_EQ(lock.outcome, DataDirLock::Outcome::Held) << lock.detail;
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(dir_ / name)) << name;
  for (const std::string& name : leftover) EXPECT_FALSE(fs::exists(dir_ / name)) << name;
  EXPECT_TRUE(fs::is_directory(dir_ / engine::temporaryFileName("folder", 1, 1)));
  EXPECT_EQ(engine::temporaryFileName("/data/settings.json", 12, 3), "/data/.ninefold-settings.json.12.3.tmp");
}

// Anything but a regular file in the lock file's place cannot be locked; it is said what it is,
// and nothing is written through it.
TEST_F(DataDirLockTest, ALockFileThatCannotBeLockedIsUnavailable) {
  const fs::path lock = dir_ / engine::kDataDirLockFile;
  struct Case {
    const char* what;
    void (*plant)(const fs::path& lock, const fs::path& dir);
    const char* said;
  };
  const Case cases[] = {
      {"a directory", [](const fs::path& l, const fs::path&) { fs::create_directories(l); }, "is a directory"},
      {"a FIFO", [](const fs::path& l, const fs::path&) { ::mkfifo(l.c_str(), 0644); }, "is a FIFO"},
      {"a link", [](const fs::path& l, const fs::path& d) { fs::create_symlink(d / "elsewhere", l); },
       "is a symbolic link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(lock);
    c.plant(lock, dir_);
    const DataDirLock::Result result = DataDirLock::acquire(dir());
    EXPECT_EQ(result.outcome, DataDirLock::Outcome::Unavailable);
    EXPECT_FALSE(result.lock);
    EXPECT_EQ(result.detail, lock.string() + " " + c.said + ", not a file that can be locked");
    EXPECT_FALSE(fs::exists(dir_ / "elsewhere"));
  }
  const DataDirLock::Result missing = DataDirLock::acquire(dir_.string() + "/missing/");
  EXPECT_EQ(missing.outcome, DataDirLock::Outcome::Unavailable);
  EXPECT_NE(missing.detail.find("No such file or directory"), std::string::npos) << missing.detail;
}

// The holder locks first and writes its id after: one that has only locked, over an empty file
// or the id of a holder long gone, is still named.
TEST_F(DataDirLockTest, AHolderIsNamedFromTheMomentItLocks) {
  for (const std::string& content : {std::string(), std::string("4194305\n"), std::string("12")}) {
    SCOPED_TRACE(content);
    const std::string path = dir() + engine::kDataDirLockFile;
    const int holder = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    ASSERT_EQ(::write(holder, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    const DataDirLock::Result second = DataDirLock::acquire(dir());
    EXPECT_EQ(second.outcome, DataDirLock::Outcome::Busy);
    EXPECT_EQ(second.detail, "process " + std::to_string(::getpid()));
    ::close(holder);
  }
}

}  // namespace
