#pragma once
// A textured rectangle: a frame of the sprite-frame cache (an atlas region) or a whole image
// file. Its content size is the frame's untrimmed size in design units (pixels divided by the
// content scale factor), its anchor the centre; colour tints it and opacity fades it.
//
// A missing image or frame is logged once with its name and gives an empty sprite of zero size
// that draws nothing.
#include <memory>
#include <string>

#include "engine/node.h"
#include "engine/sprite_frame_cache.h"

namespace engine {

class Sprite : public Node {
 public:
  Sprite();

  // An image file looked up through the search paths and loaded by the texture cache.
  static std::unique_ptr<Sprite> create(const std::string& file);
  // A frame of the sprite-frame cache.
  static std::unique_ptr<Sprite> createWithSpriteFrameName(const std::string& name);
  static std::unique_ptr<Sprite> createWithSpriteFrame(const SpriteFrame& frame);
  // The whole texture (null gives an empty sprite).
  static std::unique_ptr<Sprite> createWithTexture(Texture* texture);

  // Shows another frame; the content size becomes the frame's.
  void setSpriteFrame(const SpriteFrame& frame);
  // false (logged once) when the cache has no such frame; the sprite then keeps its frame.
  bool setSpriteFrame(const std::string& name);
  const SpriteFrame& getSpriteFrame() const { return frame_; }
  Texture* getTexture() const { return frame_.texture; }

  void setFlippedX(bool on) { flippedX_ = on; }
  void setFlippedY(bool on) { flippedY_ = on; }
  void setBlendMode(BlendMode mode) { blend_ = mode; }

  void draw(RenderQueue& queue, const DrawState& state) override;

 private:
  SpriteFrame frame_;
  bool flippedX_ = false, flippedY_ = false;
  BlendMode blend_ = BlendMode::Alpha;
};

// A frame covering the whole texture.
SpriteFrame wholeTextureFrame(Texture* texture);
// The texture coordinate of a point of the frame's image, given in image pixels from its
// top-left corner (x right, y down), for upright and rotated frames alike.
Vec2 frameTexCoord(const SpriteFrame& frame, float x, float y);
// The content scale factor of the running context (1 when there is none).
float contentScale();
// Logs `message` under `tag` the first time `key` is reported in this process.
void logOnce(const std::string& tag, const std::string& key, const std::string& message);

}  // namespace engine
