#pragma once
// Pictures for looking at the artwork: every frame on both backgrounds, tinted the way the game
// tints it, and small mock-ups of the screens that use them.
#include <string>

namespace assetgen {

class Fonts;

// Writes frames.png, screens.png and words.png into dir.
void writeContactSheets(const std::string& dir, const Fonts& fonts);

}  // namespace assetgen
