// The services with no Java VM in the process (the desktop without --jvm): every call takes its
// neutral result at once and is still recorded, marked as not found.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app_config.h"
#include "app/session.h"
#include "engine/context.h"
#include "engine/jni_helper.h"
#include "engine/log.h"
#include "services/firebase_tracking.h"
#include "services/java_call_bridge.h"
#include "services/leader_board.h"
#include "services/share.h"

namespace {

// Drives the services and JavaCallBridge, then reads back what they leave in the engine context's
// javaCalls list. The fixture's tests hold both a Session and an engine::Context. The two suites
// after it start without a context, or with a context but no session, and show that calls then
// still return but leave no record. Each recorded call adds one entry, so the checks go by index
// in call order, and a fresh context per test starts the count at zero.
class ServicesWithoutVm : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so no expectation below is judged
    // with a VM present.
    ASSERT_EQ(engine::JniHelper::getJavaVM(), nullptr);
    session_ = std::make_unique<Session>();
    context_ = std::make_unique<engine::Context>();  // no assets root: the default app settings
  }
  void TearDown() override {
    // If SetUp stopped at its assertion, both pointers are still null and these resets do nothing.
    context_.reset();
    session_.reset();
  }
  // Returns a reference to the live list, so each use sees the calls made so far; context_ must be
  // set.
  const engine::BoundedRecord<engine::JavaCallRecord>& calls() { return context_->requests().javaCalls; }

  std::unique_ptr<Session> session_;
  std::unique_ptr<engine::Context> context_;
};

TEST_F(ServicesWithoutVm, EveryServiceCallIsRecordedAsNotFound) {
  EXPECT_FALSE(LeaderBoard::isSingedIn());
  LeaderBoard::authenticate();
  LeaderBoard::sendScore(11);
  LeaderBoard::showLeaderBoard();
  FirebaseTracking::LogEvent("finish_3rd_game");
  Share::openAppInStore();

  struct Expected {
    const char* className;
    const char* method;
    const char* signature;
    std::vector<std::string> args;
  };
  // Rows stand in the order of the calls above. Arguments are compared as text: sendScore(11)
  // gives "11", after a board name that the caller never passed.
  const std::vector<Expected> expected = {
      {"org/ninefold/game/CoreWrapper", "isSignedIn", "()Z", {}},
      {"org/ninefold/game/CoreWrapper", "gameServicesSignIn", "()V", {}},
      {"org/ninefold/game/CoreWrapper", "submitScore", "(Ljava/lang/String;I)V", {"ninefold_best_score", "11"}},
      {"org/ninefold/game/CoreWrapper", "showLeaderboard", "(Ljava/lang/String;)V", {"ninefold_best_score"}},
      {"org/ninefold/game/AnalyticsManager", "logEvent", "(Ljava/lang/String;)V", {"finish_3rd_game"}},
      {"org/ninefold/game/AppActivity", "openStore", "()V", {}},
  };
  // Fatal on purpose: the loop indexes calls() by the expected count, and a shorter list would be
  // read past its end.
  ASSERT_EQ(calls().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].method);
    EXPECT_EQ(calls()[i].className, expected[i].className);
    EXPECT_EQ(calls()[i].method, expected[i].method);
    EXPECT_EQ(calls()[i].signature, expected[i].signature);
    EXPECT_EQ(calls()[i].args, expected[i].args);
    EXPECT_FALSE(calls()[i].found);
  }
}

TEST_F(ServicesWithoutVm, BridgeMembersGiveTheirNeutralResults) {
  EXPECT_FALSE(JavaCallBridge::jniCommonBoolCall("isSignedIn", "org/ninefold/game/CoreWrapper"));
  EXPECT_EQ(JavaCallBridge::jniCommonStringCall("text", "org/ninefold/game/CoreWrapper"), "");
  // The integer must arrive as text with its sign kept, so -5 is checked as "-5" below.
  JavaCallBridge::jniCommonVoidCall("m", "a/B", "text", -5);
  ASSERT_EQ(calls().size(), 3u);
  EXPECT_EQ(calls()[1].signature, "()Ljava/lang/String;");
  EXPECT_EQ(calls()[2].args, (std::vector<std::string>{"text", "-5"}));
}

// A host without a Java side (the browser) hears of each unreachable call after it is recorded;
// the caller still gets the neutral result, and removing the handler stops the telling.
TEST_F(ServicesWithoutVm, UnreachableCallsReachTheHostHandlerAfterTheirRecord) {
  std::vector<std::string> heard;
  // The lambda refers to the local `heard` and to this fixture, so it has to be removed before the
  // test ends.
  JavaCallBridge::setUnreachableHandler([&](const engine::JavaCallRecord& call) {
    // The list's size at the moment of the call proves the order: the first event gives 1, where a
    // handler run before recording would give 0. A call without arguments leaves the middle part
    // empty, as in "openStore::2".
    heard.push_back(call.method + ":" + (call.args.empty() ? "" : call.args[0]) + ":" + std::to_string(calls().size()));
  });
  FirebaseTracking::LogEvent("start_game");
  Share::openAppInStore();
  EXPECT_FALSE(JavaCallBridge::jniCommonBoolCall("isSignedIn", "org/ninefold/game/CoreWrapper"));
  JavaCallBridge::setUnreachableHandler(nullptr);
  Share::openAppInStore();
  EXPECT_EQ(heard, (std::vector<std::string>{"logEvent:start_game:1", "openStore::2", "isSignedIn::3"}));
  // The fourth call came after the handler was removed: it is recorded, though `heard` stays at
  // three.
  EXPECT_EQ(calls().size(), 4u);
}

// Asks JniHelper directly, with neither a service nor the bridge in between.
TEST_F(ServicesWithoutVm, LookupFailsAtOnce) {
  engine::JniMethodInfo info;
  info.methodID = reinterpret_cast<jmethodID>(1);  // must be cleared by the failed lookup
  EXPECT_FALSE(engine::JniHelper::getStaticMethodInfo(info, "org/ninefold/game/AppActivity", "openStore", "()V"));
  EXPECT_EQ(info.env, nullptr);
  EXPECT_EQ(info.classID, nullptr);
  EXPECT_EQ(info.methodID, nullptr);
  EXPECT_EQ(engine::JniHelper::getEnv(), nullptr);
  EXPECT_EQ(engine::JniHelper::findClass("org/ninefold/game/AppActivity"), nullptr);
  EXPECT_FALSE(engine::JniHelper::setSystemClassLoader());
}

TEST(ServicesWithoutContext, CallsAreSafeAndUnrecorded) {
  // Guards the premise: a context left current by an earlier test would make this one meaningless.
  ASSERT_EQ(engine::Context::current(), nullptr);
  EXPECT_FALSE(LeaderBoard::isSingedIn());
  LeaderBoard::sendScore(3);
  FirebaseTracking::LogEvent("finish_3rd_game");
  Share::openAppInStore();
  EXPECT_EQ(appConfig().javaPackage, "org/ninefold/game");
}

// Without a game session no Java side is named: an engine context alone calls nothing, rather
// than calling classes outside any package.
TEST(ServicesWithoutSession, CallsReachNothingAndAreUnrecorded) {
  ASSERT_EQ(Session::current(), nullptr);
  engine::Context context;
  EXPECT_FALSE(LeaderBoard::isSingedIn());
  LeaderBoard::authenticate();
  LeaderBoard::sendScore(3);
  LeaderBoard::showLeaderBoard();
  FirebaseTracking::LogEvent("finish_3rd_game");
  Share::openAppInStore();
  EXPECT_EQ(context.requests().javaCalls.size(), 0u);
  {
    // The same context starts recording once a session exists, so the missing session alone kept
    // the list empty.
    Session session;
    Share::openAppInStore();
    ASSERT_EQ(context.requests().javaCalls.size(), 1u);
    EXPECT_EQ(context.requests().javaCalls[0].className, "org/ninefold/game/AppActivity");
  }
  // The session ended with the block, so this call adds nothing and the count stays at 1.
  Share::openAppInStore();
  EXPECT_EQ(context.requests().javaCalls.size(), 1u);
}

}  // namespace
