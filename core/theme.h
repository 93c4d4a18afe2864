#pragma once
// The looks the game can take, as data: one entry per theme, picked by the stored theme type.
// Everything that differs between day and night is here: the colours of the screens, the HUD
// and its panel, the game-over dimming, the HUD toggle's picture and the suffix of the theme's
// variant of each praise animation, which the asset generator draws for every entry. Another
// theme is one more entry, plus its art under that suffix.
#include <array>
#include <cstdint>

#include "core/palette.h"

namespace core {

// The board when the system asks for more contrast: the empty cells of both zone shades are dark
// enough that every block colour stands out from them by 3 : 1 or more (the darkest block, red,
// is 3.1 : 1 from the lighter shade), the two shades differ by 1.5 : 1 or more, and each cell is
// outlined by the edge colour, drawn in the gaps between the cells. No light shade could do it:
// the lightest blocks (yellow, lime) are over half as bright as white.
struct ContrastBoard {
  Rgb zoneEven;
  Rgb zoneOdd;
  Rgb cellEdge;
};

struct Theme {
  ThemeType type;               // the stored value that picks it
  const char* animationSuffix;  // "wow" + suffix is this theme's variant of an animation
  const char* toggleFrame;      // the HUD's theme toggle while this theme is on
  bool dark;                    // light art on a dark background (the praise words, the page's bar)
  Rgba background;
  Rgb label;
  Rgb board;     // the score panels outside the game screen, and a cell outside the palette
  Rgb zoneEven;  // the four corner zones and the centre zone
  Rgb zoneOdd;   // the four edge zones
  Rgba highScoreEffect;
  Rgb hudPanel;                 // the game screen's score panel
  std::uint8_t loseDimOpacity;  // the game-over screen's dimming of the board
  ContrastBoard moreContrast;   // the board's zones and cell edges when more contrast is asked for
};

inline constexpr std::array<Theme, 2> kThemes{{
    {.type = kThemeDay,
     .animationSuffix = "_light",
     .toggleFrame = "icon_moon.png",
     .dark = false,
     .background = {249, 245, 244, 255},
     .label = {40, 40, 40},
     .board = {225, 225, 225},
     .zoneEven = {235, 235, 235},
     .zoneOdd = {225, 225, 225},
     .highScoreEffect = {219, 69, 3, 255},
     .hudPanel = {225, 225, 225},
     .loseDimOpacity = 210,
     .moreContrast = {.zoneEven = {47, 47, 47}, .zoneOdd = {0, 0, 0}, .cellEdge = {255, 255, 255}}},
    {.type = kThemeNight,
     .animationSuffix = "_night",
     .toggleFrame = "icon_sun.png",
     .dark = true,
     .background = {24, 0, 36, 255},
     .label = {240, 240, 240},
     .board = {70, 70, 70},
     .zoneEven = {70, 70, 70},
     .zoneOdd = {40, 40, 40},
     .highScoreEffect = {255, 127, 5, 255},
     .hudPanel = {57, 36, 67},  // a violet rather than the board grey
     .loseDimOpacity = 180,
     .moreContrast = {.zoneEven = {47, 47, 47}, .zoneOdd = {0, 0, 0}, .cellEdge = {160, 160, 160}}},
}};

// The tutorial draws its board in this theme's panel and zones whatever the player's theme.
inline constexpr ThemeType kTutorialTheme = kThemeNight;

// The entry a stored theme type picks; a type that no entry has is drawn as night, as stored
// values have always been read.
constexpr const Theme& themeFor(ThemeType stored) {
  for (const Theme& theme : kThemes)
    if (theme.type == stored) return theme;
  return kThemes[1];
}

// The entry's place in kThemes (the HUD toggle's item for it).
constexpr int themeIndex(const Theme& theme) { return static_cast<int>(&theme - kThemes.data()); }

}  // namespace core
