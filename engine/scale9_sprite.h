#pragma once
// A nine-slice sprite: a frame cut into a 3 × 3 grid by its cap insets and drawn at any content
// size, the corners unscaled, the edges stretched along their length and the centre both ways.
// When the size is smaller than two corners, the corners shrink to fit.
#include <memory>
#include <string>

#include "engine/node.h"
#include "engine/sprite_frame_cache.h"

namespace engine {

class Scale9Sprite : public Node {
 public:
  Scale9Sprite();

  // `capInsets` is the centre piece in the frame's own design units, from its top-left corner
  // (y down, as in the image); an empty rectangle cuts the frame in thirds.
  static std::unique_ptr<Scale9Sprite> createWithSpriteFrameName(const std::string& name, Rect capInsets = {});
  static std::unique_ptr<Scale9Sprite> createWithSpriteFrame(const SpriteFrame& frame, Rect capInsets = {});
  // An image file through the search paths and the texture cache.
  static std::unique_ptr<Scale9Sprite> create(const std::string& file, Rect capInsets = {});

  void setSpriteFrame(const SpriteFrame& frame);
  const SpriteFrame& getSpriteFrame() const { return frame_; }
  void setCapInsets(Rect capInsets) { capInsets_ = capInsets; }
  // The frame's own size in design units.
  Size getOriginalSize() const { return originalSize_; }
  // The size the panel is stretched to; the same as setContentSize.
  void setPreferredSize(Size s) { setContentSize(s); }

  void draw(RenderQueue& queue, const DrawState& state) override;

 private:
  SpriteFrame frame_;
  Rect capInsets_;
  Size originalSize_;
};

}  // namespace engine
