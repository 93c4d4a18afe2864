#pragma once
// The web app's icons: a day-theme tile holding one 3 x 3 zone of the board, a few of its cells
// filled with blocks. They go with the page (manifest, favicon), not into the asset pack.
#include <string>
#include <vector>

#include "tools/assetgen/canvas.h"

namespace assetgen {

struct AppIcon {
  std::string file;
  Canvas canvas;
};

// icon-192.png and icon-512.png (a rounded tile, transparent corners), icon-maskable-512.png
// (full-bleed background, the zone inside the central safe circle) and favicon.png (32 px).
std::vector<AppIcon> drawAppIcons();

// The fraction of a maskable icon's side, centred, that a launcher's mask always shows.
inline constexpr double kMaskableSafeDiameter = 0.8;

// The desktop launcher's icon: the rounded tile at each size of the icon theme, the small ones
// with the larger zone of the favicon; `file` is SIZExSIZE/apps/NAME.png under the theme.
inline constexpr const char* kDesktopIconName = "org.ninefold.Ninefold";
inline constexpr int kDesktopIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};
std::vector<AppIcon> drawDesktopIcons();

// Throws std::runtime_error when an icon is blank, has no clear corners or is not the size its
// path names.
void checkDesktopIcons(const std::vector<AppIcon>& icons);

// Throws std::runtime_error when an icon is the wrong size or blank, or when the maskable one
// is not opaque or has anything but its background outside the safe circle.
void checkAppIcons(const std::vector<AppIcon>& icons);

}  // namespace assetgen
