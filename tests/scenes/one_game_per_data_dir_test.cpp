// One game per data dir: a second copy of the program started on a data dir that a running game
// holds says so in one line and stops with status 1 before it reads or writes anything there;
// once the first has ended, the data dir is free again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/scenes/pause_lose_support.h"

using namespace game_test;
using namespace pause_lose_test;

namespace {

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(OneGamePerDataDirTest, ASecondGameOnAHeldDataDirStopsAtOnceAndTouchesNothing) {
  HeadlessRun first, second, third;
  plant(first, makeSave(kEmptyBoard, kOpenTray), 3, 5);
  // The first game is held mid-run: its screenshot goes into a small pipe that is read only
  // once the second game has had its go.
  const std::string fifo = first.path("shot.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ASSERT_GT(::fcntl(reader, F_SETPIPE_SZ, 4096), 0);
  first.setCommandPrefix("exec timeout 60 ");
  int firstStatus = -1;
  std::thread running(
      [&] { firstStatus = first.run(kPrelude + dragTo(0, 7, 4, 4) + "key back\nscreenshot " + fifo + "\n"); });
  pollfd waiting{reader, POLLIN, 0};
  ASSERT_EQ(::poll(&waiting, 1, 60'000), 1) << "the first game never reached its screenshot";

  const std::string settings = first.dataDir() + "settings.json", save = first.dataDir() + core::kSavedGameFileName;
  const std::string settingsBefore = readAll(settings), saveBefore = readAll(save);
  second.setCommandPrefix("exec timeout 60 ");
  EXPECT_EQ(second.run("key back\nwait 1\nbackground\n", "--screen 540x960 --data-dir '" + first.dataDir() + "'"), 1);
  const std::string said = second.stderrText();
  EXPECT_NE(said.find("ninefold: data dir '" + first.dataDir() + "' is in use by process "), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_TRUE(second.lastDump().is_null()) << "the second game ran";
  EXPECT_EQ(readAll(settings), settingsBefore);
  EXPECT_EQ(readAll(save), saveBefore);

  ::fcntl(reader, F_SETFL, ::fcntl(reader, F_GETFL) & ~O_NONBLOCK);
  char buffer[65536];
  while (::read(reader, buffer, sizeof buffer) > 0) {
  }
  running.join();
  ::close(reader);
  EXPECT_EQ(firstStatus, 0) << first.stderrText();
  EXPECT_EQ(first.lastDump()["game"]["score"]["current"], 7);

  // Free again: the next game continues what the first one left.
  third.setCommandPrefix("exec timeout 60 ");
  ASSERT_EQ(third.run(kPrelude, "--screen 540x960 --data-dir '" + first.dataDir() + "'"), 0) << third.stderrText();
  EXPECT_EQ(third.lastDump()["game"]["score"]["current"], 7);
}
