#pragma once
// The look's colours as pure functions of the theme type: the constant block palette, and the
// background, labels, panels, zones and the new-best effect of the theme the type picks
// (core/theme.h). The theme type is a 32-bit integer; 0 is day and every other value counts as
// night.
#include <array>
#include <cstdint>

namespace core {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct Rgba {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

using ThemeType = std::int32_t;
inline constexpr ThemeType kThemeDay = 0;
inline constexpr ThemeType kThemeNight = 1;

inline constexpr int kBlockColorCount = 9;

// The nine block colours; distinct, so a colour maps back to exactly one index.
inline constexpr std::array<Rgb, kBlockColorCount> kBlockPalette{{
    {107, 120, 204},
    {222, 81, 111},
    {253, 187, 49},
    {230, 131, 59},
    {209, 78, 68},
    {76, 195, 115},
    {78, 177, 221},
    {137, 216, 68},
    {67, 206, 160},
}};

Rgba getColorBackground(ThemeType theme);
Rgb getColorLabel(ThemeType theme);
// The score panels and an empty cell outside the palette; the tutorial always takes night.
Rgb getBoardColor(ThemeType theme, bool tutorial);
// Checkerboard of the nine zones: corner and centre zones are the lighter shade. moreContrast
// picks the theme's darker board that the system's ask for more contrast calls for.
Rgb getZoneColor(ThemeType theme, int row, int col, bool tutorial, bool moreContrast = false);
// The lines drawn between the board's cells when more contrast is asked for (there are none
// otherwise: the background shows between the cells).
Rgb getCellEdgeColor(ThemeType theme, bool tutorial);
Rgba getColorHighScoreEffect(ThemeType theme);
// Palette entry for index 0..8 whatever the theme; any other index gives getBoardColor.
Rgb getBlockColor(ThemeType theme, int index, bool tutorial);
// First palette index whose colour equals rgb exactly, or -1.
int blockColorToIndex(Rgb rgb);

}  // namespace core
