/*
 * Implements menus whose buttons and toggles follow one touch at a time. The menu's touch listener
 * picks an item when a touch begins, switches its selected state as the finger leaves and returns,
 * and activates it if the touch ends inside. Image buttons and toggles hold several child nodes
 * and show at most one of them, according to their state. The node tree owns the children and the
 * classes here keep plain pointers, so the menu checks that its tracked item is still a child
 * before using it.
 */
#include "engine/menu.h"

#include "engine/context.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/sprite.h"

namespace engine {

namespace {
constexpr Vec2 kCentre{0.5f, 0.5f};
}  // namespace

// One hidden ancestor is enough to hide the node. The walk starts at the node itself; a null node
// gives true.
bool isShownOnScreen(const Node* node) {
  for (const Node* n = node; n; n = n->getParent())
    if (!n->isVisible()) return false;
  return true;
}

// --- MenuItem ------------------------------------------------------------------------------

MenuItem::MenuItem() { setAnchorPoint(kCentre); }

void MenuItem::selected() { selected_ = true; }

void MenuItem::unselected() { selected_ = false; }

void MenuItem::activate() {
  if (!enabled_ || !callback_) return;
  // A copy: the handler may replace the callback or remove the item.
  Callback callback = callback_;
  // Nothing may touch the item after this call, since the handler may have removed it.
  callback(this);
}

// The point is compared in the item's own space, where its box runs from (0, 0) to the content
// size, edges included.
bool MenuItem::hitTest(Vec2 worldPoint) const {
  const Vec2 p = convertToNodeSpace(worldPoint);
  const Size s = getContentSize();
  return p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height;
}

// --- MenuItemImage -------------------------------------------------------------------------

std::unique_ptr<MenuItemImage> MenuItemImage::create(std::unique_ptr<Node> normal, std::unique_ptr<Node> pressed,
                                                     Callback callback) {
  return create(std::move(normal), std::move(pressed), nullptr, std::move(callback));
}

std::unique_ptr<MenuItemImage> MenuItemImage::create(std::unique_ptr<Node> normal, std::unique_ptr<Node> pressed,
                                                     std::unique_ptr<Node> disabled, Callback callback) {
  auto item = std::make_unique<MenuItemImage>();
  item->setNormalImage(std::move(normal));
  item->setSelectedImage(std::move(pressed));
  item->setDisabledImage(std::move(disabled));
  item->setCallback(std::move(callback));
  return item;
}

std::unique_ptr<MenuItemImage> MenuItemImage::create(const std::string& normalFile, const std::string& pressedFile,
                                                     Callback callback) {
  // An empty pressedFile means no pressed image, not a file to load.
  return create(Sprite::create(normalFile), pressedFile.empty() ? nullptr : Sprite::create(pressedFile),
                std::move(callback));
}

// Callers overwrite their pointer with the result, so none keeps pointing at the removed node. A
// null image just empties the slot. The tree owns the new child and the returned pointer only
// refers to it.
Node* MenuItemImage::replace(Node* old, std::unique_ptr<Node> image) {
  if (old) old->removeFromParent();
  if (!image) return nullptr;
  image->setAnchorPoint(kCentre);
  return addChild(std::move(image));
}

void MenuItemImage::setNormalImage(std::unique_ptr<Node> image) {
  normal_ = replace(normal_, std::move(image));
  // The normal image alone sets the item's size, and so its touch area. Without one the size is
  // zero.
  setContentSize(normal_ ? normal_->getContentSize() : Size{});
  // Every image sits at the centre of the normal one.
  const Size s = getContentSize();
  for (Node* n : {normal_, pressed_, disabled_})
    if (n) n->setPosition(s.width / 2, s.height / 2);
  showCurrent();
}

void MenuItemImage::setSelectedImage(std::unique_ptr<Node> image) {
  pressed_ = replace(pressed_, std::move(image));
  if (pressed_) pressed_->setPosition(getContentSize().width / 2, getContentSize().height / 2);
  showCurrent();
}

void MenuItemImage::setDisabledImage(std::unique_ptr<Node> image) {
  disabled_ = replace(disabled_, std::move(image));
  if (disabled_) disabled_->setPosition(getContentSize().width / 2, getContentSize().height / 2);
  showCurrent();
}

void MenuItemImage::showCurrent() {
  // Without a pressed or disabled image the normal one stands in.
  Node* shown = normal_;
  // Disabled is tested before pressed: a disabled item without a disabled image shows the normal
  // one, even while selected.
  if (!isEnabled()) {
    if (disabled_) shown = disabled_;
  } else if (isSelected() && pressed_) {
    shown = pressed_;
  }
  // With no normal image and nothing to replace it, shown is null and the other images are hidden.
  for (Node* n : {normal_, pressed_, disabled_})
    if (n) n->setVisible(n == shown);
}

void MenuItemImage::selected() {
  // The base call comes first because showCurrent reads the flag it sets; the same order holds in
  // unselected and setEnabled.
  MenuItem::selected();
  showCurrent();
}

void MenuItemImage::unselected() {
  MenuItem::unselected();
  showCurrent();
}

void MenuItemImage::setEnabled(bool enabled) {
  MenuItem::setEnabled(enabled);
  showCurrent();
}

// --- MenuItemToggle ------------------------------------------------------------------------

std::unique_ptr<MenuItemToggle> MenuItemToggle::createWithCallback(Callback callback, std::unique_ptr<MenuItem> item0,
                                                                   std::unique_ptr<MenuItem> item1) {
  auto toggle = std::make_unique<MenuItemToggle>();
  // The toggle's own callback is the one that activate() runs; the sub-items only serve as its
  // faces.
  toggle->setCallback(std::move(callback));
  toggle->addSubItem(std::move(item0));
  toggle->addSubItem(std::move(item1));
  return toggle;
}

void MenuItemToggle::addSubItem(std::unique_ptr<MenuItem> item) {
  if (!item) return;
  item->setAnchorPoint(kCentre);
  items_.push_back(addChild(std::move(item)));
  // Hides the new item unless index_ points at it, and updates the toggle's size.
  showSelected();
}

MenuItem* MenuItemToggle::getSelectedItem() const {
  // An empty toggle or an index past the end gives null, which the callers test for.
  return index_ >= 0 && index_ < static_cast<int>(items_.size()) ? items_[index_] : nullptr;
}

void MenuItemToggle::setSelectedIndex(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size()) || index == index_) return;
  // Must run before index_ changes, as getSelectedItem would then return the new item and leave
  // the old one looking pressed.
  if (MenuItem* old = getSelectedItem(); old && old->isSelected()) old->unselected();
  index_ = index;
  showSelected();
}

void MenuItemToggle::showSelected() {
  MenuItem* current = getSelectedItem();
  for (MenuItem* item : items_) item->setVisible(item == current);
  // The toggle takes the size of the item it shows, so its touch area can change with each switch.
  setContentSize(current ? current->getContentSize() : Size{});
  if (current) current->setPosition(getContentSize().width / 2, getContentSize().height / 2);
}

void MenuItemToggle::selected() {
  MenuItem::selected();
  if (MenuItem* item = getSelectedItem()) item->selected();
}

void MenuItemToggle::unselected() {
  MenuItem::unselected();
  if (MenuItem* item = getSelectedItem()) item->unselected();
}

void MenuItemToggle::activate() {
  if (!isEnabled()) return;
  // The switch comes before the callback, so a handler sees the new index. With two items, index 1
  // goes to (1 + 1) % 2 = 0. It happens even when no callback is set.
  if (!items_.empty()) setSelectedIndex((index_ + 1) % static_cast<int>(items_.size()));
  MenuItem::activate();
}

void MenuItemToggle::setEnabled(bool enabled) {
  MenuItem::setEnabled(enabled);
  // Passed on to hidden items too, so a later switch shows the right state.
  for (MenuItem* item : items_) item->setEnabled(enabled);
}

// --- Menu ----------------------------------------------------------------------------------

Menu::Menu() {
  setAnchorPoint({0, 0});
  // A menu built without a current Context gets no size and no listener, and so hears no touches.
  if (Context* c = Context::current()) {
    setContentSize(c->director().getVisibleSize());
    auto listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* t) { return onTouchBegan(t); };
    listener->onTouchMoved = [this](Touch* t) { onTouchMoved(t); };
    listener->onTouchEnded = [this](Touch* t) { onTouchEnded(t); };
    listener->onTouchCancelled = [this](Touch* t) { onTouchCancelled(t); };
    c->events().addListenerForNode(std::move(listener), this);
  }
}

// Compares addresses without reading through item, so it may be given a pointer to an item that
// has since been removed.
bool Menu::isOwnItem(const MenuItem* item) const {
  if (!item) return false;
  for (Node* child : getChildren())
    if (child == item) return true;
  return false;
}

// Null while the finger is off the tracked item, although the touch is still being followed.
MenuItem* Menu::getSelectedItem() const { return isOwnItem(tracked_) && trackedInside_ ? tracked_ : nullptr; }

MenuItem* Menu::itemAt(Vec2 worldPoint) const {
  const auto& children = getChildren();
  // Top-most first: the last drawn is asked first.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    auto* item = dynamic_cast<MenuItem*>(*it);
    // Hidden and disabled items are passed over, so an item beneath one can still be hit.
    if (item && item->isVisible() && item->isEnabled() && item->hitTest(worldPoint)) return item;
  }
  return nullptr;
}

bool Menu::onTouchBegan(Touch* touch) {
  // One touch at a time: a new one means the last ended where this menu could not hear it.
  if (isOwnItem(tracked_)) tracked_->unselected();
  tracked_ = nullptr;
  // Checked after the old item was released, so a disabled or hidden menu does not leave it
  // looking pressed.
  if (!enabled_ || !isShownOnScreen(this)) return false;
  MenuItem* item = itemAt(touch->getLocation());
  if (!item) return false;
  tracked_ = item;
  trackedInside_ = true;
  item->selected();
  return true;
}

void Menu::onTouchMoved(Touch* touch) {
  if (!isOwnItem(tracked_)) {
    tracked_ = nullptr;
    return;
  }
  const bool inside = tracked_->hitTest(touch->getLocation());
  // The item is told only when the finger crosses its edge. tracked_ stays set outside, so sliding
  // back in selects it again.
  if (inside == trackedInside_) return;
  trackedInside_ = inside;
  if (inside)
    tracked_->selected();
  else
    tracked_->unselected();
}

void Menu::onTouchEnded(Touch* touch) {
  MenuItem* item = tracked_;
  // Cleared before activate(), whose handler may remove the item or begin something new; no member
  // is used after that call.
  tracked_ = nullptr;
  if (!isOwnItem(item)) return;
  const bool inside = item->hitTest(touch->getLocation());
  item->unselected();
  // Enabled state and visibility are tested again because they may have changed since the touch
  // began.
  if (inside && enabled_ && item->isEnabled() && isShownOnScreen(item)) item->activate();
}

// Ends the touch like onTouchEnded, but without activating the item.
void Menu::onTouchCancelled(Touch* /*touch*/) {
  MenuItem* item = tracked_;
  tracked_ = nullptr;
  if (isOwnItem(item)) item->unselected();
}

}  // namespace engine
