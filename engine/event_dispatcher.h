#pragma once
// Routes the single touch, key releases and named custom events to listeners.
//
// Listeners bound to a node are asked in scene-graph order, the node drawn on top first; they
// hear nothing while their node is paused or not in the running scene. A touch listener claims
// a touch by returning true from its began handler and then receives that touch's moves and end;
// a claiming listener that swallows keeps the touch from the listeners below. Listeners may be
// added or removed while an event is being dispatched.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"

namespace engine {

class Node;

struct Touch {
  int id = 0;
  Vec2 location;  // design units of the visible area, y up
  Vec2 previousLocation;
  Vec2 startLocation;
  Vec2 getLocation() const { return location; }
  Vec2 getPreviousLocation() const { return previousLocation; }
  Vec2 getDelta() const { return location - previousLocation; }
};

// Key numbering of the engine; the device back key (Escape on the desktop) is 6. A gamepad's
// buttons arrive as these keys too (see engine/sdl/sdl_backend.h), so screens handle keys only.
enum class KeyCode : int {
  KEY_NONE = 0,
  KEY_BACK = 6,
  KEY_TAB = 7,
  KEY_BACK_TAB = 8,  // Shift+Tab: focus moves the other way
  KEY_ENTER = 35,
  KEY_SPACE = 59,
  KEY_1 = 77,
  KEY_2 = 78,
  KEY_3 = 79,
  KEY_LEFT_ARROW = 26,
  KEY_RIGHT_ARROW = 27,
  KEY_UP_ARROW = 28,
  KEY_DOWN_ARROW = 29,
};

struct EventCustom {
  std::string name;
  void* userData = nullptr;
};

class EventListener {
 public:
  enum class Type { Touch, Keyboard, Custom };
  explicit EventListener(Type t) : type(t) {}
  virtual ~EventListener() = default;
  const Type type;
  Node* node = nullptr;   // the node it belongs to, or null for a fixed-priority listener
  int fixedPriority = 0;  // order among listeners without a node (lower first)
  bool enabled = true;
  bool dead = false;  // removed; dropped when no dispatch is running
};

class EventListenerTouchOneByOne : public EventListener {
 public:
  EventListenerTouchOneByOne() : EventListener(Type::Touch) {}
  static std::unique_ptr<EventListenerTouchOneByOne> create() { return std::make_unique<EventListenerTouchOneByOne>(); }
  void setSwallowTouches(bool on) { swallowTouches = on; }
  std::function<bool(Touch*)> onTouchBegan;
  std::function<void(Touch*)> onTouchMoved;
  std::function<void(Touch*)> onTouchEnded;
  std::function<void(Touch*)> onTouchCancelled;
  bool swallowTouches = false;
};

class EventListenerKeyboard : public EventListener {
 public:
  EventListenerKeyboard() : EventListener(Type::Keyboard) {}
  static std::unique_ptr<EventListenerKeyboard> create() { return std::make_unique<EventListenerKeyboard>(); }
  std::function<void(KeyCode)> onKeyPressed;
  std::function<void(KeyCode)> onKeyReleased;
};

class EventListenerCustom : public EventListener {
 public:
  EventListenerCustom(std::string n, std::function<void(EventCustom*)> cb)
      : EventListener(Type::Custom), eventName(std::move(n)), callback(std::move(cb)) {}
  std::string eventName;
  std::function<void(EventCustom*)> callback;
};

class EventDispatcher {
 public:
  // The dispatcher owns its listeners; the returned pointer identifies one for removal.
  EventListener* addListenerForNode(std::unique_ptr<EventListener> l, Node* node);
  EventListener* addListenerWithPriority(std::unique_ptr<EventListener> l, int priority);
  EventListenerCustom* addCustomEventListener(const std::string& name, std::function<void(EventCustom*)> callback,
                                              Node* node = nullptr);
  // Removes `old` (when set) and adds `fresh` for the node: a screen that shows itself again
  // keeps one listener, not two.
  EventListener* replaceEventListener(EventListener* old, std::unique_ptr<EventListener> fresh, Node* node);
  // Unknown or already removed listeners are ignored.
  void removeEventListener(EventListener* listener);
  void removeEventListenersForTarget(Node* node);

  void setEnabled(bool on) { enabled_ = on; }
  bool isEnabled() const { return enabled_; }

  // The touch phases, called by the director with the host's input.
  void touchBegan(int id, Vec2 location);
  void touchMoved(int id, Vec2 location);
  void touchEnded(int id, Vec2 location);
  void touchCancelled(int id, Vec2 location);
  void keyPressed(KeyCode code);
  void keyReleased(KeyCode code);
  // Records the event's name in the run's recorder, then calls the listeners of that name.
  void dispatchCustomEvent(const std::string& name, void* userData = nullptr);

  // Listeners that are still registered (for tests and the state dump).
  size_t listenerCount(EventListener::Type type) const;
  // The root whose nodes count as running for scene-graph ordering.
  void setSceneRoots(std::vector<Node*> roots) { roots_ = std::move(roots); }

 private:
  struct ActiveTouch {
    Touch touch;
    std::vector<EventListener*> claimedBy;
    bool live = false;
  };
  bool listens(const EventListener* l) const;
  std::vector<EventListener*> ordered(EventListener::Type type) const;
  ActiveTouch* findTouch(int id);
  void endTouch(int id, Vec2 location, bool cancelled);
  void cleanup();
  bool isAlive(const EventListener* l) const;

  std::vector<std::unique_ptr<EventListener>> listeners_;
  std::vector<ActiveTouch> touches_;
  std::vector<Node*> roots_;
  int dispatching_ = 0;
  bool enabled_ = true;
};

}  // namespace engine
