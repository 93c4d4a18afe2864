/*
 * Builds menu items from atlas sprites: a button pairs the plain frame with its faded copy, and a
 * toggle holds two such buttons.
 */
#include "app/image_button.h"

#include <utility>

#include "app/my_helper.h"

std::unique_ptr<engine::MenuItemImage> makeImageButton(const char* frame, engine::MenuItem::Callback onPress) {
  return engine::MenuItemImage::create(MyHelper::getSFN(frame), MyHelper::getSFN2(frame), std::move(onPress));
}

std::unique_ptr<engine::MenuItemToggle> makeImageToggle(const char* frame0, const char* frame1,
                                                        engine::MenuItem::Callback onToggle) {
  // The two items get no callback of their own; the toggle alone carries onToggle.
  return engine::MenuItemToggle::createWithCallback(std::move(onToggle), makeImageButton(frame0),
                                                    makeImageButton(frame1));
}
