// The main menu: Play (new or continued game, no fade), the leaderboard and rate buttons, the
// back key that ends the program on its second release, and the layout on each screen shape.
#include <gtest/gtest.h>

#include "core/saved_game.h"
#include "tests/scenes/startup_test_support.h"

using namespace startup_test;
using nlohmann::json;

namespace {

// The centre of the game board's cell (0, 0) on the test screen.
constexpr float kCell00X = kW / 2 - 261 + 29, kCell00Y = kH / 2 - 200 + 29;

// Compares channel by channel and ignores alpha. With the default tolerance a wanted 235 accepts
// 229 to 241; one channel outside its range is enough to fail.
bool near(engine::Color4B got, engine::Color3B want, int tolerance = 6) {
  return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
         std::abs(got.b - want.b) <= tolerance;
}

// std::to_string prints the channels as numbers, where streaming byte-sized values would print
// characters.
std::string colourText(engine::Color4B c) {
  return std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b);
}

}  // namespace

TEST(MenuFlowTest, PlayWithoutASaveStartsANewGameAtOnce) {
  HeadlessRun run;
  json settings = returningPlayer();
  // The theme is fixed because the pixel checked below has a different colour in each one.
  settings["k_theme"] = 0;
  run.writeSettings(settings);
  // No wait stands between the tap and the screenshot. Adding one would let a fade finish unseen
  // and the test would no longer prove that there is none.
  ASSERT_EQ(run.run(kSettle + "tap " + menuButton("play") + "\nscreenshot " + run.path("game.png") + "\n"), 0)
      << run.stderrText();
  const json& dump = run.lastDump();
  EXPECT_EQ(dump["scene"], "MainGame");
  EXPECT_EQ(dump["game"]["score"]["current"], 0);
  EXPECT_EQ(dump["game"]["board"][0][0]["state"], 0);
  EXPECT_EQ(count(dump["sounds"], "sfx_002.mp3"), 1);
  // No fade: the frame right after the tap already shows the board (a day-theme corner zone).
  const PixelProbe picture(run.path("game.png"));
  ASSERT_TRUE(picture.ok());
  const engine::Color4B cell = picture.at(kCell00X, kCell00Y);
  EXPECT_TRUE(near(cell, {235, 235, 235})) << colourText(cell);
}

TEST(MenuFlowTest, PlayContinuesTheGameSavedOnTheWayHome) {
  // The only way into the menu with a game waiting: pause a continued game and go home.
  core::SavedGame save;
  for (auto& row : save.cells)
    for (auto& cell : row) cell = core::SavedCell{0, -1};
  // The single filled cell sits at (0, 0), the cell whose centre the screenshot is sampled at; all
  // others are empty.
  save.cells[0][0] = core::SavedCell{1, 3};
  save.tray = {{{0, 2, true}, {1, 4, true}, {7, 6, true}}};
  const json settings = {{"isOldFormatData", false}, {"iscontinue", true}, {"completedTutorial", true}, {"k_theme", 0}};

  HeadlessRun probe;  // where the pause menu's home button comes to rest
  probe.writeSettings(settings);
  probe.writeSaveFile(core::encodeSavedGame(save));
  // The back key opens the pause menu, and the second of waiting lets its buttons stop moving
  // before the position is read.
  ASSERT_EQ(probe.run(kSettle + "key back\nwait 1\n"), 0) << probe.stderrText();
  const json home = probe.lastDump()["pause_menu"]["buttons"]["home"]["shown_centre"];
  ASSERT_TRUE(home.is_array()) << probe.lastDump().dump();

  // The real run gets its own data with the same settings and save, so nothing the probe run wrote
  // can affect it.
  HeadlessRun run;
  run.writeSettings(settings);
  run.writeSaveFile(core::encodeSavedGame(save));
  // Pauses, taps home at the position found by the probe, waits for the menu to take over, then
  // dumps it and presses Play. The screenshot follows the tap directly, as a wait would hide a
  // fade.
  const std::string script = kSettle + "key back\nwait 1\ntap " + point(home[0].get<float>(), home[1].get<float>()) +
                             "\nwait 1.5\ndump " + run.path("menu.json") + "\ntap " + menuButton("play") +
                             "\nscreenshot " + run.path("game.png") + "\n";
  ASSERT_EQ(run.run(script), 0) << run.stderrText();
  const json menu = run.readDump(run.path("menu.json"));
  ASSERT_EQ(menu["scene"], "MenuScene");
  // Going home must leave this flag set, since Play relies on a game still waiting.
  EXPECT_EQ(menu["settings"]["iscontinue"], true);

  const json& dump = run.lastDump();
  EXPECT_EQ(dump["scene"], "MainGame");
  // State 1 and colour 3 are the values planted in the save, so the board came from it and not
  // from a new game.
  EXPECT_EQ(dump["game"]["board"][0][0]["state"], 1);
  EXPECT_EQ(dump["game"]["board"][0][0]["color"], 3);
  const PixelProbe picture(run.path("game.png"));
  ASSERT_TRUE(picture.ok());
  const engine::Color4B cell = picture.at(kCell00X, kCell00Y);
  // The wider tolerance accepts a red of 210 to 250 and a blue of 39 to 79, still far from the 235
  // in every channel of an empty day-theme cell.
  EXPECT_TRUE(near(cell, {230, 131, 59}, 20)) << "the saved orange cell, without a fade: " << colourText(cell);
}

TEST(MenuFlowTest, TheSecondBackKeyReleaseEndsTheProgram) {
  HeadlessRun run;
  run.writeSettings(returningPlayer());
  // The two seconds between the presses show that the first one does not expire in that time. The
  // last dump line is there to prove that it is never reached.
  const std::string script =
      kSettle + "key back\ndump " + run.path("once.json") + "\nwait 2\nkey back\ndump " + run.path("never.json") + "\n";
  EXPECT_EQ(run.run(script), 0) << run.stderrText();

  const json once = run.readDump(run.path("once.json"));
  EXPECT_EQ(once["scene"], "MenuScene");
  // One release is counted, but the menu still listens and the Play button keeps its animation.
  EXPECT_EQ(once["menu"]["back_key_count"], 1);
  EXPECT_TRUE(once["menu"]["listening"]);
  EXPECT_GT(once["menu"]["play_actions"], 0);

  EXPECT_TRUE(run.readDump(run.path("never.json")).is_null()) << "the script stops when the program ends";
  // The final dump is written even though the script was cut short, so the state at the exit can
  // be checked: the menu no longer listens and the Play button's actions are stopped.
  const json& end = run.lastDump();
  EXPECT_EQ(end["menu"]["back_key_count"], 2);
  EXPECT_FALSE(end["menu"]["listening"]);
  EXPECT_EQ(end["menu"]["play_actions"], 0);
  EXPECT_TRUE(end["sounds"].empty()) << "the back key makes no sound";
}

TEST(MenuFlowTest, LeaderboardSignsInAndRateOpensTheStorePage) {
  HeadlessRun run;
  run.writeSettings(returningPlayer());
  ASSERT_EQ(run.run(kSettle + "tap " + menuButton("leaderboard") + "\ntap " + menuButton("rate") + "\n"), 0)
      << run.stderrText();
  std::vector<std::string> methods;
  // The list is taken from the start of the run, with no offset, so the comparison also fails if
  // starting up or showing the menu makes a Java call of its own.
  for (const json& call : run.lastDump()["java_calls"]) methods.push_back(call["method"]);
  // Without the Java side nobody is signed in, so the board is never shown.
  EXPECT_EQ(methods, (std::vector<std::string>{"isSignedIn", "gameServicesSignIn", "openStore"}));
  EXPECT_EQ(count(run.lastDump()["sounds"], "sfx_002.mp3"), 2);
  EXPECT_EQ(run.lastDump()["scene"], "MenuScene");
}

TEST(MenuFlowTest, MarginsFollowTheScreenShape) {
  struct Case {
    const char* device;
    float margin;
  };
  // The margin is what differs between the shapes; the other distances are measured from it or
  // from the middle of the screen.
  for (const Case c : {Case{"phone", 140}, Case{"tall", 280}, Case{"tablet", 130}}) {
    HeadlessRun run;
    run.writeSettings(returningPlayer());
    ASSERT_EQ(run.run(kSettle, std::string("--device ") + c.device), 0) << run.stderrText();
    const json& dump = run.lastDump();
    // The visible size comes from the dump because it changes with the device, and the expected
    // positions are computed from it.
    const float w = dump["visible_size"][0], h = dump["visible_size"][1];
    const json& menu = dump["menu"];
    EXPECT_FLOAT_EQ(menu["title"][0].get<float>(), w / 2) << c.device;
    EXPECT_FLOAT_EQ(menu["title"][1].get<float>(), h - c.margin - 30) << c.device;
    EXPECT_FLOAT_EQ(menu["play"][1].get<float>(), h / 2 + 10) << c.device;
    // A centred row of three at equal steps, its height measured from the button width.
    const float left = menu["leaderboard"][0], mid = menu["rate"][0], right = menu["tutorial"][0];
    EXPECT_FLOAT_EQ(mid, w / 2) << c.device;
    EXPECT_FLOAT_EQ(right - mid, mid - left) << c.device;
    // Neighbouring centres are one button width plus a gap of 20 apart. A step of 160 would mean a
    // width of 140, and on the phone a row centre at 140 + 70 = 210.
    const float buttonWidth = mid - left - 20;
    EXPECT_FLOAT_EQ(menu["rate"][1].get<float>(), c.margin + buttonWidth / 2) << c.device;
  }
}

TEST(MenuFlowTest, ColoursFollowTheTheme) {
  struct Case {
    int theme;
    engine::Color3B background, box;
  };
  for (const Case c : {Case{0, {249, 245, 244}, {225, 225, 225}}, Case{1, {24, 0, 36}, {70, 70, 70}}}) {
    HeadlessRun run;
    json settings = returningPlayer();
    settings["k_theme"] = c.theme;
    // The best score is stored in protected form, so the plain "42" on the menu also shows that it
    // was decoded.
    settings["key_score_best_encrypt"] = protectedScore(42);
    run.writeSettings(settings);
    ASSERT_EQ(run.run(kSettle + "screenshot " + run.path("menu.png") + "\n"), 0) << run.stderrText();
    EXPECT_EQ(run.lastDump()["menu"]["best"], "42");
    const PixelProbe picture(run.path("menu.png"));
    ASSERT_TRUE(picture.ok());
    const json& title = run.lastDump()["menu"]["title"];
    // The box is found relative to the title, 80 below its centre, so the sample follows the title
    // if the margin changes.
    const float x = title[0], boxY = title[1].get<float>() - 80;
    // The background is sampled 10 from the left edge at half height, the box 150 to the left of
    // the title's centre.
    const engine::Color4B background = picture.at(10, kH / 2), box = picture.at(x - 150, boxY);
    // The two themes lie far more than the tolerance of 6 apart, so a menu drawn in the wrong
    // theme cannot pass.
    EXPECT_TRUE(near(background, c.background)) << "theme " << c.theme << ": " << colourText(background);
    EXPECT_TRUE(near(box, c.box)) << "theme " << c.theme << ": " << colourText(box);
  }
}
