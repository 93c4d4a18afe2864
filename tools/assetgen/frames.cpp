/*
 * Draws the atlas frames into a list of named images, then checks that list for the properties
 * that tinting and nine-slice stretching depend on. drawAtlasFrames turns design units into pixels
 * and gives each round button its colour and pictogram. checkFrames looks four of the frames up
 * again by name, so renaming one of those means changing both functions. A failed check throws,
 * which stops the run before the atlas is packed.
 */
#include "tools/assetgen/frames.h"

#include <stdexcept>

#include "tools/assetgen/art_sizes.h"
#include "tools/assetgen/blocks.h"
#include "tools/assetgen/buttons.h"
#include "tools/assetgen/cards.h"
#include "tools/assetgen/glyphs.h"

namespace assetgen {

namespace {
// Button colours, taken from the block palette so the screens feel of a piece.
constexpr Rgba kLeaderboardBlue = rgb255(107, 120, 204);
constexpr Rgba kRateYellow = rgb255(253, 187, 49);
constexpr Rgba kTutorialGreen = rgb255(67, 206, 160);
constexpr Rgba kReviewSky = rgb255(78, 177, 221);
// Equal to kReviewSky but separate, so either button can be recoloured without touching the other.
constexpr Rgba kHomeSky = rgb255(78, 177, 221);
constexpr Rgba kReplayOrange = rgb255(230, 131, 59);
constexpr Rgba kResumeGreen = rgb255(76, 195, 115);
constexpr Rgba kSoundPink = rgb255(222, 81, 111);
constexpr Rgba kReplayBigOrange = rgb255(240, 142, 52);
constexpr Rgba kPlayGreen = rgb255(76, 195, 115);
}  // namespace

std::vector<NamedImage> drawAtlasFrames(const Fonts& fonts) {
  const int small = px(kSmallButtonUnits), grid = px(kGridButtonUnits);
  std::vector<NamedImage> f;
  f.push_back({"square.png", drawSquare()});
  f.push_back({"square_board.png", drawSquareBoard()});
  f.push_back({"shape.png", drawShapePanel()});
  f.push_back({"popup.png", drawPopupPanel()});
  f.push_back({"btn_pause.png", drawHudIcon(px(kPauseIconUnits), glyphPause, 0.8)});
  f.push_back({"icon_moon.png", drawHudIcon(px(kThemeIconUnits), glyphMoon)});
  f.push_back({"icon_sun.png", drawHudIcon(px(kThemeIconUnits), glyphSun)});
  f.push_back({"plus.png", drawSparkle()});
  f.push_back({"point.png", drawPointer()});
  f.push_back({"btn_leaderboard.png", drawRoundButton(small, kLeaderboardBlue, glyphPodium)});
  f.push_back({"btn_rate.png", drawRoundButton(small, kRateYellow, glyphStar)});
  // The other pictograms are plain functions; this one needs a font, so glyphQuestion builds a
  // callable around fonts.
  f.push_back({"btn_tutorial.png", drawRoundButton(small, kTutorialGreen, glyphQuestion(fonts))});
  f.push_back({"btn_review.png", drawRoundButton(small, kReviewSky, glyphEye)});
  f.push_back({"btn_home.png", drawRoundButton(grid, kHomeSky, glyphHouse)});
  f.push_back({"btn_replay.png", drawRoundButton(grid, kReplayOrange, glyphReplay)});
  f.push_back({"btn_resume.png", drawRoundButton(grid, kResumeGreen, glyphPlay)});
  // The on and off buttons share size and colour, so only the pictogram changes between the two
  // states.
  f.push_back({"btn_sound_on.png", drawRoundButton(grid, kSoundPink, glyphSoundOn)});
  f.push_back({"btn_sound_off.png", drawRoundButton(grid, kSoundPink, glyphSoundOff)});
  f.push_back({"btn_replay_big.png", drawRoundButton(px(kReplayBigUnits), kReplayBigOrange, glyphReplay, 0.6)});
  f.push_back({"popup_nomoves.png", drawNoMovesCard(fonts)});
  return f;
}

Canvas drawPlayButton() { return drawRoundButton(px(kPlayButtonUnits), kPlayGreen, glyphPlay, 0.62); }

namespace {
// Returns a reference into frames, which holds only while the vector is left unchanged. A missing
// name throws, so a renamed frame cannot slip past its check.
const Canvas& find(const std::vector<NamedImage>& frames, const std::string& name) {
  for (const auto& f : frames)
    if (f.name == name) return f.canvas;
  throw std::runtime_error("frame " + name + " was not drawn");
}

// The right and bottom edges are exclusive: a rectangle from 10 to 20 tests pixels 10 to 19. Alpha
// counts as well, so a translucent white pixel fails.
void checkWhite(const Canvas& c, PixelRect r, const std::string& what) {
  const Pixel white{255, 255, 255, 255};
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x)
      if (!(c.pixel(x, y) == white))
        throw std::runtime_error(what + " is not pure white at (" + std::to_string(x) + "," + std::to_string(y) + ")");
}
}  // namespace

void checkFrames(const std::vector<NamedImage>& frames) {
  for (const auto& f : frames)
    if (f.canvas.isBlank()) throw std::runtime_error("frame " + f.name + " is blank");
  // A tint reproduces the palette colour exactly only where the texture is white.
  for (const char* name : {"square.png", "square_board.png"}) {
    const Canvas& c = find(frames, name);
    if (c.width() != px(kCellUnits) || c.height() != px(kCellUnits))
      throw std::runtime_error(std::string(name) + " has the wrong size");
    checkWhite(c, cellWhiteRect(), name);
  }
  // Nine-slice panels stretch their middle third: it must be plain white.
  for (const char* name : {"shape.png", "popup.png"}) {
    const Canvas& c = find(frames, name);
    // Integer division leaves any remainder in the middle: a width of 100 gives a third of 33, and
    // columns 33 to 66 are tested.
    const int third = c.width() / 3;
    checkWhite(c, PixelRect{third, third, c.width() - third, c.height() - third}, name);
  }
}

}  // namespace assetgen
