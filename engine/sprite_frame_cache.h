#pragma once
// Named rectangles of loaded textures (the frames of an atlas), fed from a plist frame list.
#include <map>
#include <string>

#include "engine/math.h"

namespace engine {

class Texture;

struct SpriteFrame {
  Texture* texture = nullptr;
  Rect rect;             // in texture pixels, y down from the texture's top-left corner
  bool rotated = false;  // stored turned 90° clockwise in the texture
  Vec2 offset;           // of the trimmed rectangle's centre from the original's, pixels
  Size originalSize;     // untrimmed size in pixels
};

class SpriteFrameCache {
 public:
  // Registers every frame of the plist with the texture; false (logged) on a bad file.
  bool addSpriteFramesWithFile(const std::string& plist, Texture* texture);
  void addSpriteFrame(const std::string& name, const SpriteFrame& frame) { frames_[name] = frame; }
  // Null when there is no such frame.
  const SpriteFrame* getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : &it->second;
  }
  size_t size() const { return frames_.size(); }

 private:
  std::map<std::string, SpriteFrame> frames_;
};

}  // namespace engine
