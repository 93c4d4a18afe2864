// The recorder's script: waits bring a replay to each input's frame, an input line runs one
// frame, the background costs none, and what it writes parses back to the same inputs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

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
    r.keyBack(96 * kStep);
    r.touch(P::Cancelled, 0, {0, 0}, 200 * kStep);  // the script has no word for it
  });
  EXPECT_EQ(text,
            "# first line\n# second line\n"
            "wait 1.5\ndown 100.25 200.125 0\nmove 101 201 0\nwait 0.050000000000000003\nup 102 202 0\n"
            "background\nforeground\nkey back\n");
  auto parsed = parseScript(text);
  ASSERT_TRUE(std::holds_alternative<std::vector<ScriptCommand>>(parsed)) << std::get<std::string>(parsed);
  const auto& commands = std::get<std::vector<ScriptCommand>>(parsed);
  ASSERT_EQ(commands.size(), 8u);
  // The replay's frame count for the wait: ceil(T / step) as the host computes it.
  EXPECT_EQ(std::lround(std::ceil(commands[3].numbers[0] / kStep - 1e-9)), 3);
}

TEST(InputRecorderTest, AFileThatCannotBeWrittenIsReported) {
  InputRecorder recorder(kStep, "");
  std::string why;
  EXPECT_FALSE(recorder.open("/nonexistent-dir/rec.txt", &why));
  EXPECT_FALSE(why.empty());
  InputRecorder full(kStep, "");
  ASSERT_TRUE(full.open("/dev/full", &why));
  full.touch(P::Began, 0, {1, 2}, 0);
  EXPECT_FALSE(full.close(&why));
}
