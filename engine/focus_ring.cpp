#include "engine/focus_ring.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/menu.h"
#include "engine/node.h"
#include "engine/scene.h"

namespace engine {

namespace fl = focus_ring_layout;

namespace {

Vec2 centreOnScreen(const Node* node) {
  const Size s = node->getContentSize();
  return node->convertToWorldSpace({s.width / 2, s.height / 2});
}

// Design units on screen per unit of the node's own space (its scale and its parents').
float screenScale(const Node* node) {
  const Vec2 a = node->convertToWorldSpace({0, 0});
  const Vec2 b = node->convertToWorldSpace({1, 0});
  const float d = std::hypot(b.x - a.x, b.y - a.y);
  return d > 0 ? d : 1;
}

}  // namespace

FocusRing::~FocusRing() = default;

void FocusRing::setItems(std::vector<Item> items, size_t first) {
  hide();
  items_ = std::move(items);
  current_ = first < items_.size() ? first : 0;
}

bool FocusRing::available(size_t index) const {
  return index < items_.size() && items_[index].node && isShownOnScreen(items_[index].node);
}

const FocusRing::Item* FocusRing::focused() const {
  if (available(current_)) return &items_[current_];
  // The focused button went away (a button the host hid): the first one shown stands in.
  for (size_t i = 0; i < items_.size(); ++i)
    if (available(i)) return &items_[i];
  return nullptr;
}

std::vector<std::string> FocusRing::names() const {
  std::vector<std::string> out;
  for (size_t i = 0; i < items_.size(); ++i)
    if (available(i)) out.push_back(items_[i].name);
  return out;
}

size_t FocusRing::stepped(int step) const {
  const long n = static_cast<long>(items_.size());
  for (long k = 1; k < n; ++k) {
    const long i = ((static_cast<long>(current_) + step * k) % n + n) % n;
    if (available(static_cast<size_t>(i))) return static_cast<size_t>(i);
  }
  return current_;
}

size_t FocusRing::nearest(Vec2 direction) const {
  if (!available(current_)) return current_;
  const Vec2 from = centreOnScreen(items_[current_].node);
  size_t best = current_;
  float bestCost = std::numeric_limits<float>::max();
  for (size_t i = 0; i < items_.size(); ++i) {
    if (i == current_ || !available(i)) continue;
    const Vec2 d = centreOnScreen(items_[i].node) - from;
    const float along = d.x * direction.x + d.y * direction.y;
    if (along <= 1) continue;  // not in that direction
    const float across = std::fabs(d.x * direction.y - d.y * direction.x);
    // Straight ahead wins over a nearer button far to the side.
    const float cost = along + 2 * across;
    if (cost < bestCost) {
      bestCost = cost;
      best = i;
    }
  }
  return best;
}

bool FocusRing::handleKey(KeyCode code) {
  if (items_.empty()) return false;
  if (!available(current_)) {
    // Start from the button that stands in for it.
    for (size_t i = 0; i < items_.size(); ++i)
      if (available(i)) {
        current_ = i;
        break;
      }
    if (!available(current_)) return false;
  }
  switch (code) {
    case KeyCode::KEY_ENTER:
    case KeyCode::KEY_SPACE: {
      const Item& item = items_[current_];
      if (item.press) item.press();  // may end the screen: nothing of this is touched after it
      return true;
    }
    case KeyCode::KEY_TAB:
    case KeyCode::KEY_BACK_TAB:
    case KeyCode::KEY_LEFT_ARROW:
    case KeyCode::KEY_RIGHT_ARROW:
    case KeyCode::KEY_UP_ARROW:
    case KeyCode::KEY_DOWN_ARROW: break;
    default: return false;
  }
  // The first key that moves the focus shows where it is before moving it.
  if (!shown()) {
    focus(current_);
    return true;
  }
  size_t next = current_;
  switch (code) {
    case KeyCode::KEY_TAB: next = stepped(1); break;
    case KeyCode::KEY_BACK_TAB: next = stepped(-1); break;
    case KeyCode::KEY_LEFT_ARROW: next = nearest({-1, 0}); break;
    case KeyCode::KEY_RIGHT_ARROW: next = nearest({1, 0}); break;
    case KeyCode::KEY_UP_ARROW: next = nearest({0, 1}); break;
    case KeyCode::KEY_DOWN_ARROW: next = nearest({0, -1}); break;
    default: break;
  }
  focus(next);
  return true;
}

Rect FocusRing::ringOnScreen() const {
  if (!ring_) return {};
  const Vec2 corners[2] = {ring_->convertToWorldSpace({band_.minX(), band_.minY()}),
                           ring_->convertToWorldSpace({band_.maxX(), band_.maxY()})};
  return boundingBox(corners);
}

void FocusRing::hide() {
  if (ring_) ring_->removeFromParent();
  ring_ = nullptr;
}

void FocusRing::focus(size_t index) {
  if (index == current_ && ring_) return;
  hide();
  current_ = index;
  drawRing();
}

void FocusRing::drawRing() {
  Node* button = items_[current_].node;
  const Size s = button->getContentSize();
  const float unit = 1 / screenScale(button);  // one design unit on screen, in the button's space
  auto ring = std::make_unique<Node>();
  ring->setName(fl::kNodeName);
  // Four bars of a band around the rectangle (x, y, w, h), `t` thick, outside it.
  const auto band = [&](float x, float y, float w, float h, float t, Color4B color) {
    const float bars[4][4] = {
        {x - t, y - t, w + 2 * t, t}, {x - t, y + h, w + 2 * t, t}, {x - t, y, t, h}, {x + w, y, t, h}};
    for (const auto& b : bars) {
      auto bar = LayerColor::create(color, b[2], b[3]);
      bar->setPosition(b[0], b[1]);
      ring->addChild(std::move(bar));
    }
  };
  const float gap = fl::kGap * unit, inner = fl::kInnerBand * unit, outer = fl::kOuterBand * unit;
  band(-gap, -gap, s.width + 2 * gap, s.height + 2 * gap, inner, fl::kInnerColor);
  band_ = Rect(-gap - inner, -gap - inner, s.width + 2 * (gap + inner), s.height + 2 * (gap + inner));
  band(-gap - inner, -gap - inner, s.width + 2 * (gap + inner), s.height + 2 * (gap + inner), outer, fl::kOuterColor);
  ring_ = button->addChild(std::move(ring), fl::kZOrder);
}

}  // namespace engine
