// The desktop window's size and place: fitted to the displays there are, kept in the data dir's
// host.json between runs, and the game laid out for the window's pixels. The window runs under
// SDL's dummy video driver (one 1024x768 display).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/sdl/synthetic_input.h"
#include "engine/window_placement.h"
#include "host/host_runner.h"
#include "host/options.h"
#include "host/window_memory.h"

namespace fs = std::filesystem;
using engine::ScreenRect;
using engine::WindowPlacement;
using nlohmann::json;

namespace {

// The two flags at the end are centred and maximized, both off.
WindowPlacement at(int x, int y, int w, int h) { return {x, y, w, h, false, false}; }

// A placement as one string, such as '100,50 540x960', which makes a failed comparison readable. A
// centred one leaves out x and y, so two of them are equal whatever those fields hold.
std::string text(const WindowPlacement& p) {
  return (p.centred ? std::string("centred ") : std::to_string(p.x) + "," + std::to_string(p.y) + " ") +
         std::to_string(p.width) + "x" + std::to_string(p.height) + (p.maximized ? " maximized" : "");
}

// A directory of its own for one test, removed again with the object. It must be created inside a
// running test, since the test's name is part of the path.
class DataDir {
 public:
  DataDir() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ =
        fs::temp_directory_path() / ("ninefold-window-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~DataDir() { fs::remove_all(dir_); }
  // Ends in a slash because the host's functions are given the dir in that form.
  std::string path() const { return dir_.string() + "/"; }
  std::string file(const std::string& name) const { return (dir_ / name).string(); }
  // The temporary stream closes with the statement, so the bytes are in the file before the host
  // reads it.
  void write(const std::string& name, const std::string& bytes) const { std::ofstream(file(name)) << bytes; }
  std::string read(const std::string& name) const {
    std::ifstream in(file(name));
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  fs::path dir_;
};

// One window run that closes after its first frame; the exit status.
int runWindowOnce(const DataDir& data, const std::string& dump, bool frameGiven = false) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  HostOptions options;
  options.mute = true;
  options.frameGiven = frameGiven;
  options.dataDir = data.path();
  options.assetsDir = NINEFOLD_TEST_ASSETS;
  options.dumpStateFile = dump;
  // The observer can be called for more than one frame; the flag makes sure that a single quit is
  // pushed.
  bool closed = false;
  setWindowFrameObserverForTests([&closed] {
    if (!closed) engine::sdl::pushQuit();
    closed = true;
  });
  const int status = runHost(options, "ninefold");
  // The observer refers to a local variable, so it has to be taken away before this function
  // returns.
  setWindowFrameObserverForTests(nullptr);
  return status;
}

}  // namespace

TEST(WindowPlacement, FittedToTheDisplaysThereAre) {
  // Two displays side by side: the first covers x from 0 to 1920, the second from 1920 to 3200,
  // and they differ in height.
  const std::vector<ScreenRect> two = {{0, 0, 1920, 1040}, {1920, 0, 1280, 1024}};
  struct Case {
    const char* name;
    WindowPlacement wanted;
    std::vector<ScreenRect> displays;
    WindowPlacement got;
  };
  // The numbers by hand: a height of 1200 on 1040 scales by 1040/1200, so the width 540 becomes
  // 468 and y moves from 50 to 0. At x 1600 a width of 540 would end at 2140, so x becomes 1920 -
  // 540 = 1380. Centring on the first display gives (1920 - 540) / 2 = 690 and (1040 - 960) / 2 =
  // 40. On 1024x768 the scale is 0.8, which makes 432x768 at x (1024 - 432) / 2 = 296.
  const Case cases[] = {
      {"on its display, kept", at(100, 50, 540, 960), two, at(100, 50, 540, 960)},
      {"on the second display, kept there", at(2000, 20, 540, 960), two, at(2000, 20, 540, 960)},
      {"taller than its display: shrunk, shape kept, pulled in", at(100, 50, 540, 1200), two, at(100, 0, 468, 1040)},
      {"hanging off the right edge: pulled in", at(1600, 100, 540, 900), {{0, 0, 1920, 1040}}, at(1380, 100, 540, 900)},
      {"on a display that has gone: centred on the first", at(4000, 100, 540, 960), two, at(690, 40, 540, 960)},
      {"centred and too large: shrunk and centred",
       {0, 0, 540, 960, true, false},
       {{0, 0, 1024, 768}},
       at(296, 0, 432, 768)},
      {"maximised stays so", {100, 50, 540, 960, false, true}, two, {100, 50, 540, 960, false, true}},
      {"no displays known: as it was", {0, 0, 540, 960, true, false}, {}, {0, 0, 540, 960, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(text(engine::fitToDisplays(c.wanted, c.displays)), text(c.got));
  }
}

TEST(WindowMemory, KeptInHostJsonBesideItsOtherKeys) {
  DataDir data;
  EXPECT_FALSE(host::readWindowPlacement(data.path())) << "nothing stored yet";
  data.write("host.json", R"({"other": [1, 2]})");
  std::string why;
  // A negative x is a real place, on a display to the left of the first, so it must come back as
  // it was stored. Fitting to the displays is a separate step.
  ASSERT_TRUE(host::writeWindowPlacement(data.path(), {-200, 30, 600, 1000, false, true}, &why)) << why;
  const std::optional<WindowPlacement> back = host::readWindowPlacement(data.path());
  ASSERT_TRUE(back);
  EXPECT_EQ(text(*back), text({-200, 30, 600, 1000, false, true}));
  EXPECT_EQ(json::parse(data.read("host.json"))["other"], json::array({1, 2})) << "another key was lost";
  EXPECT_FALSE(fs::exists(data.file("settings.json"))) << "the game's settings are not the host's";
}

// The cases run from text that is not JSON, through a wrong type for the whole or for one field,
// to a missing y, a fraction, and sizes too small or too large. One bad field discards the whole
// place; nothing is patched up from the others.
TEST(WindowMemory, AnUnusableStoredPlaceOpensAsAFirstRun) {
  const char* const stored[] = {
      "not json",
      "[1, 2]",
      R"({"window": "big"})",
      R"({"window": {"x": 0, "y": 0, "width": 10, "height": 900}})",
      R"({"window": {"x": 0, "y": 0, "width": 540, "height": 99999999}})",
      R"({"window": {"x": "0", "y": 0, "width": 540, "height": 960}})",
      R"({"window": {"x": 0, "width": 540, "height": 960}})",
      R"({"window": {"x": 0, "y": 0, "width": 540.5, "height": 960}})",
  };
  for (const char* bytes : stored) {
    SCOPED_TRACE(bytes);
    // Built anew for each case. The name is the same each time, but the destructor has removed the
    // last one before the next is made.
    DataDir data;
    data.write("host.json", bytes);
    EXPECT_FALSE(host::readWindowPlacement(data.path()));
    std::string why;
    // Contents that can be read but not used do not block a write: the new place replaces them.
    EXPECT_TRUE(host::writeWindowPlacement(data.path(), at(1, 2, 300, 500), &why)) << why;
    // value_or gives a default placement when nothing can be read, so a failure shows as a
    // mismatch instead of an exception.
    EXPECT_EQ(text(host::readWindowPlacement(data.path()).value_or(WindowPlacement{})), text(at(1, 2, 300, 500)));
  }
}

TEST(WindowMemory, AHostJsonThatCannotBeReadIsNotWrittenOver) {
  DataDir data;
  // A directory under the file's name is a simple way to have something there that exists but
  // cannot be read as a file.
  fs::create_directories(data.file("host.json"));
  EXPECT_FALSE(host::readWindowPlacement(data.path()));
  std::string why;
  // Unlike unusable contents, a failed read stops the write, since the other keys that may be in
  // there could not be carried over.
  EXPECT_FALSE(host::writeWindowPlacement(data.path(), at(1, 2, 300, 500), &why));
  EXPECT_FALSE(why.empty());
  EXPECT_TRUE(fs::is_directory(data.file("host.json")));
}

// The first run opens the default 540x960 window, shrunk to the 768-pixel display; the next
// opens where that one was left, and the game is laid out for the window's own shape.
TEST(WindowMemory, TheWindowReopensAsItWasLeft) {
  DataDir data;
  ASSERT_EQ(runWindowOnce(data, data.file("first.json")), 0);
  const std::optional<WindowPlacement> first = host::readWindowPlacement(data.path());
  ASSERT_TRUE(first) << data.read("host.json");
  // 768/960 is 0.8, and 0.8 of 540 is 432.
  EXPECT_EQ(first->width, 432);
  EXPECT_EQ(first->height, 768);

  // Replaces what the first run stored. This place fits the display, 300 + 480 = 780 within 1024
  // and 20 + 720 = 740 within 768, so the second run has no reason to change it.
  ASSERT_TRUE(host::writeWindowPlacement(data.path(), at(300, 20, 480, 720), nullptr));
  ASSERT_EQ(runWindowOnce(data, data.file("second.json")), 0);
  EXPECT_EQ(text(host::readWindowPlacement(data.path()).value_or(WindowPlacement{})), text(at(300, 20, 480, 720)));
  const json dump = json::parse(data.read("second.json"));
  const double w = dump["visible_size"][0], h = dump["visible_size"][1];
  // The stored window has a ratio of 0.667 and the default frame 0.5625; the tolerance of 0.01 is
  // narrow enough to tell them apart.
  EXPECT_NEAR(w / h, 480.0 / 720.0, 0.01) << "the game was not laid out for the window";

  // A frame asked for keeps its size: the window is as many pixels, not fitted to the display.
  ASSERT_EQ(runWindowOnce(data, data.file("third.json"), true), 0);
  const std::optional<WindowPlacement> asked = host::readWindowPlacement(data.path());
  ASSERT_TRUE(asked);
  // Neither the 480x720 stored by the run before nor the fitted 432x768 is used, although 960 is
  // taller than the display.
  EXPECT_EQ(asked->width, 540);
  EXPECT_EQ(asked->height, 960);
}
