/*
 * Delivers touches, keys and named events to registered listeners, and lets handlers add or remove
 * listeners in mid-delivery. Removal only marks a listener dead; cleanup() frees it once no
 * dispatch is running, so the raw pointers a loop walks stay valid. A new touch, a key or a named
 * event goes through a list built by ordered(), with listens() asked again before a handler runs.
 * A claimed touch is kept in touches_, and its moves and end go straight to its claimants without
 * a new ordering.
 */
#include "engine/event_dispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/context.h"
#include "engine/node.h"

namespace engine {

namespace {
// Keeps dispatch depth balanced whatever a handler does.
struct DispatchScope {
  // A reference to the dispatcher's own counter, so nested events count up and down on the same
  // depth.
  int& depth;
  explicit DispatchScope(int& d) : depth(d) { ++depth; }
  ~DispatchScope() { --depth; }
};
}  // namespace

// Safe during a dispatch: growing the vector moves the owning pointers, not the listeners. One
// added by a handler is not in the list already being walked, so it first hears a later event.
EventListener* EventDispatcher::addListenerForNode(std::unique_ptr<EventListener> l, Node* node) {
  l->node = node;
  listeners_.push_back(std::move(l));
  return listeners_.back().get();
}

EventListener* EventDispatcher::addListenerWithPriority(std::unique_ptr<EventListener> l, int priority) {
  l->node = nullptr;
  l->fixedPriority = priority;
  listeners_.push_back(std::move(l));
  return listeners_.back().get();
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& name,
                                                             std::function<void(EventCustom*)> cb, Node* node) {
  auto l = std::make_unique<EventListenerCustom>(name, std::move(cb));
  // Taken before the move below empties `l`.
  EventListenerCustom* raw = l.get();
  if (node)
    addListenerForNode(std::move(l), node);
  else
    addListenerWithPriority(std::move(l), 1);
  return raw;
}

// Compares addresses and never reads through `l`, which may already have been freed since it
// claimed a touch.
bool EventDispatcher::isAlive(const EventListener* l) const {
  return std::any_of(listeners_.begin(), listeners_.end(),
                     [l](const std::unique_ptr<EventListener>& p) { return p.get() == l && !p->dead; });
}

EventListener* EventDispatcher::replaceEventListener(EventListener* old, std::unique_ptr<EventListener> fresh,
                                                     Node* node) {
  // Outside a dispatch this frees `old` at once, so the caller must keep only the returned
  // pointer.
  if (old) removeEventListener(old);
  return addListenerForNode(std::move(fresh), node);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
  for (auto& l : listeners_)
    if (l.get() == listener) l->dead = true;
  cleanup();
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
  for (auto& l : listeners_)
    if (l->node == node) {
      l->dead = true;
      l->node = nullptr;  // never dereferenced again: the node is going away
    }
  cleanup();
}

void EventDispatcher::cleanup() {
  // In a nested event the depth is still 1 or more here; the outermost event does the erasing.
  if (dispatching_ > 0) return;
  std::erase_if(listeners_, [](const std::unique_ptr<EventListener>& l) { return l->dead; });
}

size_t EventDispatcher::listenerCount(EventListener::Type type) const {
  return std::count_if(listeners_.begin(), listeners_.end(),
                       [type](const std::unique_ptr<EventListener>& l) { return l->type == type && !l->dead; });
}

// The dead test comes first because a listener whose node was removed has a null node and would
// otherwise pass as a fixed one.
bool EventDispatcher::listens(const EventListener* l) const {
  if (l->dead || !l->enabled) return false;
  if (!l->node) return true;
  return l->node->isRunning() && !l->node->isPaused();
}

std::vector<EventListener*> EventDispatcher::ordered(EventListener::Type type) const {
  // Scene-graph listeners by drawing order, top-most first; then the fixed ones by priority.
  std::unordered_map<const Node*, size_t> drawIndex;
  bool anyNode = false;
  for (auto& l : listeners_)
    if (l->type == type && l->node) anyNode = true;
  // The tree walk is skipped when no listener of this type is bound to a node.
  if (anyNode) {
    std::vector<Node*> order;
    for (Node* root : roots_)
      if (root) root->collectSubtree(order);
    for (size_t i = 0; i < order.size(); ++i) drawIndex[order[i]] = i;
  }
  std::vector<EventListener*> graph, fixed;
  for (auto& l : listeners_) {
    if (l->type != type || !listens(l.get())) continue;
    if (l->node) {
      // A node outside the current roots has no index, so its listener is left out.
      if (drawIndex.count(l->node)) graph.push_back(l.get());
    } else {
      fixed.push_back(l.get());
    }
  }
  // With nodes A, B, C collected as 0, 1, 2, C's listeners come first. The stable sort keeps
  // listeners of one node in the order they were added.
  std::stable_sort(graph.begin(), graph.end(),
                   [&](EventListener* a, EventListener* b) { return drawIndex[a->node] > drawIndex[b->node]; });
  std::stable_sort(fixed.begin(), fixed.end(),
                   [](EventListener* a, EventListener* b) { return a->fixedPriority < b->fixedPriority; });
  graph.insert(graph.end(), fixed.begin(), fixed.end());
  return graph;
}

EventDispatcher::ActiveTouch* EventDispatcher::findTouch(int id) {
  for (auto& t : touches_)
    if (t.live && t.touch.id == id) return &t;
  return nullptr;
}

void EventDispatcher::touchBegan(int id, Vec2 location) {
  if (!enabled_) return;
  if (findTouch(id)) endTouch(id, location, true);  // a lost end: cancel the old one first
  ActiveTouch active;
  active.touch.id = id;
  active.touch.location = active.touch.previousLocation = active.touch.startLocation = location;
  active.live = true;
  {
    DispatchScope scope(dispatching_);
    for (EventListener* l : ordered(EventListener::Type::Touch)) {
      if (!listens(l)) continue;  // removed or paused by an earlier handler
      auto* tl = static_cast<EventListenerTouchOneByOne*>(l);
      if (tl->onTouchBegan && tl->onTouchBegan(&active.touch)) {
        active.claimedBy.push_back(l);
        // If A claims without swallowing and B then claims and swallows, both follow the touch and
        // C below is never asked.
        if (tl->swallowTouches) break;
      }
    }
  }
  // The scope has closed, so after an outermost event the listeners its handlers removed can be
  // freed.
  cleanup();
  // A touch nobody claimed is not stored, so its later moves and end find nothing and are dropped.
  if (!active.claimedBy.empty()) touches_.push_back(std::move(active));
}

void EventDispatcher::touchMoved(int id, Vec2 location) {
  if (!enabled_) return;
  ActiveTouch* t = findTouch(id);
  if (!t) return;
  t->touch.previousLocation = t->touch.location;
  t->touch.location = location;
  // Handlers get copies because one of them may begin or end a touch, which changes touches_ and
  // would leave `t` dangling.
  Touch copy = t->touch;
  std::vector<EventListener*> claimed = t->claimedBy;
  {
    DispatchScope scope(dispatching_);
    for (EventListener* l : claimed) {
      // isAlive() must come first, since listens() reads the listener.
      if (!isAlive(l) || !listens(l)) continue;
      auto* tl = static_cast<EventListenerTouchOneByOne*>(l);
      if (tl->onTouchMoved) tl->onTouchMoved(&copy);
    }
  }
  cleanup();
}

void EventDispatcher::touchEnded(int id, Vec2 location) {
  if (!enabled_) return;
  endTouch(id, location, false);
}

// Unlike the other touch phases, a cancel goes through while the dispatcher is disabled.
void EventDispatcher::touchCancelled(int id, Vec2 location) { endTouch(id, location, true); }

void EventDispatcher::endTouch(int id, Vec2 location, bool cancelled) {
  ActiveTouch* t = findTouch(id);
  if (!t) return;
  t->live = false;
  Touch copy = t->touch;
  // A touch last seen at (10, 20) and ended at (12, 20) reports a delta of (2, 0).
  copy.previousLocation = copy.location;
  copy.location = location;
  std::vector<EventListener*> claimed = t->claimedBy;
  // Erased before the handlers run, so a handler that ends or begins the same id does not meet the
  // old entry; `t` is invalid from here on.
  std::erase_if(touches_, [](const ActiveTouch& a) { return !a.live; });
  {
    DispatchScope scope(dispatching_);
    for (EventListener* l : claimed) {
      if (!isAlive(l) || !listens(l)) continue;
      auto* tl = static_cast<EventListenerTouchOneByOne*>(l);
      auto& handler = cancelled ? tl->onTouchCancelled : tl->onTouchEnded;
      if (handler) handler(&copy);
    }
  }
  cleanup();
}

void EventDispatcher::keyPressed(KeyCode code) {
  if (!enabled_) return;
  {
    DispatchScope scope(dispatching_);
    // Keys cannot be claimed: every keyboard listener still listening gets the key.
    for (EventListener* l : ordered(EventListener::Type::Keyboard)) {
      if (!listens(l)) continue;
      auto* kl = static_cast<EventListenerKeyboard*>(l);
      if (kl->onKeyPressed) kl->onKeyPressed(code);
    }
  }
  cleanup();
}

void EventDispatcher::keyReleased(KeyCode code) {
  if (!enabled_) return;
  {
    DispatchScope scope(dispatching_);
    for (EventListener* l : ordered(EventListener::Type::Keyboard)) {
      if (!listens(l)) continue;
      auto* kl = static_cast<EventListenerKeyboard*>(l);
      if (kl->onKeyReleased) kl->onKeyReleased(code);
    }
  }
  cleanup();
}

// Not gated by enabled_, and the name is recorded even when no listener matches.
void EventDispatcher::dispatchCustomEvent(const std::string& name, void* userData) {
  if (Context* c = Context::current()) c->requests().events.push_back(name);
  EventCustom event{name, userData};
  {
    DispatchScope scope(dispatching_);
    for (EventListener* l : ordered(EventListener::Type::Custom)) {
      auto* cl = static_cast<EventListenerCustom*>(l);
      if (!listens(l) || cl->eventName != name) continue;
      if (cl->callback) cl->callback(&event);
    }
  }
  cleanup();
}

}  // namespace engine
