// The browser page's frame: which windows are letterboxed to 9:16, and that every window shape
// then gets a layout at least as wide as a 16:9 phone's.
#include <gtest/gtest.h>

#include <memory>

#include "app/screen_resolution.h"
#include "app/session.h"
#include "engine/context.h"
#include "engine/director.h"
#include "host/frame_fit.h"

namespace {

using engine::Size;

TEST(FrameFit, BrowserFrameForWindowShapes) {
  struct Case {
    const char* name;
    Size window, frame;
  };
  const Case cases[] = {
      {"16:9 phone keeps its window", {1080, 1920}, {1080, 1920}},
      {"phone with the address bar shown", {1080, 2140}, {1080, 1920}},
      {"just narrower than 16:9", {1000, 1800}, {1000, 1777}},
      {"2:1 is the tall band", {1080, 2160}, {1080, 2160}},
      {"tall phone", {1080, 2340}, {1080, 2340}},
      {"tablet", {1536, 2048}, {1536, 2048}},
      {"landscape desktop", {1920, 1080}, {1920, 1080}},
      {"fractional device pixels are cut", {1079.6f, 2139.9f}, {1079, 1918}},
      {"an empty window still gets a pixel", {0, 0}, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Size frame = host::browserFrameSize(c.window);
    EXPECT_EQ(frame.width, c.frame.width);
    EXPECT_EQ(frame.height, c.frame.height);
  }
}

// A phone or tablet on its side keeps the upright 9:16 frame, as tall as the window; upright it
// fits like any window.
TEST(FrameFit, HandheldFrameForWindowShapes) {
  struct Case {
    const char* name;
    Size window, frame;
  };
  const Case cases[] = {
      {"phone on its side", {2532, 1170}, {658, 1170}},       {"the same phone upright", {1170, 2532}, {1170, 2532}},
      {"phone on its side, 16:9", {1920, 1080}, {607, 1080}}, {"tablet on its side", {2048, 1536}, {864, 1536}},
      {"tablet upright", {1536, 2048}, {1536, 2048}},         {"square", {1000, 1000}, {1000, 1000}},
      {"an empty window still gets a pixel", {0, 0}, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Size frame = host::browserFrameSize(c.window, true);
    EXPECT_EQ(frame.width, c.frame.width);
    EXPECT_EQ(frame.height, c.frame.height);
  }
}

// The page's bar beside an upright frame on a device on its side reaches the frame's left edge;
// it shows on a handheld device on its side only.
TEST(FrameFit, TurnHintFillsTheMarginBesideTheUprightFrame) {
  struct Case {
    const char* name;
    Size window;
    bool handheld;
    float share;
  };
  const Case cases[] = {
      {"phone on its side", {2532, 1170}, true, (2532.0f - 658) / 2 / 2532},
      {"tablet on its side", {2048, 1536}, true, (2048.0f - 864) / 2 / 2048},
      {"the phone upright", {1170, 2532}, true, 0},
      {"square", {1000, 1000}, true, 0},
      {"wide desktop window", {2532, 1170}, false, 0},
      {"an empty window", {0, 0}, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(host::heldOnItsSide(c.window, c.handheld), c.share > 0);
    EXPECT_FLOAT_EQ(host::turnHintWidthShare(c.window, c.handheld), c.share);
  }
}

// Across portrait windows from square to very tall, the fitting rule applied to the chosen frame
// leaves at least the 639 units a 16:9 phone shows: the tray's right piece stays on screen.
TEST(FrameFit, EveryPortraitWindowShowsTheWholeWidth) {
  for (int height = 1080; height <= 2600; height += 20) {
    SCOPED_TRACE(height);
    Session session;
    engine::Context context;
    const Size frame = host::browserFrameSize({1080, static_cast<float>(height)});
    context.director().setView(std::make_unique<engine::View>("test", frame));
    ScreenResolution::getInstance()->setupScreenResolution();
    EXPECT_GE(context.director().getVisibleSize().width, 639.0f);
    EXPECT_LE(frame.height, height);
  }
}

}  // namespace
