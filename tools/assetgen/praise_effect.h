#pragma once
// The praise words as a skeletal animation: one slot and one region per word and theme variant,
// one animation per slot that pops the word in, holds it and fades it out completely.
#include <string>
#include <vector>

#include "scenes/game_layout.h"
#include "tools/assetgen/atlas_packer.h"
#include "tools/assetgen/canvas.h"
#include "tools/assetgen/smaller_pages.h"

namespace assetgen {

class Fonts;

struct PraiseWord {
  std::string word;       // the animation's base name, e.g. "wow"
  std::string text;       // what is lettered
  double widthUnits = 0;  // the lettering's width in skeleton units (shown at scale 0.75)
  Rgba light, deep;       // top and bottom of the fill, and the dark rim
};

const std::vector<PraiseWord>& praiseWords();
// "_light" reads on the day background, "_night" on the night one.
Canvas drawPraiseWord(const Fonts& fonts, const PraiseWord& word, bool night);

struct PraiseEffect {
  std::vector<NamedImage> regions;  // named "<word>_light" / "<word>_night", in a fixed order
  Packing page;
  Canvas pageImage{1, 1};
  // The page's copies for the frames that show it smaller (written after the page, from it).
  std::vector<SmallerPage> smallerPages;
  std::string atlas;  // effect.atlas
  std::string json;   // effect.json
};

PraiseEffect buildPraiseEffect(const Fonts& fonts);

// The timing of every animation, in seconds, is the game's (scenes/game_layout.h).
using game_layout::kPraiseEnd;
using game_layout::kPraiseHoldEnd;
using game_layout::kPraisePopEnd;

}  // namespace assetgen
