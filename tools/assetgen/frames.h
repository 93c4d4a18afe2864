#pragma once
// The catalogue of everything drawn: the atlas frames by name and the loose image files.
#include <vector>

#include "tools/assetgen/atlas_packer.h"
#include "tools/assetgen/canvas.h"

namespace assetgen {

class Fonts;

// Every frame of img4x/atlas.png, named as the game asks for them.
std::vector<NamedImage> drawAtlasFrames(const Fonts& fonts);
Canvas drawPlayButton();  // img4x/btn_play.png

// Throws std::runtime_error when a drawing breaks what the game relies on (a blank frame, a
// cell square whose face is not pure white, a nine-slice panel whose middle is not uniform).
void checkFrames(const std::vector<NamedImage>& frames);

}  // namespace assetgen
