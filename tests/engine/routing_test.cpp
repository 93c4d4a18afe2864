// Touch and key routing, removal during callbacks, scene changes and fades.
#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/event_dispatcher.h"
#include "engine/node.h"
#include "tests/engine/engine_fixture.h"

using namespace engine;

namespace {

// A listener on `node` that claims a touch when `claims` says so and logs what it hears.
EventListenerTouchOneByOne* listen(Node* node, std::vector<std::string>& log, const std::string& who,
                                   std::function<bool(Touch*)> claims, bool swallow) {
  // The lambdas keep a reference to the log but their own copies of who and claims, so the log
  // must outlive the listener while the other arguments need not.
  auto l = EventListenerTouchOneByOne::create();
  l->setSwallowTouches(swallow);
  l->onTouchBegan = [&log, who, claims](Touch* t) {
    log.push_back(who + ":began");
    return claims(t);
  };
  l->onTouchMoved = [&log, who](Touch*) { log.push_back(who + ":moved"); };
  l->onTouchEnded = [&log, who](Touch*) { log.push_back(who + ":ended"); };
  // The pointer is taken before the move, because l no longer owns the listener after it is handed
  // over. Callers may use it only while the listener is registered.
  auto* raw = l.get();
  ctx().events().addListenerForNode(std::move(l), node);
  return raw;
}

}  // namespace

using RoutingTest = EngineTest;

// The menu has z-order 10 and the layer 0, so the menu is asked first and its answer decides
// whether the layer is asked at all.
TEST_F(RoutingTest, TopListenerThatClaimsKeepsTheTouchFromTheLayerBelow) {
  std::vector<std::string> log;
  Node* layer = scene()->addChild(Node::create(), 0);
  Node* menu = scene()->addChild(Node::create(), 10);
  // The menu claims only touches that begin in its upper half, and swallows them.
  listen(
      menu, log, "menu", [](Touch* t) { return t->getLocation().y > 568; }, true);
  listen(
      layer, log, "layer", [](Touch*) { return true; }, false);

  // All three phases are queued before a single step, so this also checks that one frame delivers
  // them in the order they were queued. At y = 900 the menu claims and swallows the touch, and the
  // layer logs nothing, not even a began.
  director().queueTouch(Director::TouchPhase::Began, 0, {100, 900});
  director().queueTouch(Director::TouchPhase::Moved, 0, {110, 900});
  director().queueTouch(Director::TouchPhase::Ended, 0, {110, 900});
  step(1);
  EXPECT_EQ(log, (std::vector<std::string>{"menu:began", "menu:moved", "menu:ended"}));

  // Here y = 100 is below 568, so the menu logs its began but returns false. It hears nothing more
  // of this touch, and the layer, which claims it, gets the ended.
  log.clear();
  director().queueTouch(Director::TouchPhase::Began, 0, {100, 100});
  director().queueTouch(Director::TouchPhase::Ended, 0, {100, 100});
  step(1);
  EXPECT_EQ(log, (std::vector<std::string>{"menu:began", "layer:began", "layer:ended"}));
}

TEST_F(RoutingTest, DrawingOrderNotRegistrationOrderDecidesWhoIsAskedFirst) {
  std::vector<std::string> log;
  Node* top = scene()->addChild(Node::create(), 5);
  Node* bottom = scene()->addChild(Node::create(), 1);
  // The bottom node registers first on purpose: if registration order counted, the log would start
  // with bottom. Both refuse the touch, so it passes from one to the other and both show up in the
  // log.
  listen(
      bottom, log, "bottom", [](Touch*) { return false; }, false);
  listen(
      top, log, "top", [](Touch*) { return false; }, false);
  director().queueTouch(Director::TouchPhase::Began, 0, {1, 1});
  step(1);
  EXPECT_EQ(log, (std::vector<std::string>{"top:began", "bottom:began"}));
}

TEST_F(RoutingTest, PausedNodeListenersHearNothing) {
  std::vector<std::string> log;
  Node* n = scene()->addChild(Node::create());
  listen(
      n, log, "n", [](Touch*) { return true; }, true);
  int keys = 0;
  auto k = EventListenerKeyboard::create();
  // The comparison adds 1 for the back key and 0 for other keys.
  k->onKeyReleased = [&](KeyCode c) { keys += c == KeyCode::KEY_BACK; };
  ctx().events().addListenerForNode(std::move(k), n);
  n->pause();
  director().queueTouch(Director::TouchPhase::Began, 0, {1, 1});
  director().queueKeyReleased(KeyCode::KEY_BACK);
  step(1);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(keys, 0);
  n->resume();
  // Only this second key is counted. Had the one queued during the pause been kept and delivered
  // after resume, keys would be 2.
  director().queueKeyReleased(KeyCode::KEY_BACK);
  step(1);
  EXPECT_EQ(keys, 1);
}

TEST_F(RoutingTest, ListenersMayBeAddedAndRemovedDuringADispatch) {
  Node* n = scene()->addChild(Node::create());
  int first = 0, second = 0, late = 0;
  // The first listener is created before the second exists, so it captures this variable by
  // reference and reads it only when the event fires. It must be assigned before the first
  // dispatch.
  EventListenerCustom* secondListener = nullptr;
  ctx().events().addCustomEventListener(
      "ping",
      [&](EventCustom*) {
        ++first;
        // The first listener was added earlier on the same node and runs earlier, so the removal
        // comes before the second one's turn and second stays 0.
        ctx().events().removeEventListener(secondListener);
        ctx().events().addCustomEventListener(
            "ping", [&](EventCustom*) { ++late; }, n);
      },
      n);
  secondListener = ctx().events().addCustomEventListener(
      "ping", [&](EventCustom*) { ++second; }, n);
  ctx().events().dispatchCustomEvent("ping");
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(late, 0);  // added during the dispatch: hears the next one
  ctx().events().dispatchCustomEvent("ping");
  // The first listener runs again in this dispatch and adds another late listener. The count is 1
  // and not 2 because only the one added in the first round hears this event.
  EXPECT_EQ(late, 1);
  EXPECT_EQ(ctx().requests().events, (std::vector<std::string>{"ping", "ping"}));
}

TEST_F(RoutingTest, NodeMayRemoveItselfFromItsOwnAction) {
  Node* n = scene()->addChild(Node::create());
  bool after = false;
  // The removal falls in the middle of the sequence, so the node goes away while its own action is
  // being run. Five steps of 1/60 s make about 0.083 s, which is past the 0.05 s delay.
  n->runAction(Seq(DelayTime(0.05f), RemoveSelf(), CallFunc([&] { after = true; })));
  auto l = EventListenerTouchOneByOne::create();
  int touches = 0;
  // The comma expression counts the touch and then returns true to claim it.
  l->onTouchBegan = [&](Touch*) { return ++touches, true; };
  ctx().events().addListenerForNode(std::move(l), n);
  step(5);
  EXPECT_EQ(scene()->getChildrenCount(), 0u);
  // Its listener died with it.
  EXPECT_EQ(ctx().events().listenerCount(EventListener::Type::Touch), 0u);
  director().queueTouch(Director::TouchPhase::Began, 0, {1, 1});
  step(1);
  EXPECT_EQ(touches, 0);
  EXPECT_FALSE(after);  // the rest of the sequence died with the node
}

TEST_F(RoutingTest, SceneReplacedFromInsideACallbackOfTheOldScene) {
  Node* n = scene()->addChild(Node::create());
  auto next = Scene::create();
  // Kept for the comparisons after the step, since next is empty once it has been moved into the
  // action.
  Scene* nextRaw = next.get();
  bool oldSceneStillThere = false;
  // A lambda that held the unique_ptr directly could not be copied. The shared_ptr around it keeps
  // the lambda copyable, and the scene is moved out when the callback runs, so the callback is
  // good for one call.
  n->runAction(CallFunc([&, s = std::make_shared<std::unique_ptr<Scene>>(std::move(next))]() mutable {
    director().replaceScene(std::move(*s));
    // The old scene and this node live until the frame's safe point.
    oldSceneStillThere = director().getRunningScene() == scene() && n->isRunning();
  }));
  step(1);
  // The flag starts as false, so this also fails if the callback never ran. The next check shows
  // that the swap is done by the end of the same step.
  EXPECT_TRUE(oldSceneStillThere);
  EXPECT_EQ(director().getRunningScene(), nextRaw);
  EXPECT_TRUE(nextRaw->isRunning());
}

TEST_F(RoutingTest, FadeKeepsInputOffUntilItEnds) {
  auto next = Scene::create();
  Node* target = next->addChild(Node::create());
  int touches = 0;
  auto l = EventListenerTouchOneByOne::create();
  l->onTouchBegan = [&](Touch*) { return ++touches, true; };
  ctx().events().addListenerForNode(std::move(l), target);
  director().replaceScene(std::move(next), FadeTransition{0.5f, Color3B::BLACK});
  step(1);
  ASSERT_TRUE(director().isInTransition());
  // With the step before it the loop makes 28 frames, about 0.467 s, which is still inside the 0.5
  // s fade. Each touch is ended in the frame it began, so none is left open under id 0.
  for (int i = 0; i < 27; ++i) {
    director().queueTouch(Director::TouchPhase::Began, 0, {1, 1});
    director().queueTouch(Director::TouchPhase::Ended, 0, {1, 1});
    step(1);
  }
  EXPECT_EQ(touches, 0);
  // Now 31 frames have passed, about 0.517 s. The listener registered before the scene was shown
  // then works without further setup.
  step(3);  // 0.5 s in all
  EXPECT_FALSE(director().isInTransition());
  director().queueTouch(Director::TouchPhase::Began, 0, {1, 1});
  step(1);
  EXPECT_EQ(touches, 1);
}

TEST_F(RoutingTest, ChildrenDrawInZOrderThenArrival) {
  Node* a = scene()->addChild(Node::create(), 2);
  Node* b = scene()->addChild(Node::create(), -1);
  Node* c = scene()->addChild(Node::create(), 2);
  Node* d = scene()->addChild(Node::create(), 0);
  // The z-orders are b -1, d 0, and 2 for both a and c. The tie goes to a, which was added first.
  EXPECT_EQ(scene()->getChildren(), (std::vector<Node*>{b, d, a, c}));
  // A change of z-order on a child already in place must re-sort the list: b goes from first to
  // last.
  b->setLocalZOrder(3);
  EXPECT_EQ(scene()->getChildren(), (std::vector<Node*>{d, a, c, b}));
}

namespace {

// Logs when it (and so the scene it is in) is shown.
class ShownLogger : public Node {
 public:
  // The log is held by reference and must still exist whenever the node is shown.
  ShownLogger(std::vector<std::string>& log, std::string who) : log_(log), who_(std::move(who)) {}
  void onEnterTransitionDidFinish() override {
    // Logged before the base call, so a node's own entry precedes whatever that call sets off. The
    // parents-first order expected below relies on this.
    log_.push_back(who_);
    Node::onEnterTransitionDidFinish();
  }

 private:
  std::vector<std::string>& log_;
  std::string who_;
};

// A scene whose layer has a child, both logging when shown.
std::unique_ptr<Scene> loggingScene(std::vector<std::string>& log, const std::string& who) {
  auto scene = Scene::create();
  Node* layer = scene->addChild(std::make_unique<ShownLogger>(log, who + " layer"));
  layer->addChild(std::make_unique<ShownLogger>(log, who + " child"));
  return scene;
}

}  // namespace

// A scene is shown at once when it replaces the last one, and at the end of a fade that brings
// it in: parents first, and only the scene coming in.
TEST_F(RoutingTest, AScenesShownOnceItsFadeIsOver) {
  std::vector<std::string> log;
  director().replaceScene(loggingScene(log, "a"));
  // Asking for the replacement shows nothing yet; it takes effect during the next step.
  EXPECT_TRUE(log.empty());
  step(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a layer", "a child"}));

  log.clear();
  director().replaceScene(loggingScene(log, "b"), FadeTransition{0.25f, Color3B::BLACK});
  // Fourteen frames are about 0.233 s of the 0.25 s fade, and the fifteenth completes it. Scene a
  // must not log again when it leaves.
  step(14);
  EXPECT_TRUE(log.empty()) << "still fading";
  step(1);
  EXPECT_EQ(log, (std::vector<std::string>{"b layer", "b child"}));
}
