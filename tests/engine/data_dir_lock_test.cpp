// One writer per data dir: the lock is held by one process at a time, names its holder to the
// next one, goes with its holder however that ends, and its holder clears away the temporary
// files of writes that were cut short.
#include "engine/data_dir_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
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

TEST_F(DataDirLockTest, TheHolderClearsAwayTemporaryFilesOfWritesCutShort) {
  const std::string kept[] = {"settings.json",          "\\ada13.p",    "settings.json.bad", "notes.tmp", "a.1.tmp",
                              "settings.json.12.x.tmp", "ninefold.lock"};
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
}

TEST_F(DataDirLockTest, ALockFileThatCannotBeUsedIsReported) {
  fs::create_directories(dir_ / engine::kDataDirLockFile);
  DataDirLock::Result dirInPlace = DataDirLock::acquire(dir());
  EXPECT_EQ(dirInPlace.outcome, DataDirLock::Outcome::Unavailable);
  EXPECT_FALSE(dirInPlace.lock);
  EXPECT_FALSE(dirInPlace.detail.empty());
  fs::remove(dir_ / engine::kDataDirLockFile);
  // A link planted in its place is not followed.
  fs::create_symlink(dir_ / "elsewhere", dir_ / engine::kDataDirLockFile);
  EXPECT_EQ(DataDirLock::acquire(dir()).outcome, DataDirLock::Outcome::Unavailable);
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere"));
  EXPECT_EQ(DataDirLock::acquire(dir_.string() + "/missing/").outcome, DataDirLock::Outcome::Unavailable);
}

}  // namespace
