// What the game screen shows: the theme toggle repaints only the background, the HUD and the
// empty cells (pixel probes of software-rendered frames), and the new-best celebration comes
// once per game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/sdl/sdl_backend.h"
#include "tests/scenes/game_test_support.h"

using namespace game_test;
using nlohmann::json;

namespace {

// Screenshots are taken as 960 pixels high for a screen 1136 design units high, about 0.845 pixels
// per unit on both axes. A picture of any other size would be probed at the wrong points.
constexpr float kPixelsPerUnit = 960.0f / 1136.0f;

// Decodes a screenshot and reads the colour at a point given in design units (y up).
class Picture {
 public:
  // The backend is created only for its image decoder. If it cannot be made, or the file does not
  // decode, the image stays empty and ok() is false, so check ok() before reading a colour.
  explicit Picture(const std::string& path) {
    std::string error;
    backend_ = engine::SdlBackend::create(engine::BackendOptions{}, &error);
    if (backend_) image_ = backend_->decodeFile(path);
  }
  bool ok() const { return image_.has_value(); }
  // Needs a decoded image and a point inside it; neither is checked here.
  engine::Color4B at(core::Point p) const {
    const int x = static_cast<int>(p.x * kPixelsPerUnit);
    // Design y grows upwards while picture rows count from the top, so the height is flipped
    // before scaling.
    const int y = static_cast<int>((kH - p.y) * kPixelsPerUnit);
    // Pixels are stored row after row, four bytes each in the order r, g, b, a.
    const size_t i = (static_cast<size_t>(y) * image_->width + x) * 4;
    return {image_->rgba[i], image_->rgba[i + 1], image_->rgba[i + 2], image_->rgba[i + 3]};
  }

 private:
  std::unique_ptr<engine::SdlBackend> backend_;
  std::optional<engine::ImageData> image_;
};

::testing::AssertionResult near(engine::Color4B got, core::Rgb want, int tolerance = 6) {
  // Each channel is compared by itself, so one that is 7 off fails even when the other two match
  // exactly.
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance)
    return ::testing::AssertionSuccess();
  // The casts to int make the channels print as numbers, not as characters.
  return ::testing::AssertionFailure() << "got (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b)
                                       << "), want (" << int(want.r) << ", " << int(want.g) << ", " << int(want.b)
                                       << ")";
}

// The cell's position is its lower left corner, so half a pitch is added on each axis to reach the
// middle.
core::Point cellCentre(int row, int col) {
  const core::Point corner = core::cellPosition(origin(), row, col);
  return {corner.x + core::kCellPitch / 2, corner.y + core::kCellPitch / 2};
}

}  // namespace

TEST(GameLookTest, TheThemeToggleRepaintsTheBackgroundTheHudAndTheEmptyCellsOnly) {
  BoardText board = kEmptyBoard;
  // The board text lists the top row first, so the last string is row 0.
  board[8] = "5........";  // cell (0, 0) filled in block colour 5
  const core::SavedGame save = makeSave(board, {{{0, 2, true}, {0, 4, true}, {0, 6, true}}});

  // Where the toggle is on this screen.
  HeadlessRun probe;
  // The first run plays nothing; it only reports where the toggle was laid out. The second run
  // starts from the same save, so the tap lands on it.
  plant(probe, save, 0, 100);
  ASSERT_EQ(probe.run(kPrelude), 0) << probe.stderrText();
  const json& hud = probe.lastDump()["game"]["hud"];
  ASSERT_TRUE(hud.is_object());
  const std::string toggle = num(hud["theme"][0].get<float>()) + " " + num(hud["theme"][1].get<float>());

  HeadlessRun run;
  plant(run, save, 0, 100);
  const std::string night = run.path("night.png"), day = run.path("day.png");
  // The short wait gives the repaint frames to run before the second screenshot.
  ASSERT_EQ(run.run(kPrelude + "screenshot " + night + "\ntap " + toggle + "\nwait 0.1\nscreenshot " + day + "\n"), 0)
      << run.stderrText();
  // Type 0 is the day theme, so one tap has both switched and stored it.
  EXPECT_EQ(run.lastDump()["settings"]["k_theme"], 0);
  EXPECT_EQ(count(run.lastDump()["sounds"], "sfx_002.mp3"), 1);

  const Picture before(night), after(day);
  ASSERT_TRUE(before.ok() && after.ok());
  // The board starts about 58 units from the left edge (639 / 2 - 261), so x = 20 probes the bare
  // background.
  const core::Point background{20, 300};
  EXPECT_TRUE(near(before.at(background), {24, 0, 36}));
  EXPECT_TRUE(near(after.at(background), {249, 245, 244}));
  // The centre zone is the lighter shade of the checkerboard in both themes.
  EXPECT_TRUE(near(before.at(cellCentre(4, 4)), {70, 70, 70}));
  EXPECT_TRUE(near(after.at(cellCentre(4, 4)), {235, 235, 235}));
  // A filled cell and a tray piece keep their block colours.
  EXPECT_TRUE(near(before.at(cellCentre(0, 0)), {76, 195, 115}));
  EXPECT_TRUE(near(after.at(cellCentre(0, 0)), {76, 195, 115}));
  // The middle slot holds a one-cell piece, so a single probe near its home falls on the block.
  const core::Point tray = home(1);
  const core::Point square{tray.x, tray.y + 10};
  EXPECT_TRUE(near(before.at(square), {209, 78, 68}));
  EXPECT_TRUE(near(after.at(square), {209, 78, 68}));
}

TEST(GameLookTest, PassingTheBestScoreIsCelebratedOncePerGame) {
  HeadlessRun run;
  // The game starts at 8 with a best of 10, so the square's 4 points pass it at once: 8 + 4 = 12.
  plant(run, makeSave(kEmptyBoard, {{{7, 2, true}, {0, 4, true}, {1, 5, true}}}), 8, 10);
  // The first dump comes 0.5 s after the release, ahead of the delayed check. The later moves
  // raise the score further above the old best, which must not celebrate again.
  const std::string script = kPrelude + dragTo(0, 7, 0, 0) + "wait 0.5\n" + dumpTo(run, "before.json") + "wait 0.5\n" +
                             dragTo(1, 0, 5, 5) + "wait 1\n" + dragTo(2, 1, 7, 0) + "wait 3\n";
  ASSERT_EQ(run.run(script), 0) << run.stderrText();

  const json before = run.readDump("before.json");
  EXPECT_EQ(count(before["events"], "event_pass_best_score"), 0) << "the check waits 0.75 s after the release";
  const json& end = run.lastDump();
  EXPECT_EQ(count(end["events"], "event_pass_best_score"), 1);
  EXPECT_EQ(count(end["sounds"], "sfx_001.mp3"), 1);
  EXPECT_EQ(count(end["sounds"], "sfx_005.mp3"), 1);
  EXPECT_EQ(end["settings"]["KEY_IS_PASS_BESTS_CORE"], true);
  EXPECT_EQ(end["game"]["score"]["current"], 8 + 4 + 1 + 2);
}

TEST(GameLookTest, TheHudAndTheBoardFollowTheDeviceShape) {
  struct Device {
    const char* name;
    float w, h;
    bool tablet, tall;
  };
  // Sizes in design units: the phone is 639 x 1136, the tall screen 640 x about 1386.7.
  const Device devices[] = {{"phone", 1136.0f * 1080 / 1920, 1136, false, false},
                            {"tall", 640, 640.0f * 2340 / 1080, false, true},
                            {"tablet", 768, 1024, true, false}};
  for (const Device& d : devices) {
    SCOPED_TRACE(d.name);
    HeadlessRun run;
    plant(run, makeSave(kEmptyBoard, {{{0, 2, true}, {0, 4, true}, {0, 6, true}}}), 0, 100);
    ASSERT_EQ(run.run(kPrelude, std::string("--device ") + d.name), 0) << run.stderrText();
    const json& dump = run.lastDump();
    // Every position expected below is worked out from this size, so a wrong one ends the test
    // here.
    ASSERT_NEAR(dump["visible_size"][0].get<float>(), d.w, 0.01f);
    ASSERT_NEAR(dump["visible_size"][1].get<float>(), d.h, 0.01f);
    const json& hud = dump["game"]["hud"];
    // The buttons hang from the screen's centre: 568 + 515 = 1083 on the phone, 512 + 465 = 977 on
    // the tablet.
    const float hudY = d.h / 2 + (d.tablet ? 465 : 515);
    // The panel hangs from the top instead: 1079.2 on the phone, and about 1317.3 - 110 = 1207.3
    // on the tall screen.
    const float panelY = 0.95f * d.h - (d.tall ? 110 : 0);
    EXPECT_NEAR(hud["pause"][1].get<float>(), hudY, 0.01f);
    EXPECT_NEAR(hud["theme"][1].get<float>(), hudY, 0.01f);
    EXPECT_NEAR(hud["panel"][0].get<float>(), d.w / 2, 0.01f);
    EXPECT_NEAR(hud["panel"][1].get<float>(), panelY, 0.01f);
    EXPECT_NEAR(hud["score_label"][1].get<float>(), panelY - 70, 0.01f);
    EXPECT_EQ(hud["score_font"], d.tablet ? 50 : 60);
    EXPECT_EQ(hud["theme_item"], 1) << "the sun shows at night";
    EXPECT_NEAR(dump["game"]["board_origin"][0].get<float>(), d.w / 2 - 261, 0.01f);
    EXPECT_NEAR(dump["game"]["board_origin"][1].get<float>(), d.h / 2 - (d.tall ? 188 : 200), 0.01f);
  }
}

// The score panel is violet only for the night theme's own type; any other stored type that no
// theme has is drawn as night, with the board's grey panel.
TEST(GameLookTest, TheScorePanelIsVioletOnlyForTheNightType) {
  // 2, 7 and -1 stand for unknown types above and below the valid ones. Their grey is that of the
  // night board's centre cells.
  struct Case {
    int storedType;
    json panel;
  } cases[] = {{0, {225, 225, 225}}, {1, {57, 36, 67}}, {2, {70, 70, 70}}, {7, {70, 70, 70}}, {-1, {70, 70, 70}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.storedType);
    HeadlessRun run;
    plant(run, makeSave(kEmptyBoard, {{{7, 2, true}, {0, 4, true}, {1, 5, true}}}), 0, 10, c.storedType);
    ASSERT_EQ(run.run(kPrelude), 0) << run.stderrText();
    EXPECT_EQ(run.lastDump()["game"]["hud"]["panel_color"], c.panel);
  }
}
