// The tutorial's lesson as rules: its geometry, the steps and their pieces, the drop it accepts
// and what each drop clears.
#include <gtest/gtest.h>

#include <vector>

#include "core/board.h"
#include "core/clearing.h"
#include "core/shape.h"
#include "core/tutorial_geometry.h"
#include "core/tutorial_steps.h"

namespace {

namespace tutorial = core::tutorial;
using tutorial::Geometry;

// An ordinary phone: the board's lower left corner is at (59, 368), so with 58-unit cells the
// corner of cell (4, 4) is (59 + 232, 368 + 232).
Geometry phone() { return tutorial::makeGeometry(640, 1136, false, false); }

core::ShapeMask maskOf(int shape) { return core::shapeTable()[static_cast<std::size_t>(shape)]; }

// The shape the step lets the player drop: step 1 looks in slot 2 and finds shape 9, step 2 looks
// in slot 0 and finds shape 14.
int activeShape(int step) { return tutorial::stepPlan(step).pieces[tutorial::stepPlan(step).activeSlot].shape; }

// Works on a copy of the step's board. placeShape changes that copy and returns an empty result
// when the shape does not fit, which is reported here as a failure.
core::BoardStates placed(int step, core::Cell at) {
  core::BoardStates flags = tutorial::stepFlags(step);
  EXPECT_FALSE(core::placeShape(flags, maskOf(activeShape(step)), at.row, at.col).empty());
  return flags;
}

}  // namespace

TEST(TutorialTest, GeometryByScreenShape) {
  struct Case {
    float w, h;
    bool tablet, tall;
    core::Point origin;
    core::BoardRect bounds;
    float trayY;
  };
  // The origin lies 261 left of the screen's centre, half of nine 58-unit cells, and 200 below it:
  // 640 / 2 - 261 = 59 and 1136 / 2 - 200 = 368. The bounds are whole numbers 522 apart. The tray
  // sits 390 below the centre on a phone and 370 on a tablet.
  const Case cases[] = {
      {640, 1136, false, false, {59, 368}, {59, 368, 581, 890}, 178},
      // Tall screens lift the board by 12 and drop the tray by 30.
      {640, 1386.67f, false, true, {59, 505.335f}, {59, 505, 581, 1027}, 1386.67f / 2 - 420},
      {768, 1024, true, false, {123, 312}, {123, 312, 645, 834}, 142},
      // A tall shape wins over the tablet flag for the tray.
      {768, 1386.67f, true, true, {123, 505.335f}, {123, 505, 645, 1027}, 1386.67f / 2 - 420},
      // Odd visible widths truncate the corners.
      {607.5f, 1136, false, false, {42.75f, 368}, {42, 368, 564, 890}, 178},
  };
  for (const Case& c : cases) {
    const Geometry g = tutorial::makeGeometry(c.w, c.h, c.tablet, c.tall);
    EXPECT_FLOAT_EQ(g.origin.x, c.origin.x) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(g.origin.y, c.origin.y) << c.w << "x" << c.h;
    EXPECT_EQ(g.bounds, c.bounds) << c.w << "x" << c.h;
    for (int slot = 0; slot < core::kTraySlots; ++slot) {
      // Slot 1 is centred and its neighbours stand 220 to either side: 100, 320 and 540 on a
      // 640-wide screen.
      EXPECT_FLOAT_EQ(g.homes[slot].x, c.w / 2 + 220.0f * static_cast<float>(slot - 1));
      EXPECT_FLOAT_EQ(g.homes[slot].y, c.trayY) << c.w << "x" << c.h;
    }
  }
}

TEST(TutorialTest, StepsOfferOneActivePieceAndAimAtTheirCell) {
  const tutorial::StepPlan& one = tutorial::stepPlan(1);
  EXPECT_EQ(one.activeSlot, 2);
  EXPECT_EQ(one.pieces[2].shape, 9);
  EXPECT_EQ(one.pieces[2].colour, 5);
  EXPECT_TRUE(one.pieces[2].active);
  // activeSlot and the active flags state the same choice twice, so they have to agree.
  EXPECT_FALSE(one.pieces[0].active || one.pieces[1].active);
  EXPECT_EQ(one.target, (core::Cell{4, 4}));

  const tutorial::StepPlan& two = tutorial::stepPlan(2);
  EXPECT_EQ(two.activeSlot, 0);
  EXPECT_EQ(two.pieces[0].shape, 14);
  EXPECT_EQ(two.pieces[0].colour, 6);
  EXPECT_FALSE(two.pieces[1].active || two.pieces[2].active);
  EXPECT_EQ(two.target, (core::Cell{3, 3}));
}

// The game's clearing rule applied to the lesson's boards, before and after the right drop.
TEST(TutorialTest, WhatEachStepClears) {
  struct Case {
    const char* name;
    int step;
    bool dropped;
    std::vector<core::ZoneIndex> zones;
    std::vector<int> rows, columns;
  };
  // Shape 9 at (4, 4) fills (4, 4), (4, 5) and (5, 5), which completes two rows and two columns
  // but no zone. Shape 14 at (3, 3) fills five cells along two edges of the centre zone. Before
  // the drop nothing may be complete, or the step would clear without the player.
  const Case cases[] = {
      {"step one before the drop", 1, false, {}, {}, {}},
      {"step two before the drop", 2, false, {}, {}, {}},
      {"step one: two rows and two columns", 1, true, {}, {4, 5}, {4, 5}},
      {"step two: the centre zone only", 2, true, {{1, 1}}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const core::BoardStates flags =
        c.dropped ? placed(c.step, tutorial::stepPlan(c.step).target) : tutorial::stepFlags(c.step);
    const core::ClearPlan plan = core::planClear(flags);
    EXPECT_EQ(plan.fullZones, c.zones);
    EXPECT_EQ(plan.fullRows, c.rows);
    EXPECT_EQ(plan.fullColumns, c.columns);
    // Each zone, row and column counts once even where they cross, so step one gives 4 and step
    // two gives 1.
    EXPECT_EQ(plan.clearCount, c.zones.size() + c.rows.size() + c.columns.size());
  }
}

TEST(TutorialTest, TheHitBoxIsTheGamesEdgesIncluded) {
  const core::Point piece{320, 178};
  // The box reaches 100 across and 140 up and down from the piece; half a unit more on one axis
  // alone is a miss.
  const struct {
    core::Point touch;
    bool hits;
  } cases[] = {
      {piece, true},
      {{piece.x - 100, piece.y - 140}, true},
      {{piece.x + 100, piece.y + 140}, true},
      {{piece.x + 100.5f, piece.y}, false},
      {{piece.x, piece.y - 140.5f}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tutorial::touchesPiece(piece, c.touch), c.hits) << c.touch.x << ", " << c.touch.y;
}

TEST(TutorialTest, DropAcceptedOnlyNearTheTargetCell) {
  const Geometry g = phone();
  const core::Point corner44 = tutorial::cellCorner(g, 4, 4);  // (291, 600)
  struct Case {
    int step;
    core::Point point;
    bool accepted;
    const char* why;
  };
  const core::Point corner33 = tutorial::cellCorner(g, 3, 3);
  // The snap limits differ by axis, 26.5 across and 27.25 up or down, and are themselves accepted.
  // Being near some cell where the piece fits is not enough: step one refuses (2, 2) and (6, 6).
  const Case cases[] = {
      {1, corner44, true, "on the corner"},
      {1, {corner44.x + 26.5f, corner44.y + 27.25f}, true, "at the snap limits"},
      {1, {corner44.x - 26.5f, corner44.y - 27.25f}, true, "at the snap limits below"},
      {1, {corner44.x + 26.75f, corner44.y}, false, "just past the snap across"},
      {1, {corner44.x, corner44.y + 27.5f}, false, "just past the snap up"},
      {1, tutorial::cellCorner(g, 2, 2), false, "a free cell where it fits"},
      {1, tutorial::cellCorner(g, 6, 6), false, "another free cell"},
      {1, {5, 5}, false, "off the board"},
      {2, corner33, true, "step two's corner"},
      {2, corner44, false, "step one's cell in step two"},
  };
  for (const Case& c : cases) {
    const core::BoardStates flags = tutorial::stepFlags(c.step);
    const auto cell = tutorial::acceptDrop(g, flags, maskOf(activeShape(c.step)), c.step, c.point);
    EXPECT_EQ(cell.has_value(), c.accepted) << c.why;
    // EXPECT_EQ carries on after a failure, so the cell is read only when there is one.
    if (cell) {
      EXPECT_EQ(*cell, tutorial::stepPlan(c.step).target) << c.why;
    }
  }
}

TEST(TutorialTest, DropOnTheTargetThatWouldOverlapIsRefused) {
  const Geometry g = phone();
  core::BoardStates flags = tutorial::stepFlags(1);
  flags[5][5] = 1;  // the corner piece's top cell
  // The point is exactly on the target corner, which the untouched board accepts, so the refusal
  // can only come from the filled cell.
  EXPECT_FALSE(tutorial::acceptDrop(g, flags, maskOf(9), 1, tutorial::cellCorner(g, 4, 4)));
}
