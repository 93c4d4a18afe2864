#pragma once
// The scene-graph node: a transform, colour and opacity, children in z-order, and the actions,
// timers and listeners that live and die with it.
//
// Ownership: a parent owns its children. removeFromParent() detaches a node at once and hands it
// to the context, which destroys it at the end of the frame, so a node may remove itself from
// inside its own action or callback. Code that keeps a raw pointer to a child keeps it only while
// the child is attached.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/render_queue.h"

namespace engine {

class Action;

class Node {
 public:
  Node();
  virtual ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  static std::unique_ptr<Node> create() { return std::make_unique<Node>(); }

  // --- tree -------------------------------------------------------------------------------
  // Adds a child and returns it; z-order and tag are set when given.
  template <class T>
  T* addChild(std::unique_ptr<T> child) {
    T* raw = child.get();
    attachChild(std::unique_ptr<Node>(std::move(child)), raw->localZOrder_);
    return raw;
  }
  template <class T>
  T* addChild(std::unique_ptr<T> child, int localZOrder) {
    T* raw = child.get();
    attachChild(std::unique_ptr<Node>(std::move(child)), localZOrder);
    return raw;
  }
  template <class T>
  T* addChild(std::unique_ptr<T> child, int localZOrder, int tag) {
    child->setTag(tag);
    return addChild(std::move(child), localZOrder);
  }

  // Detaches now; the node is destroyed at the end of the frame.
  void removeFromParent();
  void removeChild(Node* child);
  void removeChildByTag(int tag);
  void removeAllChildren();

  Node* getParent() const { return parent_; }
  Node* getChildByTag(int tag) const;
  Node* getChildByName(const std::string& name) const;
  // Children in drawing order: local z-order, then order of arrival.
  const std::vector<Node*>& getChildren() const;
  size_t getChildrenCount() const { return children_.size(); }

  // --- properties ---------------------------------------------------------------------------
  void setPosition(Vec2 p) { position_ = p; }
  void setPosition(float x, float y) { position_ = {x, y}; }
  Vec2 getPosition() const { return position_; }
  float getPositionX() const { return position_.x; }
  float getPositionY() const { return position_.y; }
  void setPositionX(float x) { position_.x = x; }
  void setPositionY(float y) { position_.y = y; }

  // Normalised: (0, 0) is the lower-left corner of the content, (1, 1) the upper-right.
  void setAnchorPoint(Vec2 a) { anchor_ = a; }
  Vec2 getAnchorPoint() const { return anchor_; }
  virtual void setContentSize(Size s) { contentSize_ = s; }
  Size getContentSize() const { return contentSize_; }

  void setScale(float s) { scaleX_ = scaleY_ = s; }
  void setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
  }
  void setScaleX(float s) { scaleX_ = s; }
  void setScaleY(float s) { scaleY_ = s; }
  float getScale() const { return scaleX_; }
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  // Degrees, clockwise.
  void setRotation(float degrees) { rotation_ = degrees; }
  float getRotation() const { return rotation_; }

  virtual void setVisible(bool v) { visible_ = v; }
  bool isVisible() const { return visible_; }
  virtual void setOpacity(uint8_t o) { opacity_ = o; }
  uint8_t getOpacity() const { return opacity_; }
  virtual void setColor(Color3B c) { color_ = c; }
  Color3B getColor() const { return color_; }
  // With cascading on, children draw with this node's opacity/colour multiplied into theirs.
  void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
  void setCascadeColorEnabled(bool on) { cascadeColor_ = on; }

  void setLocalZOrder(int z);
  void setTag(int tag) { tag_ = tag; }
  int getTag() const { return tag_; }
  void setName(const std::string& name) { name_ = name; }
  const std::string& getName() const { return name_; }

  // --- geometry -----------------------------------------------------------------------------
  AffineTransform getNodeToParentTransform() const;
  AffineTransform getNodeToWorldTransform() const;  // world = the scene's design space
  Vec2 convertToNodeSpace(Vec2 worldPoint) const;
  Vec2 convertToWorldSpace(Vec2 nodePoint) const;
  // The content rectangle in the parent's space (axis-aligned bounds).
  Rect getBoundingBox() const;

  // --- actions ------------------------------------------------------------------------------
  Action* runAction(std::unique_ptr<Action> action);
  void stopAllActions();
  size_t getNumberOfRunningActions() const;

  // --- scheduler ----------------------------------------------------------------------------
  using TimerCallback = std::function<void(float)>;
  // Calls back every `interval` seconds (0: every frame). Timers keep their remainder, so the
  // count of calls depends on game time only. Scheduling an existing key changes its interval.
  void schedule(TimerCallback callback, float interval, const std::string& key);
  // Calls back once after `delay`. A key already scheduled is left as it is.
  void scheduleOnce(TimerCallback callback, float delay, const std::string& key);
  void unschedule(const std::string& key);
  bool isScheduled(const std::string& key) const;
  // The time before the timer `key` next fires (0 when it is due), or -1 when none is scheduled.
  float timeLeft(const std::string& key) const;
  // Calls update(dt) every frame.
  void scheduleUpdate() { updateScheduled_ = true; }
  virtual void update(float /*dt*/) {}

  // Whether a frame of time would do anything to this node: it is not paused and has a running
  // action, a live timer or a per-frame update. The window loop sleeps while no node has.
  bool hasTimedWork() const;
  // How many of the next frames of dt seconds change nothing drawn and call nothing here, up to
  // `limit`: a paused node or one without timed work has `limit`; a per-frame update, a moving
  // action or a timer due in the next frame make it 0; delays and timers not due yet count
  // the frames before the one in which they end or fire.
  long quietFrames(float dt, long limit) const;

  // Pausing stops this node's actions, timers and listeners, not its children's.
  void pause() { paused_ = true; }
  void resume() { paused_ = false; }
  bool isPaused() const { return paused_; }

  // --- life ---------------------------------------------------------------------------------
  // Called when the node joins / leaves the running scene (parents before children on enter,
  // children before parents on exit).
  virtual void onEnter();
  virtual void onExit();
  // Called on the scene on screen, parents before children, once it is shown: at once when it
  // replaced the last one, at the end of the fade that brought it in.
  virtual void onEnterTransitionDidFinish();
  bool isRunning() const { return running_; }

  // --- drawing ------------------------------------------------------------------------------
  // Traverses this subtree into the queue: children with negative z, this node, the rest.
  void visit(RenderQueue& queue, const DrawState& parent);
  // Draws this node alone; `state` holds its own transform, opacity and colour.
  virtual void draw(RenderQueue& /*queue*/, const DrawState& /*state*/) {}

  // Advances this node's actions / timers by dt (the director calls these).
  void stepActions(float dt);
  void stepTimers(float dt);
  // Appends this subtree in drawing order.
  void collectSubtree(std::vector<Node*>& out);

 protected:
  // Whether this node passes its opacity / colour to its children (menus always do).
  virtual bool cascadesOpacity() const { return cascadeOpacity_; }
  virtual bool cascadesColor() const { return cascadeColor_; }

 private:
  struct Timer {
    std::string key;
    TimerCallback callback;
    double interval = 0;
    double elapsed = 0;
    bool once = false;
    bool dead = false;
  };

  void attachChild(std::unique_ptr<Node> child, int localZOrder);
  std::unique_ptr<Node> takeChild(Node* child);
  void sortChildren() const;
  void pruneActions();

  Vec2 position_;
  Vec2 anchor_;
  Size contentSize_;
  float scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
  bool visible_ = true;
  uint8_t opacity_ = 255;
  Color3B color_;
  bool cascadeOpacity_ = false, cascadeColor_ = false;
  int localZOrder_ = 0;
  int tag_ = -1;
  std::string name_;
  Node* parent_ = nullptr;
  unsigned arrival_ = 0;  // order of arrival among siblings, breaks z-order ties

  std::vector<std::unique_ptr<Node>> children_;
  mutable std::vector<Node*> orderedChildren_;
  mutable bool childrenDirty_ = false;
  unsigned nextArrival_ = 0;

  std::vector<std::unique_ptr<Action>> actions_;
  bool steppingActions_ = false;
  std::vector<Timer> timers_;
  bool steppingTimers_ = false;
  bool updateScheduled_ = false;
  bool paused_ = false;
  bool running_ = false;
};

}  // namespace engine
