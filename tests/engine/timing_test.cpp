// Timing of actions and timers: exact counts whatever the frame rate.
#include <cmath>
#include <functional>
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

// The window loop sleeps while the director is idle; anything that a frame would advance keeps
// it awake, and a node that is paused does not.
TEST_F(TimingTest, DirectorIsIdleOnlyWhenNoFrameWouldChangeAnything) {
  struct Case {
    const char* what;
    std::function<void(Node*)> arrange;
    bool idle;
  };
  const std::vector<Case> cases = {
      {"nothing running", [](Node*) {}, true},
      {"a running action",
       [](Node* n) {
         n->runAction(MoveBy(1, {10, 0}));
       },
       false},
      {"a delay alone", [](Node* n) { n->runAction(DelayTime(0.75f)); }, false},
      {"an interval timer", [](Node* n) { n->schedule([](float) {}, 0.03f, "t"); }, false},
      {"a one-shot timer", [](Node* n) { n->scheduleOnce([](float) {}, 2, "t"); }, false},
      {"a per-frame update", [](Node* n) { n->scheduleUpdate(); }, false},
      {"a timer unscheduled", [](Node* n) { n->schedule([](float) {}, 0.03f, "t"), n->unschedule("t"); }, true},
      {"an action on a paused node",
       [](Node* n) {
         n->runAction(MoveBy(1, {10, 0})), n->pause();
       },
       true},
      {"an action on a child", [](Node* n) { n->addChild(Node::create())->runAction(FadeOut(1)); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Node* n = scene()->addChild(Node::create());
    c.arrange(n);
    EXPECT_EQ(director().isIdle(), c.idle);
    n->removeFromParent();
    step(1);
    EXPECT_TRUE(director().isIdle());
  }
}

TEST_F(TimingTest, InputFadesAndFinishedActionsWakeOrReleaseTheDirector) {
  Node* n = scene()->addChild(Node::create());
  n->runAction(MoveBy(0.1f, {10, 0}));
  step(5);
  EXPECT_FALSE(director().isIdle());
  step(1);  // 6 frames of 1/60 s: the move is done
  EXPECT_TRUE(director().isIdle());

  director().queueTouch(Director::TouchPhase::Began, 0, {10, 10});
  EXPECT_FALSE(director().isIdle());
  step(1);
  EXPECT_TRUE(director().isIdle());

  director().replaceScene(Scene::create(), FadeTransition{0.25f, Color3B::BLACK});
  EXPECT_FALSE(director().isIdle());
  step(15);  // the fade lasts 0.25 s
  EXPECT_TRUE(director().isIdle());

  // A stopped loop advances nothing, but input queued meanwhile still wants the tick that drops it.
  director().getRunningScene()->addChild(Node::create())->runAction(MoveBy(1, {10, 0}));
  director().stopAnimation();
  EXPECT_TRUE(director().isIdle());
  director().queueTouch(Director::TouchPhase::Began, 0, {10, 10});
  EXPECT_FALSE(director().isIdle());
  step(1);
  EXPECT_TRUE(director().isIdle());
  director().startAnimation();
}

// Skipped idle frames move the clock by the very additions the frames would have made.
TEST_F(TimingTest, SkippedIdleFramesKeepTheClockOfFramesRun) {
  const float dt = 1.0f / 60;
  step(37);
  double expected = director().getTotalTime();
  for (int i = 0; i < 7201; ++i) expected += dt;
  director().skipIdleFrames(7200, dt);
  step(1);
  EXPECT_EQ(director().getTotalTime(), expected);
}

// Waiting is not work: the frames before a delay ends or a timer fires change nothing on
// screen, and the director counts them, so a window can sleep through them.
TEST_F(TimingTest, QuietFramesCountTheFramesBeforeTheNextChange) {
  constexpr long kLimit = 1000;
  struct Case {
    const char* what;
    std::function<void(Node*)> arrange;
    long quiet;
  };
  // Frames of 1/60 s: a 0.75 s delay ends in frame 45, so 44 frames before it are quiet.
  const std::vector<Case> cases = {
      {"nothing running", [](Node*) {}, kLimit},
      {"a delay alone", [](Node* n) { n->runAction(DelayTime(0.75f)); }, 44},
      {"a move",
       [](Node* n) {
         n->runAction(MoveBy(1, {10, 0}));
       },
       0},
      {"a delay then a call", [](Node* n) { n->runAction(Seq(DelayTime(0.5f), CallFunc([] {}))); }, 29},
      {"a call then a delay", [](Node* n) { n->runAction(Seq(CallFunc([] {}), DelayTime(0.5f))); }, 0},
      {"a pulse resting", [](Node* n) { n->runAction(RepeatForever(Seq(DelayTime(3), ScaleTo(0.1f, 0.75f)))); }, 179},
      {"two delays side by side", [](Node* n) { n->runAction(Par(DelayTime(1), DelayTime(0.5f))); }, 29},
      {"a delay beside a move",
       [](Node* n) {
         n->runAction(Par(DelayTime(1), MoveBy(1, {10, 0})));
       },
       0},
      {"a delay and a later delay", [](Node* n) { n->runAction(DelayTime(2)), n->runAction(DelayTime(0.25f)); }, 14},
      {"a one-shot timer", [](Node* n) { n->scheduleOnce([](float) {}, 2, "t"); }, 119},
      {"an interval timer", [](Node* n) { n->schedule([](float) {}, 0.03f, "t"); }, 1},
      {"an every-frame timer", [](Node* n) { n->schedule([](float) {}, 0, "t"); }, 0},
      {"a per-frame update", [](Node* n) { n->scheduleUpdate(); }, 0},
      {"a delay on a paused node",
       [](Node* n) {
         n->runAction(MoveBy(1, {10, 0})), n->pause();
       },
       kLimit},
      {"a move on a child of a waiting node",
       [](Node* n) { n->runAction(DelayTime(1)), n->addChild(Node::create())->runAction(FadeOut(1)); }, 0},
      {"a delay longer than the look ahead", [](Node* n) { n->runAction(DelayTime(100)); }, kLimit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Node* n = scene()->addChild(Node::create());
    c.arrange(n);
    EXPECT_EQ(director().quietFrames(kLimit), c.quiet);
    const double seconds = director().secondsUntilNextChange(kLimit / 60.0 - 1);
    if (c.quiet == kLimit) {
      EXPECT_TRUE(std::isinf(seconds)) << seconds;
    } else {
      EXPECT_DOUBLE_EQ(seconds, c.quiet * director().getAnimationInterval());
    }
    n->removeFromParent();
    step(1);
  }
}

TEST_F(TimingTest, InputFadesAndLoadsAreNeverQuiet) {
  scene()->addChild(Node::create())->runAction(DelayTime(1));
  director().queueTouch(Director::TouchPhase::Began, 0, {10, 10});
  EXPECT_EQ(director().quietFrames(100), 0);
  EXPECT_EQ(director().skipQuietFrames(100, 1.0f / 60), 0);
  step(1);
  EXPECT_GT(director().quietFrames(100), 0);
  director().replaceScene(Scene::create(), FadeTransition{0.25f, Color3B::BLACK});
  EXPECT_EQ(director().quietFrames(100), 0);
  step(15);
  EXPECT_EQ(director().quietFrames(100), 100);
  // A stopped loop skips nothing, and the clock stands.
  director().getRunningScene()->addChild(Node::create())->runAction(DelayTime(1));
  director().stopAnimation();
  const double stopped = director().getTotalTime();
  EXPECT_EQ(director().skipQuietFrames(10, 1.0f / 60), 0);
  EXPECT_EQ(director().getTotalTime(), stopped);
  director().startAnimation();
}

namespace {

// What a run shows: at each frame in which something changed, the game time, the pulsing
// node's scale and the calls made so far.
struct Shown {
  double time;
  float scale;
  int calls;
  bool operator==(const Shown&) const = default;
};

// Plays `frames` frames of a waiting pulse, a delayed call and a one-shot timer in a fresh
// context, ticking every frame or skipping the quiet ones, and records each change; `ticks`
// counts the frames ticked.
std::vector<Shown> playPulse(long frames, bool skipQuiet, long& ticks) {
  Context context;
  Director& d = context.director();
  d.setView(std::make_unique<View>("test", Size{640, 1136}));
  auto scene = Scene::create();
  Scene* root = scene.get();
  d.runWithScene(std::move(scene));
  d.applyPendingChanges();
  int calls = 0;
  Node* pulse = root->addChild(Node::create());
  pulse->runAction(
      RepeatForever(Seq(DelayTime(3), ScaleTo(0.1f, 0.75f), ScaleTo(0.2f, 1.1f), ScaleTo(0.05f, 1), DelayTime(4.5f))));
  Node* other = root->addChild(Node::create());
  other->runAction(Seq(DelayTime(5.3f), CallFunc([&] { ++calls; }), DelayTime(0.5f), CallFunc([&] { ++calls; })));
  other->scheduleOnce([&](float) { ++calls; }, 11.1f, "once");
  const float dt = static_cast<float>(d.getAnimationInterval());
  std::vector<Shown> shown;
  Shown last{0, pulse->getScale(), calls};
  for (long frame = 0; frame < frames;) {
    if (skipQuiet) {
      const long skipped = d.skipQuietFrames(frames - frame, dt);
      frame += skipped;
      if (frame >= frames) break;
      EXPECT_EQ(d.quietFrames(1), 0) << "a skip stops before the change";
    }
    d.tick(dt);
    ++frame;
    ++ticks;
    const Shown now{d.getTotalTime(), pulse->getScale(), calls};
    if (now.scale != last.scale || now.calls != last.calls) shown.push_back(now);
    last = now;
  }
  shown.push_back({d.getTotalTime(), pulse->getScale(), calls});
  return shown;
}

}  // namespace

// Frames skipped as quiet leave the game exactly where ticking every one of them does: every
// change comes in the same frame, at the same game time, to the same value.
TEST(QuietFrames, SkippingThemChangesNothingThatTicksWouldNot) {
  long ticks = 0, fewerTicks = 0;
  const std::vector<Shown> ticked = playPulse(1500, false, ticks);
  const std::vector<Shown> skipped = playPulse(1500, true, fewerTicks);
  ASSERT_GT(ticked.size(), 20u);
  EXPECT_EQ(ticks, 1500);
  EXPECT_LT(fewerTicks, 200) << "the rests and waits were skipped";
  EXPECT_EQ(ticked.back().calls, 3);
  EXPECT_EQ(skipped, ticked);
}
