#pragma once
// The game screen's effects: the action sequences of a cell of a cleared row or column (three
// styles by the size of the clear) and of a cell of a cleared zone, the praise words, and the
// new-best celebration (a rising "NEW HIGHSCORE!" label and seven sparkles bursting from the
// score panel). They only animate; the board state was already changed by the caller.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/action.h"
#include "scenes/game_layout.h"

namespace engine {
class Node;
}

namespace clear_effects {

// The style of a cleared row or column cell for clear count n (n >= 1).
const game_layout::ClearStyle& clearStyleFor(std::uint32_t clearCount);

// Waits order x stagger, plays the clear sound (when one is given), shrinks (spinning and hiding
// for big clears), then calls onFinished with the style's restore time.
engine::ActionPtr comboCellSequence(std::uint32_t clearCount, int order, std::function<void()> playSound,
                                    std::function<void(float)> onFinished);

// When the cell at `order` of a cleared row or column is heard: order x the style's stagger.
float comboCellSoundDelay(std::uint32_t clearCount, int order);

// The wait of a zone cell: (8 - row - column) x 0.03 s, none when that is zero or less.
float zoneCellDelay(int row, int column);
// Waits, plays the clear sound (when one is given), shrinks and fades, then calls onFinished with the restore time.
engine::ActionPtr zoneCellSequence(int row, int column, std::function<void()> playSound,
                                   std::function<void(float)> onFinished);

// Rises while fading in, stretches and settles, holds, fades out and removes itself.
engine::ActionPtr newBestLabelSequence();
// The sparkle's own sequence; it starts invisible at scale 0 and removes itself.
engine::ActionPtr sparkleSequence(const game_layout::Sparkle& sparkle, engine::Size panelSize);

// Adds the praise animation `animationName` of the effect skeleton to `layer` at z 100, centred
// on `position`, once and then gone. False when the skeleton could not be loaded.
bool showPraise(engine::Node* layer, const std::string& animationName, engine::Vec2 position);

// The scale the praise page is shown at in this frame, at most 1 (the artwork's own).
float praisePageScale();
// Starts decoding the praise page ahead on the worker, at this frame's size, so that the first
// praise shown does not decode it on the main thread; a screen that can show the praise asks
// once it is shown. A page already loaded or on its way is left as it is.
void preloadPraisePage();
// The files of the praise page's images that can show it in this frame, best first, one list a
// page: a build that leaves them out of its assets (the browser's) fetches the first it can
// have, then preloads.
std::vector<std::vector<std::string>> praisePageFiles();
// Reads the praise's skeleton ahead and keeps it, so that the first praise does not parse it in
// the frame of its drop (a host calls it in a frame with nothing else to do).
void readPraiseSkeletonAhead();

// Builds the celebration: the label on `layer` at z 1000 below the panel, the seven sparkles
// inside `panel`. Returns the label.
engine::Node* playNewBestCelebration(engine::Node* layer, engine::Node* panel, bool tablet);

}  // namespace clear_effects
