#pragma once
// Keyboard focus among a screen's buttons. The screen lists its buttons, each with a plain name
// and what pressing it does; Tab and Shift+Tab step through them in that order, the arrows move
// to the nearest one in their direction on screen, and Enter or Space presses the focused one.
// Buttons that are not shown are passed over. The focus is shown as a ring drawn around the
// focused button (a child of it, so it moves, scales and fades with it) from the first key that
// moves it: a player who only touches never sees it. Before that, Enter presses the first button.
#include <functional>
#include <string>
#include <vector>

#include "engine/event_dispatcher.h"
#include "engine/math.h"

namespace engine {

class Node;

// The ring's look, in design units on screen whatever the button's scale: a light band inside a
// dark one, so that it shows on the day theme's pale screens and on the night's dark ones.
namespace focus_ring_layout {
inline constexpr float kGap = 6;        // between the button's edge and the ring
inline constexpr float kInnerBand = 5;  // the light band
inline constexpr float kOuterBand = 3;  // the dark band around it
inline constexpr Color4B kInnerColor{255, 255, 255, 255};
inline constexpr Color4B kOuterColor{20, 40, 90, 255};
inline constexpr int kZOrder = 10000;  // above the button's own images
inline constexpr const char* kNodeName = "focus_ring";
}  // namespace focus_ring_layout

class FocusRing {
 public:
  struct Item {
    Node* node = nullptr;  // the button; kept only while the screen that made the ring keeps it
    std::string name;      // a plain word for it, e.g. "play"
    std::function<void()> press;
  };

  FocusRing() = default;
  ~FocusRing();
  FocusRing(const FocusRing&) = delete;
  FocusRing& operator=(const FocusRing&) = delete;

  // The buttons, in Tab order; the focus starts on `first` (not shown).
  void setItems(std::vector<Item> items, size_t first = 0);
  // Tab, Shift+Tab, the arrows, Enter and Space; true when the key was used.
  bool handleKey(KeyCode code);
  // The focused button, or null when none is shown on screen.
  const Item* focused() const;
  // Whether the ring is drawn.
  bool shown() const { return ring_ != nullptr; }
  // The ring goes (the focus stays where it was; the next key shows it again).
  void hide();
  // Where the ring's light band lies on screen (its outer edge, design units), while shown.
  Rect ringOnScreen() const;
  // The names of the buttons that can take the focus now, in Tab order.
  std::vector<std::string> names() const;

 private:
  bool available(size_t index) const;
  // The next available item stepping by `step` (wrapping); `current` when none other is.
  size_t stepped(int step) const;
  // The available item nearest in the direction (dx, dy) on screen; `current_` when none.
  size_t nearest(Vec2 direction) const;
  void focus(size_t index);
  void drawRing();

  std::vector<Item> items_;
  size_t current_ = 0;
  Node* ring_ = nullptr;  // a child of the focused item's node
  Rect band_;             // the light band's outer edge in the ring's space
};

}  // namespace engine
