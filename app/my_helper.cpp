/*
 * Makes atlas sprites by frame name; a null name is looked up as the empty string.
 */
#include "app/my_helper.h"

#include <string>

std::unique_ptr<engine::Sprite> MyHelper::getSFN(const char* name) {
  return engine::Sprite::createWithSpriteFrameName(name ? name : "");
}

std::unique_ptr<engine::Sprite> MyHelper::getSFN2(const char* name) {
  auto sprite = getSFN(name);
  sprite->setOpacity(kPressedOpacity);
  return sprite;
}
