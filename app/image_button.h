#pragma once
// Menu buttons made from a button image pair (MyHelper::getSFN / getSFN2): the atlas frame as it
// is, and the same picture faded while it is pressed. Every image button of the screens is one.
#include <memory>

#include "engine/menu.h"

// A button of the atlas frame `frame`; onPress may be empty (a toggle's items have none).
std::unique_ptr<engine::MenuItemImage> makeImageButton(const char* frame, engine::MenuItem::Callback onPress = nullptr);

// A two-state toggle whose item 0 shows `frame0` and item 1 `frame1`; onToggle runs after the
// selection has changed.
std::unique_ptr<engine::MenuItemToggle> makeImageToggle(const char* frame0, const char* frame1,
                                                        engine::MenuItem::Callback onToggle);
