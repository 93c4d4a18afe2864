/*
 * Runs the scene graph: it keeps a tree of owned nodes, works out their transforms, advances their
 * actions and timers, and walks them into a render queue. Ownership sits in an arrival-ordered
 * list, while traversal reads a second list of raw pointers sorted by z-order and rebuilt when a
 * dirty flag is set. Callbacks may change the node that is calling them, so stepping marks entries
 * stopped or dead and erases them only after the loop. Detached nodes go to the context rather
 * than being destroyed on the spot, which keeps pointers held further up the call stack usable.
 */
#include "engine/node.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

#include "engine/action.h"
#include "engine/context.h"
#include "engine/event_dispatcher.h"

namespace engine {

namespace {
// Seconds of slack when deciding that a timer is due, as summed frame times rarely hit an interval
// exactly. stepTimers() and quietFrames() must share it, or they would disagree on the firing
// frame.
constexpr double kTimeEpsilon = 1e-6;
}

Node::Node() = default;

Node::~Node() {
  // Children go first so that their listeners are gone before ours.
  children_.clear();
  // Without a current context there is no dispatcher to unregister from.
  if (Context* c = Context::current()) c->events().removeEventListenersForTarget(this);
}

// --- tree ----------------------------------------------------------------------------------

void Node::attachChild(std::unique_ptr<Node> child, int localZOrder) {
  assert(child && !child->parent_ && "a node has one parent");
  Node* raw = child.get();
  raw->parent_ = this;
  raw->localZOrder_ = localZOrder;
  raw->arrival_ = nextArrival_++;
  children_.push_back(std::move(child));
  childrenDirty_ = true;
  // A child added to a running parent enters at once; otherwise it waits for the parent's own
  // onEnter().
  if (running_) raw->onEnter();
}

std::unique_ptr<Node> Node::takeChild(Node* child) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [child](const std::unique_ptr<Node>& c) { return c.get() == child; });
  if (it == children_.end()) return nullptr;
  std::unique_ptr<Node> owned = std::move(*it);
  children_.erase(it);
  // The sorted list still holds the raw pointer, so it must be rebuilt before its next use.
  childrenDirty_ = true;
  if (owned->running_) owned->onExit();
  // Cleared after onExit(), so exit handlers can still reach the parent.
  owned->parent_ = nullptr;
  return owned;
}

void Node::removeFromParent() {
  if (!parent_) return;
  // A sequence that removed its own node ends here.
  stopAllActions();
  std::unique_ptr<Node> owned = parent_->takeChild(this);
  if (owned) ctx().retire(std::move(owned));
}

void Node::removeChild(Node* child) {
  if (child && child->parent_ == this) child->removeFromParent();
}

void Node::removeChildByTag(int tag) { removeChild(getChildByTag(tag)); }

void Node::removeAllChildren() {
  while (!children_.empty()) children_.back()->removeFromParent();
}

// Searches in order of attachment, not drawing order, so the earliest attached of several equal
// tags wins.
Node* Node::getChildByTag(int tag) const {
  for (auto& c : children_)
    if (c->tag_ == tag) return c.get();
  return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
  for (auto& c : children_)
    if (c->name_ == name) return c.get();
  return nullptr;
}

void Node::sortChildren() const {
  if (!childrenDirty_) return;
  orderedChildren_.clear();
  for (auto& c : children_) orderedChildren_.push_back(c.get());
  // std::sort is not stable; the arrival number is what keeps siblings of equal z in the order
  // they were added.
  std::sort(orderedChildren_.begin(), orderedChildren_.end(), [](const Node* a, const Node* b) {
    return a->localZOrder_ != b->localZOrder_ ? a->localZOrder_ < b->localZOrder_ : a->arrival_ < b->arrival_;
  });
  childrenDirty_ = false;
}

const std::vector<Node*>& Node::getChildren() const {
  sortChildren();
  return orderedChildren_;
}

void Node::setLocalZOrder(int z) {
  if (z == localZOrder_) return;
  localZOrder_ = z;
  if (parent_) parent_->childrenDirty_ = true;
}

// --- geometry ------------------------------------------------------------------------------

AffineTransform Node::getNodeToParentTransform() const {
  // Rotation is clockwise in a y-up space, so it turns by -rotation mathematically.
  const float rad = -rotation_ * std::numbers::pi_v<float> / 180.0f;
  const float cs = std::cos(rad), sn = std::sin(rad);
  const Vec2 anchorPx{anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
  AffineTransform t;
  t.a = cs * scaleX_;
  t.b = sn * scaleX_;
  t.c = -sn * scaleY_;
  t.d = cs * scaleY_;
  // The anchor point lands on the position.
  t.tx = position_.x - (t.a * anchorPx.x + t.c * anchorPx.y);
  t.ty = position_.y - (t.b * anchorPx.x + t.d * anchorPx.y);
  return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
  AffineTransform t = getNodeToParentTransform();
  // Each ancestor multiplies from the left, so the node's own transform applies first and the
  // root's last.
  for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
  return t;
}

// A transform that cannot be inverted, as with a scale of 0, yields the identity, so the point
// comes back unchanged.
Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const { return getNodeToWorldTransform().inverse().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

Rect Node::getBoundingBox() const {
  const AffineTransform t = getNodeToParentTransform();
  // All four corners are needed because rotation can make any of them the extreme: 100 x 50 turned
  // by 90 degrees gives a box 50 wide and 100 high.
  const Vec2 corners[4] = {t.apply({0, 0}), t.apply({contentSize_.width, 0}),
                           t.apply({contentSize_.width, contentSize_.height}), t.apply({0, contentSize_.height})};
  return boundingBox(corners);
}

// --- actions -------------------------------------------------------------------------------

Action* Node::runAction(std::unique_ptr<Action> action) {
  assert(action);
  Action* raw = action.get();
  raw->start(this);
  actions_.push_back(std::move(action));
  return raw;
}

void Node::stopAllActions() {
  for (auto& a : actions_) a->stopped = true;
  // During a step the list must keep its entries, since stepActions() is indexing into it;
  // pruneActions() drops the stopped ones afterwards.
  if (!steppingActions_) actions_.clear();
}

size_t Node::getNumberOfRunningActions() const {
  return std::count_if(actions_.begin(), actions_.end(),
                       [](const std::unique_ptr<Action>& a) { return !a->stopped && !a->isDone(); });
}

bool Node::hasTimedWork() const {
  if (paused_) return false;
  if (updateScheduled_) return true;
  if (std::any_of(timers_.begin(), timers_.end(), [](const Timer& t) { return !t.dead; })) return true;
  return getNumberOfRunningActions() > 0;
}

long Node::quietFrames(float dt, long limit) const {
  if (paused_) return limit;
  if (updateScheduled_) return 0;
  long quiet = limit;
  for (const Timer& t : timers_) {
    if (t.dead) continue;
    // A zero interval fires every frame, and without a positive dt the count below would mean
    // nothing.
    if (t.interval <= 0 || !(dt > 0)) return 0;
    // The additions stepTimers() makes, up to the frame in which the timer fires.
    double elapsed = t.elapsed;
    long frames = 0;
    // With interval 0.5, nothing elapsed and dt 0.125, the fourth addition reaches 0.5, so three
    // frames are quiet. Stopping at `quiet` keeps the smallest count found so far.
    for (; frames < quiet; ++frames) {
      elapsed += dt;
      if (elapsed >= t.interval - kTimeEpsilon) break;
    }
    quiet = frames;
  }
  for (const auto& a : actions_) {
    if (quiet == 0) break;
    if (!a->stopped && !a->isDone()) quiet = std::min(quiet, a->quietFrames(dt, quiet));
  }
  return quiet;
}

void Node::pruneActions() {
  std::erase_if(actions_, [](const std::unique_ptr<Action>& a) { return a->stopped || a->isDone(); });
}

void Node::stepActions(float dt) {
  if (paused_ || actions_.empty()) return;
  steppingActions_ = true;
  // Actions started during this step begin advancing next frame.
  const size_t count = actions_.size();
  for (size_t i = 0; i < count; ++i) {
    Action* a = actions_[i].get();
    if (a->stopped || a->isDone()) continue;
    a->advance(dt);
  }
  steppingActions_ = false;
  pruneActions();
}

// --- scheduler -----------------------------------------------------------------------------

void Node::schedule(TimerCallback callback, float interval, const std::string& key) {
  // A live timer keeps its old callback and elapsed time. Dead entries are passed over, so a
  // one-shot can schedule its own key again from its callback.
  for (auto& t : timers_)
    if (t.key == key && !t.dead) {
      t.interval = interval;
      return;
    }
  timers_.push_back({key, std::move(callback), interval, 0, false, false});
}

void Node::scheduleOnce(TimerCallback callback, float delay, const std::string& key) {
  if (isScheduled(key)) return;
  timers_.push_back({key, std::move(callback), delay, 0, true, false});
}

void Node::unschedule(const std::string& key) {
  for (auto& t : timers_)
    if (t.key == key) t.dead = true;
  if (!steppingTimers_) std::erase_if(timers_, [](const Timer& t) { return t.dead; });
}

bool Node::isScheduled(const std::string& key) const {
  return std::any_of(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.key == key && !t.dead; });
}

float Node::timeLeft(const std::string& key) const {
  for (const Timer& t : timers_)
    if (t.key == key && !t.dead) return static_cast<float>(std::max(0.0, t.interval - t.elapsed));
  return -1;
}

void Node::stepTimers(float dt) {
  if (paused_) return;
  // Runs before the timers are counted, so a timer scheduled by update() already advances in this
  // frame.
  if (updateScheduled_) update(dt);
  if (timers_.empty()) return;
  steppingTimers_ = true;
  const size_t count = timers_.size();
  for (size_t i = 0; i < count; ++i) {
    // Index access: callbacks may schedule more timers and grow the vector.
    if (timers_[i].dead) continue;
    timers_[i].elapsed += dt;
    if (timers_[i].interval <= 0) {
      // Called through a copy, because growing the vector would move the function while it runs.
      TimerCallback cb = timers_[i].callback;
      if (timers_[i].once) timers_[i].dead = true;
      cb(static_cast<float>(timers_[i].elapsed));
      timers_[i].elapsed = 0;
      continue;
    }
    // Several periods may fit into one long frame; each fires and the remainder is kept.
    while (!timers_[i].dead && timers_[i].elapsed >= timers_[i].interval - kTimeEpsilon) {
      timers_[i].elapsed -= timers_[i].interval;
      // Marked before the call, so isScheduled() is already false inside the callback.
      if (timers_[i].once) timers_[i].dead = true;
      TimerCallback cb = timers_[i].callback;
      cb(static_cast<float>(timers_[i].interval));
    }
  }
  steppingTimers_ = false;
  std::erase_if(timers_, [](const Timer& t) { return t.dead; });
}

// --- life ----------------------------------------------------------------------------------

void Node::onEnter() {
  // Set before the children enter, so a child added by a handler enters through attachChild(); the
  // `running_` test below then avoids a second entry.
  running_ = true;
  // Copy: a child's onEnter may add siblings.
  std::vector<Node*> kids = getChildren();
  for (Node* c : kids)
    if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onEnterTransitionDidFinish() {
  std::vector<Node*> kids = getChildren();
  for (Node* c : kids)
    if (c->parent_ == this && c->running_) c->onEnterTransitionDidFinish();
}

void Node::onExit() {
  std::vector<Node*> kids = getChildren();
  for (Node* c : kids)
    if (c->parent_ == this && c->running_) c->onExit();
  running_ = false;
}

// --- drawing -------------------------------------------------------------------------------

void Node::collectSubtree(std::vector<Node*>& out) {
  const auto& kids = getChildren();
  size_t i = 0;
  for (; i < kids.size() && kids[i]->localZOrder_ < 0; ++i) kids[i]->collectSubtree(out);
  out.push_back(this);
  for (; i < kids.size(); ++i) kids[i]->collectSubtree(out);
}

void Node::visit(RenderQueue& queue, const DrawState& parent) {
  if (!visible_) return;
  DrawState self;
  self.transform = parent.transform * getNodeToParentTransform();
  // Integer product, rounded down: 128 under 128 gives 64, and 255 leaves the other factor
  // unchanged.
  self.opacity = static_cast<uint8_t>(opacity_ * parent.opacity / 255);
  self.color = {static_cast<uint8_t>(color_.r * parent.color.r / 255),
                static_cast<uint8_t>(color_.g * parent.color.g / 255),
                static_cast<uint8_t>(color_.b * parent.color.b / 255)};
  DrawState forChildren = self;
  // Resets to full rather than to the parent's value, so a node that does not cascade also shields
  // its children from the opacity of its ancestors.
  if (!cascadesOpacity()) forChildren.opacity = 255;
  if (!cascadesColor()) forChildren.color = Color3B::WHITE;

  const auto& kids = getChildren();
  size_t i = 0;
  for (; i < kids.size() && kids[i]->localZOrder_ < 0; ++i) kids[i]->visit(queue, forChildren);
  draw(queue, self);
  for (; i < kids.size(); ++i) kids[i]->visit(queue, forChildren);
}

}  // namespace engine
