// The recorder's script: waits bring a replay to each input's frame, an input line runs one
// frame, the background costs none, and what it writes parses back to the same inputs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "host/input_recorder.h"
#include "host/script.h"

namespace {
constexpr double kStep = 1.0 / 60;
using P = engine::Director::TouchPhase;

std::string record(const std::function<void(InputRecorder&)>& inputs) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("ninefold-rec-" + std::to_string(::getpid()) + ".txt")).string();
  InputRecorder recorder(kStep, "first line\nsecond line");
  EXPECT_TRUE(recorder.open(path, nullptr));
  inputs(recorder);
  EXPECT_TRUE(recorder.close(nullptr));
  std::ifstream in(path);
  std::string text(std::istreambuf_iterator<char>(in), {});
  std::filesystem::remove(path);
  return text;
}
}  // namespace

TEST(InputRecorderTest, WritesEachInputAtItsFrame) {
  const std::string text = record([](InputRecorder& r) {
    r.touch(P::Began, 0, {100.25f, 200.125f}, 90 * kStep);  // frame 90: wait 90 frames
    r.touch(P::Moved, 0, {101, 201}, 91 * kStep);           // the next frame: no wait
    r.touch(P::Ended, 0, {102, 202}, 95 * kStep + 1e-7);    // summed float steps drift a little
    r.background(96 * kStep);
    r.foreground(96 * kStep);  // no frame ran in the background
    r.key(engine::KeyCode::KEY_BACK, 96 * kStep);
    r.key(engine::KeyCode::KEY_3, 98 * kStep);
    r.key(engine::KeyCode::KEY_NONE, 99 * kStep);   // no key the game plays with: nothing
    r.touch(P::Cancelled, 0, {0, 0}, 200 * kStep);  // the script has no word for it
  });
  EXPECT_EQ(text,
            "# first line\n# second line\n"
            "wait 1.5\ndown 100.25 200.125 0\nmove 101 201 0\nwait 0.050000000000000003\nup 102 202 0\n"
            "background\nforeground\nkey back\nwait 0.016666666666666666\nkey 3\n");
  auto parsed = parseScript(text);
  ASSERT_TRUE(std::holds_alternative<std::vector<ScriptCommand>>(parsed)) << std::get<std::string>(parsed);
  const auto& commands = std::get<std::vector<ScriptCommand>>(parsed);
  ASSERT_EQ(commands.size(), 10u);
  EXPECT_EQ(commands[9].key, engine::KeyCode::KEY_3);
  // The replay's frame count for the wait: ceil(T / step) as the host computes it.
  EXPECT_EQ(std::lround(std::ceil(commands[3].numbers[0] / kStep - 1e-9)), 3);
}

// Touch points are floats of the design space; the script must give every one of them back
// exactly, or a replay's drop lands a hair away from the recorded one.
TEST(InputRecorderTest, CoordinatesParseBackToTheSameFloats) {
  const engine::Vec2 points[] = {{0.1f, 0.2f},
                                 {639.999939f, 1135.99988f},
                                 {1.0f / 3, 2.0f / 3},
                                 {123.456787f, 1e-7f},
                                 {-0.0312500037f, 16777215.0f}};
  const std::string text = record([&](InputRecorder& r) {
    for (size_t i = 0; i < std::size(points); ++i) r.touch(P::Moved, 1, points[i], static_cast<double>(i) * kStep);
  });
  auto parsed = parseScript(text);
  ASSERT_TRUE(std::holds_alternative<std::vector<ScriptCommand>>(parsed)) << std::get<std::string>(parsed);
  std::vector<engine::Vec2> back;
  for (const ScriptCommand& c : std::get<std::vector<ScriptCommand>>(parsed))
    if (c.kind == ScriptCommand::Kind::Move)
      back.push_back({static_cast<float>(c.numbers[0]), static_cast<float>(c.numbers[1])});
  ASSERT_EQ(back.size(), std::size(points)) << text;
  for (size_t i = 0; i < back.size(); ++i) {
    EXPECT_EQ(back[i].x, points[i].x) << i << "\n" << text;
    EXPECT_EQ(back[i].y, points[i].y) << i << "\n" << text;
  }
}

// A window left idle for days: the script's waits are at most a day each, and together bring
// the replay to the very frame of the next input.
TEST(InputRecorderTest, APauseLongerThanADayIsWrittenAsSeveralWaits) {
  const long frames = 3 * 5184000L + 17;  // three days and 17 frames of 1/60 s
  const std::string text = record([&](InputRecorder& r) {
    r.touch(P::Began, 0, {1, 2}, static_cast<double>(frames) * kStep);
  });
  auto parsed = parseScript(text);
  ASSERT_TRUE(std::holds_alternative<std::vector<ScriptCommand>>(parsed)) << std::get<std::string>(parsed);
  long replayed = 0;
  int waits = 0;
  for (const ScriptCommand& c : std::get<std::vector<ScriptCommand>>(parsed)) {
    if (c.kind != ScriptCommand::Kind::Wait) continue;
    ++waits;
    EXPECT_LE(c.numbers[0], kMaxWaitSeconds);
    replayed += std::lround(std::ceil(c.numbers[0] / kStep - 1e-9));
  }
  EXPECT_EQ(replayed, frames);
  EXPECT_EQ(waits, 4);
}

// A FIFO that nobody reads is refused at once instead of holding up the start for ever.
TEST(InputRecorderTest, APipeThatNobodyReadsIsRefusedAtOnce) {
  const std::string fifo =
      (std::filesystem::temp_directory_path() / ("ninefold-rec-" + std::to_string(::getpid()) + ".fifo")).string();
  std::filesystem::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  InputRecorder recorder(kStep, "header");
  std::string why;
  EXPECT_FALSE(recorder.open(fifo, &why));
  EXPECT_EQ(why, "a pipe that nobody reads");
  std::filesystem::remove(fifo);
}

TEST(InputRecorderTest, AFileThatCannotBeWrittenIsReportedWithItsReason) {
  InputRecorder recorder(kStep, "");
  std::string why;
  EXPECT_FALSE(recorder.open("/nonexistent-dir/rec.txt", &why));
  EXPECT_EQ(why, "No such file or directory");
  InputRecorder full(kStep, "header");
  EXPECT_FALSE(full.open("/dev/full", &why));
  EXPECT_EQ(why, "No space left on device");
  InputRecorder fullLater(kStep, "");
  ASSERT_TRUE(fullLater.open("/dev/full", &why));
  fullLater.touch(P::Began, 0, {1, 2}, 0);
  EXPECT_FALSE(fullLater.close(&why));
  EXPECT_EQ(why, "cannot write /dev/full: No space left on device");
}

// The recording takes its name only once it is whole: while it runs, and when it is cut short
// (here by the file size limit), whatever had the name stays, and no partial file is left.
TEST(InputRecorderTest, ARecordingTakesItsNameOnlyWhenWhole) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("ninefold-rec-" + std::to_string(::getpid()) + "-whole");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "session.txt").string();
  std::ofstream(path) << "an older session\n";
  const auto files = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    return names;
  };
  const auto text = [&] {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  {
    InputRecorder recorder(kStep, "header");
    ASSERT_TRUE(recorder.open(path, nullptr));
    recorder.key(engine::KeyCode::KEY_BACK, 0);
    EXPECT_EQ(text(), "an older session\n");
    EXPECT_EQ(files().size(), 2u);  // the recording beside it
    ASSERT_TRUE(recorder.close(nullptr));
    EXPECT_EQ(text(), "# header\nkey back\n");
    EXPECT_EQ(files(), std::vector<std::string>{"session.txt"});
  }
  // In a child, so that the limit binds nothing else.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);  // as the game does: the write fails instead of killing
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    InputRecorder recorder(kStep, "header");
    if (!recorder.open(path, nullptr)) ::_exit(2);
    for (int i = 0; i < 1000; ++i) recorder.touch(P::Moved, 0, {100.5f + i, 200.25f}, i * kStep);
    std::string why;
    const bool closed = recorder.close(&why);
    ::_exit(!closed && why == "cannot write " + path + ": File too large" ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(text(), "# header\nkey back\n");
  EXPECT_EQ(files(), std::vector<std::string>{"session.txt"});
  std::filesystem::remove_all(dir);
}
