/*
 * Pins the exact colours for each theme and the rules that choose between them. Background, label
 * and high-score colours depend on the theme alone, while board and zone colours also switch to
 * their night values during the tutorial. Block colours come from a nine-entry palette shared by
 * both themes, and an index off that palette falls back to the board colour. The reverse lookup
 * turns a palette colour back into its index and answers -1 for the other colours tried here.
 */
#include "core/palette.h"

#include <climits>

#include <gtest/gtest.h>

namespace {

using core::Rgb;
using core::Rgba;

constexpr core::ThemeType kDay = core::kThemeDay;
constexpr core::ThemeType kNight = core::kThemeNight;
constexpr core::ThemeType kOtherValue = 7;  // anything but 0 is night

TEST(Palette, ThemeColoursByTheme) {
  struct Case {
    core::ThemeType theme;
    Rgba background;
    Rgb label;
    Rgba highScore;
  };
  // The rows for 7 and -1 repeat the night colours, so a check such as theme == 1 in place of
  // theme != 0 would fail here.
  const Case cases[] = {
      {kDay, {249, 245, 244, 255}, {40, 40, 40}, {219, 69, 3, 255}},
      {kNight, {24, 0, 36, 255}, {240, 240, 240}, {255, 127, 5, 255}},
      {kOtherValue, {24, 0, 36, 255}, {240, 240, 240}, {255, 127, 5, 255}},
      {-1, {24, 0, 36, 255}, {240, 240, 240}, {255, 127, 5, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.theme);
    EXPECT_EQ(core::getColorBackground(c.theme), c.background);
    EXPECT_EQ(core::getColorLabel(c.theme), c.label);
    EXPECT_EQ(core::getColorHighScoreEffect(c.theme), c.highScore);
  }
}

// Day without the tutorial is the one combination that gives the light colour; either a night
// theme or the tutorial is enough for the dark one.
TEST(Palette, BoardColourTakesNightInTutorial) {
  struct Case {
    core::ThemeType theme;
    bool tutorial;
    Rgb expected;
  };
  const Case cases[] = {
      {kDay, false, {225, 225, 225}}, {kDay, true, {70, 70, 70}},         {kNight, false, {70, 70, 70}},
      {kNight, true, {70, 70, 70}},   {kOtherValue, false, {70, 70, 70}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.theme << " tutorial " << c.tutorial);
    EXPECT_EQ(core::getBoardColor(c.theme, c.tutorial), c.expected);
  }
}

TEST(Palette, ZoneShadingIsACheckerboardOfZones) {
  struct Case {
    core::ThemeType theme;
    bool tutorial;
    Rgb even;  // corner and centre zones
    Rgb odd;   // edge zones
  };
  const Case cases[] = {
      {kDay, false, {235, 235, 235}, {225, 225, 225}},
      {kDay, true, {70, 70, 70}, {40, 40, 40}},
      {kNight, false, {70, 70, 70}, {40, 40, 40}},
      {kNight, true, {70, 70, 70}, {40, 40, 40}},
  };
  for (const Case& c : cases) {
    for (int row = 0; row < 9; ++row) {
      for (int col = 0; col < 9; ++col) {
        SCOPED_TRACE(testing::Message() << "theme " << c.theme << " tutorial " << c.tutorial << " cell " << row << ","
                                        << col);
        // Integer division turns a cell into its 3 by 3 zone, and the parity of the zone's row
        // plus column picks the shade. Cell (0, 4) is in zone (0, 1), sum 1, so odd; cell (4, 4)
        // is in zone (1, 1), sum 2, so even.
        const bool odd = (row / 3 + col / 3) % 2 == 1;
        EXPECT_EQ(core::getZoneColor(c.theme, row, col, c.tutorial), odd ? c.odd : c.even);
      }
    }
  }
  // The named cases: centre zone and the middle zone of the bottom edge.
  EXPECT_EQ(core::getZoneColor(kDay, 4, 4, false), (Rgb{235, 235, 235}));
  EXPECT_EQ(core::getZoneColor(kDay, 0, 4, false), (Rgb{225, 225, 225}));
  EXPECT_EQ(core::getZoneColor(kNight, 4, 4, false), (Rgb{70, 70, 70}));
  EXPECT_EQ(core::getZoneColor(kNight, 0, 4, false), (Rgb{40, 40, 40}));
}

// Pieces keep their colours when the theme or tutorial changes, so a colour index stored with a
// cell stays meaningful across both.
TEST(Palette, BlockColoursIgnoreThemeAndTutorialInsideThePalette) {
  const Rgb expected[9] = {{107, 120, 204}, {222, 81, 111}, {253, 187, 49}, {230, 131, 59}, {209, 78, 68},
                           {76, 195, 115},  {78, 177, 221}, {137, 216, 68}, {67, 206, 160}};
  for (core::ThemeType theme : {kDay, kNight}) {
    for (bool tutorial : {false, true}) {
      for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(testing::Message() << "theme " << theme << " tutorial " << tutorial << " index " << i);
        EXPECT_EQ(core::getBlockColor(theme, i, tutorial), expected[i]);
      }
    }
  }
}

TEST(Palette, BlockColourOffThePaletteIsTheBoardColour) {
  struct Case {
    core::ThemeType theme;
    int index;
    bool tutorial;
    Rgb expected;
  };
  // Indices 9 and -1 lie just outside 0 to 8 on either side, and INT_MIN catches a bounds check
  // that handles only small negatives. The fallback follows the tutorial rule too: day with the
  // tutorial gives 70, not 225.
  const Case cases[] = {
      {kDay, 9, false, {225, 225, 225}}, {kDay, -1, false, {225, 225, 225}}, {kDay, INT_MIN, false, {225, 225, 225}},
      {kDay, 9, true, {70, 70, 70}},     {kNight, 9, false, {70, 70, 70}},   {kNight, -1, false, {70, 70, 70}},
      {kNight, 9, true, {70, 70, 70}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "theme " << c.theme << " index " << c.index << " tutorial " << c.tutorial);
    EXPECT_EQ(core::getBlockColor(c.theme, c.index, c.tutorial), c.expected);
  }
}

TEST(Palette, ColourMapsBackToItsIndex) {
  // This also requires nine distinct palette colours: if two entries were equal, the lookup could
  // return only one index for both.
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(core::blockColorToIndex(core::kBlockPalette[static_cast<std::size_t>(i)]), i);
  }
  // Empty-cell colours of both themes and a near miss are not block colours.
  EXPECT_EQ(core::blockColorToIndex({235, 235, 235}), -1);
  EXPECT_EQ(core::blockColorToIndex({225, 225, 225}), -1);
  EXPECT_EQ(core::blockColorToIndex({70, 70, 70}), -1);
  EXPECT_EQ(core::blockColorToIndex({40, 40, 40}), -1);
  // One step of blue away from palette entry 0, so the match has to be exact rather than nearest.
  EXPECT_EQ(core::blockColorToIndex({107, 120, 205}), -1);
}

}  // namespace
