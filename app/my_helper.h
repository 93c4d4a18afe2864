#pragma once
// Sprites made from frames of the loaded texture atlas, including the pressed look of an image
// button: the same picture, faded.
#include <memory>

#include "engine/sprite.h"

class MyHelper {
 public:
  // Opacity of a button's pressed image.
  static constexpr uint8_t kPressedOpacity = 150;

  // A new sprite of the atlas frame `name` (the atlas must be loaded; a missing frame gives an
  // empty sprite).
  static std::unique_ptr<engine::Sprite> getSFN(const char* name);
  // The same sprite at the pressed opacity.
  static std::unique_ptr<engine::Sprite> getSFN2(const char* name);
};
