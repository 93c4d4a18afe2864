// The board's contrast, measured from the pixels of software-rendered frames: a game board that
// holds every block colour, in both themes, without and with the high-contrast look (asked for
// by the settings key, by --high-contrast, and by the host while the game runs), and the
// tutorial's board. The figures are the web accessibility guidelines' contrast ratios.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/contrast_ratio.h"
#include "core/shape.h"
#include "core/tutorial_geometry.h"
#include "core/tutorial_steps.h"
#include "engine/sdl/sdl_backend.h"
#include "tests/scenes/game_test_support.h"
#include "tests/scenes/in_process_game.h"

using namespace game_test;

namespace {

// A frame large enough that the 3-unit gaps between cells are several pixels wide.
constexpr int kFrameW = 1080, kFrameH = 1920;
const std::string kFrameArg = "--screen 1080x1920";
constexpr float kPixelsPerUnit = kFrameH / kH;

constexpr double kBlockOnEmpty = 3.0;
constexpr double kZoneOnZone = 1.5;
constexpr double kEdgeOnEmpty = 3.0;

// Every colour once, each beside empty cells of both zone shades.
const BoardText kEveryColour = {".........", ".........", ".........", ".........", "01234567.",
                                ".........", "8........", ".........", "........."};

// A screenshot, read in design units (y up) of the 639 x 1136 visible area.
class Frame {
 public:
  explicit Frame(const std::string& path) {
    std::string error;
    backend_ = engine::SdlBackend::create(engine::BackendOptions{}, &error);
    if (backend_) image_ = backend_->decodeFile(path);
  }
  bool ok() const { return image_ && image_->width == kFrameW && image_->height == kFrameH; }
  core::Rgb at(core::Point p) const {
    const int x = static_cast<int>(p.x * kPixelsPerUnit);
    const int y = static_cast<int>((kH - p.y) * kPixelsPerUnit);
    const size_t i = (static_cast<size_t>(y) * image_->width + x) * 4;
    return {image_->rgba[i], image_->rgba[i + 1], image_->rgba[i + 2]};
  }

 private:
  std::unique_ptr<engine::SdlBackend> backend_;
  std::optional<engine::ImageData> image_;
};

std::string text(core::Rgb c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

bool near(core::Rgb a, core::Rgb b, int tolerance = 3) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Where a board's cells are on screen: the corner of cell (row, column).
using CornerOf = std::function<core::Point(int row, int column)>;

core::Point centreOf(const CornerOf& corner, int row, int column) {
  const core::Point c = corner(row, column);
  return {c.x + core::kCellPitch / 2, c.y + core::kCellPitch / 2};
}

// The lowest figures a frame of a board shows, with the pair that gives each.
struct BoardFigures {
  double blockOnEmpty = std::numeric_limits<double>::infinity();
  std::string blockPair;
  double zoneOnZone = std::numeric_limits<double>::infinity();
  std::string zonePair;
  double edgeOnEmpty = std::numeric_limits<double>::infinity();
  std::string edgePair;
  std::vector<core::Rgb> emptyColours;  // as drawn, one per cell, row by row
};

// What measure() takes a cell for.
constexpr std::uint8_t kEmpty = 0, kFilled = 1, kCovered = 2;  // kCovered: under a hint, not measured

// Measures the board of `frame` whose cells are as `cells` says: every filled cell
// against every empty one, the empty cells of each zone against those of the zones beside it,
// and the gap between two empty cells side by side against both.
BoardFigures measure(const Frame& frame, const CornerOf& corner, const core::BoardStates& cells) {
  BoardFigures f;
  std::vector<core::Rgb> blocks, empties;
  std::array<std::array<std::vector<core::Rgb>, 3>, 3> zones;
  for (int r = 0; r < core::kBoardSide; ++r)
    for (int c = 0; c < core::kBoardSide; ++c) {
      if (cells[r][c] == kCovered) continue;
      const core::Rgb px = frame.at(centreOf(corner, r, c));
      if (cells[r][c] == kFilled) {
        blocks.push_back(px);
        continue;
      }
      empties.push_back(px);
      f.emptyColours.push_back(px);
      zones[r / 3][c / 3].push_back(px);
      if (c + 1 < core::kBoardSide && cells[r][c + 1] == kEmpty) {
        const core::Point left = corner(r, c);
        const core::Rgb gap = frame.at({left.x + core::kCellPitch, left.y + core::kCellPitch / 2});
        const core::Rgb right = frame.at(centreOf(corner, r, c + 1));
        for (core::Rgb cell : {px, right}) {
          const double ratio = core::contrastRatio(gap, cell);
          if (ratio < f.edgeOnEmpty) f.edgeOnEmpty = ratio, f.edgePair = text(gap) + " on " + text(cell);
        }
      }
    }
  for (core::Rgb b : blocks)
    for (core::Rgb e : empties)
      if (const double ratio = core::contrastRatio(b, e); ratio < f.blockOnEmpty)
        f.blockOnEmpty = ratio, f.blockPair = text(b) + " on " + text(e);
  for (int zr = 0; zr < 3; ++zr)
    for (int zc = 0; zc < 3; ++zc)
      for (const auto& [nr, nc] : {std::pair{zr + 1, zc}, std::pair{zr, zc + 1}}) {
        if (nr > 2 || nc > 2) continue;
        for (core::Rgb a : zones[zr][zc])
          for (core::Rgb b : zones[nr][nc])
            if (const double ratio = core::contrastRatio(a, b); ratio < f.zoneOnZone)
              f.zoneOnZone = ratio, f.zonePair = text(a) + " beside " + text(b);
      }
  return f;
}

void report(const char* what, const BoardFigures& f) {
  std::printf("%s: block on empty %.2f (%s), zone beside zone %.2f (%s), edge on empty %.2f (%s)\n", what,
              f.blockOnEmpty, f.blockPair.c_str(), f.zoneOnZone, f.zonePair.c_str(), f.edgeOnEmpty, f.edgePair.c_str());
}

core::BoardStates statesOf(const BoardText& board) {
  core::BoardStates s{};
  for (int line = 0; line < 9; ++line)
    for (int col = 0; col < 9; ++col) s[8 - line][col] = board[line][col] == '.' ? kEmpty : kFilled;
  return s;
}

CornerOf gameBoard() {
  return [](int r, int c) { return core::cellPosition(origin(), r, c); };
}

void expectMoreContrast(const BoardFigures& f) {
  EXPECT_GE(f.blockOnEmpty, kBlockOnEmpty) << f.blockPair;
  EXPECT_GE(f.zoneOnZone, kZoneOnZone) << f.zonePair;
  EXPECT_GE(f.edgeOnEmpty, kEdgeOnEmpty) << f.edgePair;
}

}  // namespace

// Without the ask the board is drawn as it always was: the themes' own zone greys, and the
// background between the cells. With it, from the settings key or the command line, every
// block stands out from every empty cell, zones from their neighbours and cells from the gaps.
TEST(ContrastTest, TheGameBoardMeetsTheFiguresInBothThemesWhenAskedAndIsUnchangedOtherwise) {
  enum class Ask { None, Key, Flag };
  struct Case {
    const char* name;
    int theme;
    Ask ask;
  } const cases[] = {{"day", 0, Ask::None},       {"night", 1, Ask::None},     {"day, key", 0, Ask::Key},
                     {"night, key", 1, Ask::Key}, {"day, flag", 0, Ask::Flag}, {"night, flag", 1, Ask::Flag}};
  const core::SavedGame save = makeSave(kEveryColour, {{{0, 2, true}, {0, 4, true}, {0, 6, true}}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessRun run;
    nlohmann::json settings = continueSettings(0, 100, c.theme);
    if (c.ask == Ask::Key) settings["high_contrast"] = true;
    run.writeSettings(settings);
    run.writeSaveFile(core::encodeSavedGame(save));
    const std::string shot = run.path("board.png");
    const std::string args = kFrameArg + (c.ask == Ask::Flag ? " --high-contrast" : "");
    ASSERT_EQ(run.run(kPrelude + "screenshot " + shot + "\n", args), 0) << run.stderrText();
    ASSERT_EQ(run.lastDump()["scene"], "MainGame");
    const Frame frame(shot);
    ASSERT_TRUE(frame.ok());
    const BoardFigures f = measure(frame, gameBoard(), statesOf(kEveryColour));
    report(c.name, f);

    // The blocks keep their colours in every look.
    for (int i = 0; i < core::kBlockColorCount; ++i) {
      const core::Rgb drawn = frame.at(centreOf(gameBoard(), i < 8 ? 4 : 2, i < 8 ? i : 0));
      EXPECT_TRUE(near(drawn, core::kBlockPalette[i])) << "colour " << i << " drawn as " << text(drawn);
    }
    if (c.ask != Ask::None) {
      expectMoreContrast(f);
      continue;
    }
    const core::Rgb even = c.theme == 0 ? core::Rgb{235, 235, 235} : core::Rgb{70, 70, 70};
    const core::Rgb odd = c.theme == 0 ? core::Rgb{225, 225, 225} : core::Rgb{40, 40, 40};
    EXPECT_TRUE(near(frame.at(centreOf(gameBoard(), 0, 0)), even));
    EXPECT_TRUE(near(frame.at(centreOf(gameBoard(), 0, 4)), odd));
    const core::Point corner = core::cellPosition(origin(), 0, 0);
    const core::Rgb background = c.theme == 0 ? core::Rgb{249, 245, 244} : core::Rgb{24, 0, 36};
    EXPECT_TRUE(near(frame.at({corner.x + core::kCellPitch, corner.y + core::kCellPitch / 2}), background))
        << "the background shows between the cells";
  }
}

// The tutorial draws its board in the night theme's look whatever the player's theme, and in the
// high-contrast look when it is asked for.
TEST(ContrastTest, TheTutorialBoardMeetsTheFiguresWhenAsked) {
  const core::tutorial::Geometry geometry = core::tutorial::makeGeometry(kW, kH, false, false);
  const CornerOf corner = [&](int r, int c) { return core::tutorial::cellCorner(geometry, r, c); };
  // The first step's board, but for the cells its hint covers, where the piece is to go.
  core::BoardStates cells = core::tutorial::stepFlags(1);
  const core::tutorial::StepPlan& plan = core::tutorial::stepPlan(1);
  core::BoardStates hinted = core::emptyBoard();
  const core::ShapeMask& mask = core::shapeTable()[plan.pieces[plan.activeSlot].shape];
  for (const core::Cell& hint : core::placeShape(hinted, mask, plan.target.row, plan.target.col))
    cells[hint.row][hint.col] = kCovered;
  for (const int theme : {0, 1}) {
    SCOPED_TRACE(theme);
    HeadlessRun run;
    // A first run opens the tutorial.
    run.writeSettings({{"k_theme", theme}, {"high_contrast", true}});
    const std::string shot = run.path("tutorial.png");
    ASSERT_EQ(run.run("wait 1\nscreenshot " + shot + "\n", kFrameArg), 0) << run.stderrText();
    ASSERT_EQ(run.lastDump()["scene"], "TutorialScene");
    const Frame frame(shot);
    ASSERT_TRUE(frame.ok());
    const BoardFigures f = measure(frame, corner, cells);
    report(theme == 0 ? "tutorial, day" : "tutorial, night", f);
    expectMoreContrast(f);
  }
}

// A host whose system changes its ask while a game is on show (the page's prefers-contrast)
// has the game screen drawn again in the new look, with the game as it was.
TEST(ContrastTest, AChangedAskRepaintsTheGameOnShowAndKeepsTheGame) {
  InProcessGame game;
  game.writeSettings(continueSettings(0, 100, 0));
  game.writeSaveFile(core::encodeSavedGame(makeSave(kEveryColour, {{{0, 2, true}, {0, 4, true}, {0, 6, true}}})));
  game.start({kFrameW, kFrameH});
  game.seconds(1.5);
  const nlohmann::json before = game.dump();
  ASSERT_EQ(before["scene"], "MainGame");

  const std::string dir = game.dataDir();
  for (const bool more : {true, false}) {
    SCOPED_TRACE(more);
    ASSERT_TRUE(game.changeContrastOnceReady(more));
    game.seconds(0.1);
    const std::string shot = dir + (more ? "more.png" : "less.png");
    ASSERT_TRUE(game.screenshot(shot));
    const Frame frame(shot);
    ASSERT_TRUE(frame.ok());
    const BoardFigures f = measure(frame, gameBoard(), statesOf(kEveryColour));
    if (more) {
      expectMoreContrast(f);
    } else {
      EXPECT_TRUE(near(frame.at(centreOf(gameBoard(), 0, 0)), {235, 235, 235}));
    }
    const nlohmann::json after = game.dump();
    EXPECT_EQ(after["scene"], "MainGame");
    EXPECT_EQ(after["game"]["board"], before["game"]["board"]);
    EXPECT_EQ(after["game"]["tray"], before["game"]["tray"]);
    EXPECT_EQ(after["game"]["score"], before["game"]["score"]);
  }
  EXPECT_FALSE(game.readSettings().contains("high_contrast")) << "the system's ask is not stored";
}
