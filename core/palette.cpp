#include "core/palette.h"

namespace core {

namespace {

constexpr Rgba kBackgroundDay{249, 245, 244, 255};
constexpr Rgba kBackgroundNight{24, 0, 36, 255};
constexpr Rgb kLabelDay{40, 40, 40};
constexpr Rgb kLabelNight{240, 240, 240};
constexpr Rgb kBoardDay{225, 225, 225};
constexpr Rgb kBoardNight{70, 70, 70};
constexpr Rgba kHighScoreEffectDay{219, 69, 3, 255};
constexpr Rgba kHighScoreEffectNight{255, 127, 5, 255};
constexpr Rgb kZoneEvenDay{235, 235, 235};
constexpr Rgb kZoneOddDay{225, 225, 225};
constexpr Rgb kZoneEvenNight{70, 70, 70};
constexpr Rgb kZoneOddNight{40, 40, 40};

constexpr int kCellsPerZoneSide = 3;

}  // namespace

Rgba getColorBackground(ThemeType theme) { return isDayTheme(theme) ? kBackgroundDay : kBackgroundNight; }

Rgb getColorLabel(ThemeType theme) { return isDayTheme(theme) ? kLabelDay : kLabelNight; }

Rgb getBoardColor(ThemeType theme, bool tutorial) { return isDayTheme(theme) && !tutorial ? kBoardDay : kBoardNight; }

Rgb getZoneColor(ThemeType theme, int row, int col, bool tutorial) {
  const bool odd = (row / kCellsPerZoneSide + col / kCellsPerZoneSide) % 2 != 0;
  if (isDayTheme(theme) && !tutorial) return odd ? kZoneOddDay : kZoneEvenDay;
  return odd ? kZoneOddNight : kZoneEvenNight;
}

Rgba getColorHighScoreEffect(ThemeType theme) {
  return isDayTheme(theme) ? kHighScoreEffectDay : kHighScoreEffectNight;
}

Rgb getBlockColor(ThemeType theme, int index, bool tutorial) {
  // Tested as unsigned so that a negative index also falls outside the palette.
  if (static_cast<unsigned>(index) >= static_cast<unsigned>(kBlockColorCount)) {
    return getBoardColor(theme, tutorial);
  }
  return kBlockPalette[static_cast<std::size_t>(index)];
}

int blockColorToIndex(Rgb rgb) {
  for (int i = 0; i < kBlockColorCount; ++i) {
    if (getBlockColor(kThemeDay, i, false) == rgb) return i;
  }
  return -1;
}

}  // namespace core
