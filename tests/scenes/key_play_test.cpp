// Playing by keys alone through the headless host: a whole game from the menu's Enter to the
// game-over screen, the focus ring on every screen with buttons, and what a key drop is felt as.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_model.h"
#include "core/game_over.h"
#include "engine/sdl/sdl_backend.h"
#include "tests/scenes/game_test_support.h"

using namespace game_test;
using nlohmann::json;

namespace {

constexpr unsigned kSeed = 424242u;
const json kMenuFirst = {{"completedTutorial", true}, {"isOldFormatData", false}};

struct Drop {
  int slot;
  core::Cell cell;
};

// The game the seed deals, played by a simple player: the first piece that fits, where it
// first fits. The keys below must reach exactly this game.
std::vector<Drop> planGame(core::GameModel& model) {
  std::vector<Drop> drops;
  while (!model.isOver()) {
    for (int slot = 0; slot < core::kTraySlots; ++slot) {
      if (!model.tray()[slot].inTray) continue;
      const std::optional<core::Cell> fit = core::findFirstFit(model.states(), model.tray()[slot].piece.mask());
      if (!fit) continue;
      drops.push_back({slot, *fit});
      EXPECT_TRUE(model.place(slot, fit->row, fit->col).placed);
      break;
    }
  }
  return drops;
}

std::string repeat(const char* line, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += line;
  return out;
}

// Picks the piece up, takes it to the lower-left corner (the moves stop at the edge), then right
// and up to the cell, and drops it.
std::string keysFor(const Drop& d) {
  return "key " + std::to_string(d.slot + 1) + "\n" + repeat("key left\n", 8) + repeat("key down\n", 8) +
         repeat("key right\n", d.cell.col) + repeat("key up\n", d.cell.row) + "key enter\nwait 0.4\n";
}

// A pixel of a screenshot, frame pixels y down.
engine::Color4B pixelOf(const std::string& png, int x, int y) {
  std::string error;
  const auto decoder = engine::SdlBackend::create(engine::BackendOptions{}, &error);
  const std::optional<engine::ImageData> image = decoder ? decoder->decodeFile(png) : std::nullopt;
  if (!image || x < 0 || y < 0 || x >= image->width || y >= image->height) return {};
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(image->width) + static_cast<size_t>(x)) * 4;
  return {image->rgba[i], image->rgba[i + 1], image->rgba[i + 2], image->rgba[i + 3]};
}

// The script's dump and screenshot files, in the run's directory.
std::string inRunDir(const HeadlessRun& run, const std::string& script) {
  std::string out;
  size_t start = 0;
  while (start < script.size()) {
    size_t end = script.find('\n', start);
    if (end == std::string::npos) end = script.size();
    std::string line = script.substr(start, end - start);
    for (const char* verb : {"dump ", "screenshot "})
      if (line.rfind(verb, 0) == 0) line = verb + run.path(line.substr(std::string(verb).size()));
    out += line + "\n";
    start = end + 1;
  }
  return out;
}

int countOf(const json& list, const std::string& what) {
  int n = 0;
  for (const json& item : list)
    n += (item.is_string() ? item.get<std::string>() : item["name"].get<std::string>()) == what;
  return n;
}

}  // namespace

TEST(KeyPlayTest, AWholeGameByKeysReachesTheGameOverScreen) {
  core::GameModel model{core::DealStream(kSeed)};
  const std::vector<Drop> drops = planGame(model);
  ASSERT_GT(drops.size(), 5u);

  HeadlessRun run;
  run.writeSettings(kMenuFirst);
  std::string script = kPrelude + "key enter\nwait 1.5\n";  // the menu's Play, focused first
  for (const Drop& d : drops) script += keysFor(d);
  script += "wait 3\ndump over.json\n";
  // The game-over screen's focus: replay first, Tab on to the leaderboard and back, Enter.
  script += "key tab\nkey tab\ndump focus_moved.json\nkey shift-tab\nkey enter\nwait 1.5\n";
  ASSERT_EQ(run.run(inRunDir(run, script), "--screen 540x960", kSeed), 0) << run.stderrText();

  const json over = run.readDump("over.json");
  ASSERT_EQ(over["scene"], "MainGame");
  EXPECT_EQ(over["game"]["state"], 1);
  EXPECT_EQ(over["game"]["score"]["current"], model.score());
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 9; ++c) ASSERT_EQ(over["game"]["board"][r][c]["state"], model.states()[r][c]) << r << "," << c;
  EXPECT_EQ(over["game"]["held"], nullptr);
  EXPECT_EQ(over["lose"]["buttons_shown"], true);
  EXPECT_EQ(over["focus"]["screen"], "game_over");
  EXPECT_EQ(over["focus"]["name"], "replay");
  EXPECT_EQ(over["focus"]["shown"], false);
  // Each drop was placed as a finger's drop is, with its sound and its pulse; the end is felt.
  EXPECT_EQ(countOf(over["sounds"], "sfx_003.mp3"), static_cast<int>(drops.size()));
  const json& felt = over["haptics"];
  EXPECT_EQ(countOf(felt, "placement") + countOf(felt, "clear") + countOf(felt, "wow"), static_cast<int>(drops.size()));
  EXPECT_EQ(felt.back()["name"], "game_over");
  EXPECT_EQ(countOf(over["sounds"], "sfx_004.mp3"), 0) << "no key drop was refused";

  const json moved = run.readDump("focus_moved.json");
  EXPECT_EQ(moved["focus"]["name"], "leaderboard");
  EXPECT_EQ(moved["focus"]["shown"], true);
  // Enter on replay: a new game.
  const json& after = run.lastDump();
  EXPECT_EQ(after["scene"], "MainGame");
  EXPECT_EQ(after["game"]["state"], 0);
  EXPECT_EQ(after["game"]["score"]["current"], 0);
}

// The held piece as the dump tells it: where it is and whether it fits; a drop where it does
// not fit is refused and the piece stays held; the back key puts it back, and only then pauses.
TEST(KeyPlayTest, AHeldPieceIsReportedRefusedWhereItDoesNotFitAndPutBack) {
  // A board whose lower-left corner is filled; slot 0 holds a single cell.
  BoardText board = kEmptyBoard;
  board[8] = "1........";
  HeadlessRun run;
  run.writeSettings(continueSettings(0, 50));
  run.writeSaveFile(core::encodeSavedGame(makeSave(board, {{{0, 2, true}, {3, 4, true}, {12, 5, true}}})));
  const std::string script = kPrelude + "key 1\nwait 0.2\ndump picked.json\n" + repeat("key left\n", 9) +
                             repeat("key down\n", 9) + "key enter\nwait 0.2\ndump refused.json\n" +
                             "key back\nwait 0.3\ndump back.json\nkey back\nwait 0.5\n";
  ASSERT_EQ(run.run(inRunDir(run, script)), 0) << run.stderrText();

  EXPECT_EQ(run.readDump("picked.json")["game"]["held"],
            json({{"slot", 0}, {"row", 4}, {"column", 4}, {"fits", true}}));
  const json refused = run.readDump("refused.json");
  EXPECT_EQ(refused["game"]["held"], json({{"slot", 0}, {"row", 0}, {"column", 0}, {"fits", false}}));
  EXPECT_EQ(refused["game"]["score"]["current"], 0);
  EXPECT_EQ(countOf(refused["sounds"], "sfx_004.mp3"), 1);
  const json back = run.readDump("back.json");
  EXPECT_EQ(back["game"]["held"], nullptr);
  EXPECT_EQ(back["game"]["paused"], false) << "the first back key only puts the piece back";
  EXPECT_EQ(back["game"]["tray"][0]["visible"], true);
  EXPECT_EQ(run.lastDump()["game"]["paused"], true);
}

// Tab or an arrow shows the ring where the focus is, the keys move it, Enter presses the focused
// button: on the menu, the pause menu and the tutorial (the game-over screen: above).
TEST(KeyPlayTest, TheFocusRingMovesOverEachScreensButtonsAndEnterPressesThem) {
  const json fresh = json::object();  // a first run: the tutorial
  const json inGame = continueSettings(0, 50);
  const struct Case {
    const char* screen;
    json settings;
    const char* toScreen;  // reach the screen from the start
    const char* keys;      // then move the focus
    const char* focused;
    const char* check;  // what Enter did: a scene, or a setting
  } cases[] = {
      {"menu", kMenuFirst, "", "key tab\nkey tab\nkey tab\nkey tab\n", "tutorial", "TutorialScene"},
      {"menu", kMenuFirst, "", "key down\nkey right\nkey left\nkey left\nkey up\n", "play", "MainGame"},
      {"menu", kMenuFirst, "", "key tab\nkey shift-tab\n", "tutorial", "TutorialScene"},
      {"pause_menu", inGame, "key back\nwait 1\n", "key left\nkey left\n", "sound", "sfx_enable=false"},
      {"pause_menu", inGame, "key back\nwait 1\n", "key down\nkey down\nkey right\n", "replay", "MainGame"},
      {"tutorial", fresh, "", "key tab\n", "skip", "MainGame"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.screen) + ": " + c.keys);
    HeadlessRun run;
    run.writeSettings(c.settings);
    if (c.settings.contains("iscontinue"))
      run.writeSaveFile(core::encodeSavedGame(makeSave(kEmptyBoard, {{{0, 2, true}, {3, 4, true}, {12, 5, true}}})));
    const std::string script = kPrelude + c.toScreen + "dump before.json\n" + c.keys +
                               "dump focused.json\nscreenshot focused.png\nkey enter\nwait 1.5\n";
    ASSERT_EQ(run.run(inRunDir(run, script)), 0) << run.stderrText();
    const json before = run.readDump("before.json");
    EXPECT_EQ(before["focus"]["shown"], false) << "no ring before a key";
    const json focused = run.readDump("focused.json");
    EXPECT_EQ(focused["focus"]["screen"], c.screen);
    EXPECT_EQ(focused["focus"]["name"], c.focused);
    ASSERT_EQ(focused["focus"]["shown"], true);
    const std::string check = c.check;
    if (check.find('=') != std::string::npos)
      EXPECT_EQ(run.lastDump()["settings"]["sfx_enable"], false);
    else
      EXPECT_EQ(run.lastDump()["scene"], check);
  }
}

// The ring is drawn: the middle of each side of its light band is light in the frame.
TEST(KeyPlayTest, TheRingIsDrawnWhereTheDumpSaysInBothThemes) {
  for (int theme : {0, 1}) {
    HeadlessRun run;
    json settings = kMenuFirst;
    settings["k_theme"] = theme;
    run.writeSettings(settings);
    ASSERT_EQ(run.run(inRunDir(run, kPrelude + "key tab\nkey tab\ndump focused.json\nscreenshot focused.png\n")), 0)
        << run.stderrText();
    const json ring = run.readDump("focused.json")["focus"]["ring"];
    ASSERT_TRUE(ring.is_array()) << theme;
    // Design units (y up) to frame pixels (y down): 540 x 960 shows 639 x 1136.
    const float x = ring[0], y = ring[1], w = ring[2], h = ring[3];
    const float band = 2.5f;  // half the light band, inside its outer edge
    const struct {
      float x, y;
    } sides[] = {{x + w / 2, y + band}, {x + w / 2, y + h - band}, {x + band, y + h / 2}, {x + w - band, y + h / 2}};
    for (const auto& p : sides) {
      const int px = static_cast<int>(p.x * 960 / kH), py = static_cast<int>((kH - p.y) * 960 / kH);
      const engine::Color4B c = pixelOf(run.path("focused.png"), px, py);
      EXPECT_GT(c.r + c.g + c.b, 3 * 230) << "theme " << theme << " at " << px << "," << py;
    }
  }
}

// Haptics go with the sound switch: a clear is felt with sound on, nothing with it off.
TEST(KeyPlayTest, AClearIsFeltOnlyWithTheSoundOn) {
  BoardText board = kEmptyBoard;
  board[8] = "11111111.";  // row 0: eight cells, the ninth missing
  board[0] = "1........";  // and one cell more, so the board does not empty (a wow)
  for (bool sound : {true, false}) {
    HeadlessRun run;
    json settings = continueSettings(0, 50);
    settings["sfx_enable"] = sound;
    run.writeSettings(settings);
    run.writeSaveFile(core::encodeSavedGame(makeSave(board, {{{0, 2, true}, {3, 4, true}, {12, 5, true}}})));
    ASSERT_EQ(
        run.run(kPrelude + "key 1\n" + repeat("key right\n", 8) + repeat("key down\n", 8) + "key enter\nwait 1\n"), 0)
        << run.stderrText();
    const json& dump = run.lastDump();
    EXPECT_EQ(dump["game"]["score"]["current"].get<int>() > 1, true) << "the row cleared and scored";
    if (sound)
      EXPECT_EQ(dump["haptics"], json::array({{{"name", "clear"}, {"pattern", {45}}}}));
    else
      EXPECT_EQ(dump["haptics"], json::array());
  }
}
