// Timing of actions and timers: exact counts whatever the frame rate.
#include <cmath>
#include <vector>

#include "engine/action.h"
#include "engine/node.h"
#include "tests/engine/engine_fixture.h"

using namespace engine;

using TimingTest = EngineTest;

TEST_F(TimingTest, SequenceHandsLeftoverTimeToItsNextStep) {
  Node* n = scene()->addChild(Node::create());
  // 0.1 s move, then a 0.1 s move; frames of 0.075 s: the second frame spends 0.05 s of the
  // second move, so after two frames x = 100 + 50.
  n->runAction(Seq(MoveBy(0.1f, {100, 0}), MoveBy(0.1f, {100, 0})));
  step(1, 0.075f);
  EXPECT_NEAR(n->getPositionX(), 75, 1e-3);
  step(1, 0.075f);
  EXPECT_NEAR(n->getPositionX(), 150, 1e-3);
  step(1, 0.075f);
  EXPECT_NEAR(n->getPositionX(), 200, 1e-3);
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(TimingTest, CallbacksAfterDelaysFireInTheFrameThatReachesThem) {
  Node* n = scene()->addChild(Node::create());
  std::vector<int> fired;
  n->runAction(Seq(DelayTime(0.25f), CallFunc([&] { fired.push_back(1); }), DelayTime(0.25f),
                   CallFunc([&] { fired.push_back(2); })));
  step(14);
  EXPECT_TRUE(fired.empty());
  step(1);  // 15 frames of 1/60 s = 0.25 s
  EXPECT_EQ(fired, std::vector<int>{1});
  step(15);
  EXPECT_EQ(fired, (std::vector<int>{1, 2}));
}

TEST_F(TimingTest, IntervalTimerKeepsItsRemainderAtAnyFrameRate) {
  for (int fps : {30, 60, 144}) {
    Node* n = scene()->addChild(Node::create());
    int calls = 0;
    n->schedule([&](float) { ++calls; }, 0.03f, "count");
    const float dt = 1.0f / fps;
    double t = 0;
    while (t < 3.15 - 1e-9) {
      director().tick(dt);
      t += dt;
    }
    // The 106th call would be due at 3.18 s; at 144 steps a second the run ends at 3.1528 s.
    EXPECT_EQ(calls, 105) << fps << " steps per second";
    n->removeFromParent();
  }
}

TEST_F(TimingTest, KeyedOneShotScheduledTwiceRunsOnce) {
  Node* n = scene()->addChild(Node::create());
  int calls = 0;
  n->scheduleOnce([&](float) { ++calls; }, 0.1f, "once");
  n->scheduleOnce([&](float) { ++calls; }, 0.1f, "once");
  EXPECT_TRUE(n->isScheduled("once"));
  step(30);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(n->isScheduled("once"));
}

TEST_F(TimingTest, PausingANodeStopsItsActionsAndTimersButNotItsChildren) {
  Node* parent = scene()->addChild(Node::create());
  Node* child = parent->addChild(Node::create());
  int parentTicks = 0, childTicks = 0;
  parent->schedule([&](float) { ++parentTicks; }, 0, "tick");
  child->schedule([&](float) { ++childTicks; }, 0, "tick");
  parent->runAction(MoveBy(1, {60, 0}));
  child->runAction(MoveBy(1, {60, 0}));
  parent->pause();
  step(30);
  EXPECT_EQ(parentTicks, 0);
  EXPECT_FLOAT_EQ(parent->getPositionX(), 0);
  EXPECT_EQ(childTicks, 30);
  EXPECT_NEAR(child->getPositionX(), 30, 1e-3);
  parent->resume();
  step(60);
  EXPECT_NEAR(parent->getPositionX(), 60, 1e-3);
}

TEST_F(TimingTest, RepeatForeverCarriesTimeIntoTheNextCycle) {
  Node* n = scene()->addChild(Node::create());
  int cycles = 0;
  n->runAction(RepeatForever(Seq(DelayTime(0.1f), CallFunc([&] { ++cycles; }))));
  step(1, 0.35f);
  EXPECT_EQ(cycles, 3);
  step(1, 0.05f);
  EXPECT_EQ(cycles, 4);
  EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
}

TEST_F(TimingTest, ParallelGroupEndsWithItsLongestMember) {
  Node* n = scene()->addChild(Node::create());
  n->runAction(Seq(Par(ScaleTo(0.1f, 2.0f), MoveTo(0.2f, {10, 10})), FadeTo(0.1f, 0)));
  step(6);  // 0.1 s
  EXPECT_NEAR(n->getScale(), 2.0f, 1e-4);
  EXPECT_EQ(n->getOpacity(), 255);
  step(12);  // 0.3 s in all
  EXPECT_EQ(n->getPosition(), (Vec2{10, 10}));
  EXPECT_EQ(n->getOpacity(), 0);
}

TEST_F(TimingTest, MoveByKeepsMovesMadeMeanwhile) {
  // A finger dragging a piece while its pick-up move runs must not be overwritten.
  Node* n = scene()->addChild(Node::create());
  n->runAction(MoveBy(0.1f, {0, 100}));
  step(3);
  n->setPosition(n->getPosition() + Vec2{40, 0});
  step(6);
  EXPECT_NEAR(n->getPositionX(), 40, 1e-3);
  EXPECT_NEAR(n->getPositionY(), 100, 1e-3);
}

TEST_F(TimingTest, BackOutEasingOvershootsThenSettles) {
  Node* n = scene()->addChild(Node::create());
  n->runAction(EaseBackOut(ScaleTo(0.3f, 1.0f)));
  n->setScale(0);
  n->stopAllActions();
  n->runAction(EaseBackOut(ScaleTo(0.3f, 1.0f)));
  float peak = 0;
  for (int i = 0; i < 18; ++i) {
    step(1);
    peak = std::max(peak, n->getScale());
  }
  EXPECT_GT(peak, 1.05f);
  EXPECT_FLOAT_EQ(n->getScale(), 1.0f);
}
