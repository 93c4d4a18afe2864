#pragma once
// Menus of image buttons. A Menu is a node at (0, 0) whose children are its items; it claims a
// touch only when it begins on one of its enabled, visible items, shows that item pressed while
// the finger stays on it, and fires the item when the finger is lifted on it. Menus and items
// pass their colour and opacity on to their images.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/node.h"

namespace engine {

class EventListenerTouchOneByOne;
struct Touch;

class MenuItem : public Node {
 public:
  using Callback = std::function<void(MenuItem*)>;

  MenuItem();
  void setCallback(Callback callback) { callback_ = std::move(callback); }

  // The finger came onto / left the item.
  virtual void selected();
  virtual void unselected();
  // The finger was lifted on the item: runs the callback with the item as the sender.
  virtual void activate();
  bool isSelected() const { return selected_; }
  virtual void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }
  // Whether a point of the scene's design space lies on the item's content rectangle.
  bool hitTest(Vec2 worldPoint) const;

 protected:
  bool cascadesOpacity() const override { return true; }
  bool cascadesColor() const override { return true; }

 private:
  Callback callback_;
  bool selected_ = false;
  bool enabled_ = true;
};

// An item drawn by a normal node, a pressed node (shown while the finger is on it) and an
// optional disabled node. Its content size is that of the normal node; the nodes are centred.
class MenuItemImage : public MenuItem {
 public:
  static std::unique_ptr<MenuItemImage> create(std::unique_ptr<Node> normal, std::unique_ptr<Node> pressed,
                                               Callback callback);
  static std::unique_ptr<MenuItemImage> create(std::unique_ptr<Node> normal, std::unique_ptr<Node> pressed,
                                               std::unique_ptr<Node> disabled, Callback callback);
  // Image files looked up through the search paths.
  static std::unique_ptr<MenuItemImage> create(const std::string& normalFile, const std::string& pressedFile,
                                               Callback callback);

  void setNormalImage(std::unique_ptr<Node> image);
  void setSelectedImage(std::unique_ptr<Node> image);
  void setDisabledImage(std::unique_ptr<Node> image);
  Node* getNormalImage() const { return normal_; }
  Node* getSelectedImage() const { return pressed_; }
  Node* getDisabledImage() const { return disabled_; }

  void selected() override;
  void unselected() override;
  void setEnabled(bool enabled) override;

 private:
  Node* replace(Node* old, std::unique_ptr<Node> image);
  void showCurrent();

  Node* normal_ = nullptr;
  Node* pressed_ = nullptr;
  Node* disabled_ = nullptr;
};

// An item that shows one of its sub-items and moves to the next one each time it fires. The
// selected index has moved before the callback runs, so the handler reads the new state.
class MenuItemToggle : public MenuItem {
 public:
  static std::unique_ptr<MenuItemToggle> createWithCallback(Callback callback, std::unique_ptr<MenuItem> item0,
                                                            std::unique_ptr<MenuItem> item1);
  void addSubItem(std::unique_ptr<MenuItem> item);
  const std::vector<MenuItem*>& getSubItems() const { return items_; }

  int getSelectedIndex() const { return index_; }
  // Shows item `index`; an index out of range is ignored.
  void setSelectedIndex(int index);
  MenuItem* getSelectedItem() const;

  void selected() override;
  void unselected() override;
  void activate() override;
  void setEnabled(bool enabled) override;

 private:
  void showSelected();

  std::vector<MenuItem*> items_;
  int index_ = 0;
};

class Menu : public Node {
 public:
  Menu();
  static std::unique_ptr<Menu> create() { return std::make_unique<Menu>(); }

  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }
  // The item held down by the current touch, or null.
  MenuItem* getSelectedItem() const;

 protected:
  bool cascadesOpacity() const override { return true; }
  bool cascadesColor() const override { return true; }

 private:
  bool onTouchBegan(Touch* touch);
  void onTouchMoved(Touch* touch);
  void onTouchEnded(Touch* touch);
  void onTouchCancelled(Touch* touch);
  MenuItem* itemAt(Vec2 worldPoint) const;
  bool isOwnItem(const MenuItem* item) const;

  bool enabled_ = true;
  MenuItem* tracked_ = nullptr;  // the item the current touch began on
  bool trackedInside_ = false;
};

// Whether the node and every ancestor are visible.
bool isShownOnScreen(const Node* node);

}  // namespace engine
