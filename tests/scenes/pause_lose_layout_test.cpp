// Where the pause menu and the game-over layer put their buttons and panels on a phone, a tall
// phone and a tablet: the grid's menu offset and rows, the card's line, the panel's height and
// the row of small buttons move with the layout flags.
#include <gtest/gtest.h>

#include <string>

#include "tests/scenes/in_process_game.h"
#include "tests/scenes/pause_lose_support.h"

using namespace game_test;
using namespace pause_lose_test;
using nlohmann::json;

namespace {

struct Device {
  const char* name;
  float w, h;  // the visible size the fitting rule gives this frame
  bool tall, tablet;
  float menuY;      // the pause menu's button menu
  float rowCentre;  // the pause grid's rows sit 5 units either side of this
  float cardY;      // the no-moves card
  float panelY;     // the result panel
  float rowBase;    // the small buttons' row: base + half a button
};

// Where the finger lets go so that a single cell lands on cell (0, 0) of this device's board.
std::string lastMoveOn(const Device& d) {
  const core::Point from = core::trayHomePosition(0, d.w, d.h, d.tablet);
  const core::Point corner = core::cellPosition(core::boardOrigin(d.w, d.h, d.tall), 0, 0);
  const float anchorX = 0.1f;  // a single cell: one cell in its widest row, over ten
  return "drag " + num(from.x) + " " + num(from.y) + " " + num(corner.x + anchorX * core::kDropAnchorFactor) + " " +
         num(corner.y - core::kDragLift) + " 0.2\n";
}

float at(const json& p, int i) { return p[i].get<float>(); }

}  // namespace

TEST(PauseLoseLayoutTest, ButtonsAndPanelsFollowTheDevice) {
  const float tallH = 1386.6666f;  // 1080 x 2340 at a fixed width of 640
  for (const Device& d :
       {Device{"phone", 639, 1136, false, false, -30, 568, 0.55f * 1136 - 25, 0.7f * 1136 + 63, 220},
        Device{"tall", 640, tallH, true, false, -70, tallH / 2 + 60, 0.55f * tallH + 20, 0.7f * tallH - 8, 340},
        Device{"tablet", 768, 1024, false, true, -30, 512, 0.55f * 1024 - 25, 0.7f * 1024 + 63, 205}}) {
    SCOPED_TRACE(d.name);
    HeadlessRun run;
    plant(run, makeSave(kNearlyFull, kLastMoveTray), 0, 10);
    const std::string script = kPrelude + "key back\nwait 1\n" + dumpTo(run, "pause.json") + "key back\nwait 0.8\n" +
                               lastMoveOn(d) + "wait 1.0\n" + dumpTo(run, "card.json") + "wait 2.2\n" +
                               dumpTo(run, "result.json");
    ASSERT_EQ(run.run(script, std::string("--device ") + d.name), 0) << run.stderrText();

    json pause = run.readDump("pause.json");
    ASSERT_EQ(pause["scene"], "MainGame");
    EXPECT_NEAR(at(pause["visible_size"], 0), d.w, 0.01);
    EXPECT_NEAR(at(pause["visible_size"], 1), d.h, 0.01);
    json& menu = pause["pause_menu"];
    EXPECT_EQ(menu["menu_position"], json::array({0.0, d.menuY}));
    // A 2 x 2 grid centred across the screen: one scaled button plus 10 units between columns.
    json& b = menu["buttons"];
    const float cw = at(b["home"]["size"], 0);
    const float xL = (d.w - 1.1f * cw - 10) / 2, xR = (d.w + 1.1f * cw + 10) / 2;
    for (const auto& [button, x, y] :
         {std::tuple{"home", xL, d.rowCentre - 5}, std::tuple{"replay", xR, d.rowCentre - 5},
          std::tuple{"resume", xR, d.rowCentre + 5}, std::tuple{"sound", xL, d.rowCentre + 5}}) {
      SCOPED_TRACE(button);
      EXPECT_NEAR(at(b[button]["position"], 0), x, 0.01);
      EXPECT_NEAR(at(b[button]["position"], 1), y, 0.01);
      EXPECT_FLOAT_EQ(b[button]["scale"].get<float>(), 1.1f);
    }

    json card = run.readDump("card.json");
    ASSERT_EQ(card["game"]["state"], 1);
    EXPECT_NEAR(at(card["lose"]["card_position"], 0), d.w / 2, 0.01);
    EXPECT_NEAR(at(card["lose"]["card_position"], 1), d.cardY, 0.01);

    json result = run.readDump("result.json");
    json& lose = result["lose"];
    ASSERT_EQ(lose["panel_shown"], true);
    EXPECT_NEAR(at(lose["panel_position"], 0), d.w / 2, 0.01);
    EXPECT_NEAR(at(lose["panel_position"], 1), d.panelY, 0.01);
    json& lb = lose["buttons"];
    EXPECT_NEAR(at(lb["replay"]["position"], 0), d.w / 2, 0.01);
    EXPECT_NEAR(at(lb["replay"]["position"], 1), d.panelY - 300, 0.01);
    const float small = at(lb["rank"]["size"], 0);
    const float rowY = d.rowBase + small / 2;
    for (const auto& [button, x] : {std::pair{"rank", d.w / 2 - small - 7}, std::pair{"rate", d.w / 2},
                                    std::pair{"review", d.w / 2 + small + 7}}) {
      SCOPED_TRACE(button);
      EXPECT_NEAR(at(lb[button]["position"], 0), x, 0.01);
      EXPECT_NEAR(at(lb[button]["position"], 1), rowY, 0.01);
      EXPECT_FLOAT_EQ(lb[button]["scale"].get<float>(), 0.75f);
    }
  }
}

// A host without a leaderboard or a store page shows no button for it; the row of the buttons
// it shows is centred, spaced as the full row is.
TEST(PauseLoseLayoutTest, TheGameOverRowCentresTheButtonsItShows) {
  struct Case {
    bool leaderboard, store;
    std::vector<const char*> shown;
  } cases[] = {{true, true, {"rank", "rate", "review"}},
               {false, false, {"review"}},
               {true, false, {"rank", "review"}},
               {false, true, {"rate", "review"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown.size());
    InProcessGame game;
    game.writeSettings(continueSettings(0, 10));
    game.writeSaveFile(core::encodeSavedGame(makeSave(kNearlyFull, kLastMoveTray)));
    HostFeatures features;
    features.leaderboardWired = c.leaderboard;
    features.storePageWired = c.store;
    game.start({540, 960}, features);
    game.seconds(1.5);
    game.drag(home(0), fingerFor(0, 0, 0));
    game.seconds(4);
    json lose = game.dump()["lose"];
    ASSERT_EQ(lose["panel_shown"], true);
    const float step = at(lose["buttons"]["rank"]["size"], 0) + 7;
    for (size_t i = 0; i < c.shown.size(); ++i) {
      SCOPED_TRACE(c.shown[i]);
      const float offset = (static_cast<float>(i) - static_cast<float>(c.shown.size() - 1) / 2) * step;
      EXPECT_NEAR(at(lose["buttons"][c.shown[i]]["position"], 0), kW / 2 + offset, 0.01);
    }
  }
}
