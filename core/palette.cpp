/*
 * Answers each colour question by looking up a theme and returning one of its fields, except for
 * blocks, whose colours come from one fixed palette. boardTheme is the single place where the
 * tutorial replaces the caller's theme; background, label and high-score colours do not pass
 * through it.
 */
#include "core/palette.h"

#include "core/theme.h"

namespace core {

namespace {
constexpr int kCellsPerZoneSide = 3;

const Theme& boardTheme(ThemeType theme, bool tutorial) { return themeFor(tutorial ? kTutorialTheme : theme); }
}  // namespace

Rgba getColorBackground(ThemeType theme) { return themeFor(theme).background; }

Rgb getColorLabel(ThemeType theme) { return themeFor(theme).label; }

Rgb getBoardColor(ThemeType theme, bool tutorial) { return boardTheme(theme, tutorial).board; }

Rgb getZoneColor(ThemeType theme, int row, int col, bool tutorial, bool moreContrast) {
  // Integer division gives the zone on each axis: row 4, column 7 lies in zone (1, 2), whose sum 3
  // is odd.
  const bool odd = (row / kCellsPerZoneSide + col / kCellsPerZoneSide) % 2 != 0;
  const Theme& look = boardTheme(theme, tutorial);
  if (moreContrast) return odd ? look.moreContrast.zoneOdd : look.moreContrast.zoneEven;
  return odd ? look.zoneOdd : look.zoneEven;
}

Rgb getCellEdgeColor(ThemeType theme, bool tutorial) { return boardTheme(theme, tutorial).moreContrast.cellEdge; }

Rgba getColorHighScoreEffect(ThemeType theme) { return themeFor(theme).highScoreEffect; }

Rgb getBlockColor(ThemeType theme, int index, bool tutorial) {
  // Tested as unsigned so that a negative index also falls outside the palette.
  if (static_cast<unsigned>(index) >= static_cast<unsigned>(kBlockColorCount)) {
    return getBoardColor(theme, tutorial);
  }
  return kBlockPalette[static_cast<std::size_t>(index)];
}

int blockColorToIndex(Rgb rgb) {
  for (int i = 0; i < kBlockColorCount; ++i) {
    // Each i is within the palette, so the theme and tutorial arguments have no effect on the
    // result.
    if (getBlockColor(kThemeDay, i, false) == rgb) return i;
  }
  return -1;
}

}  // namespace core
