/*
 * Turns leaderboard requests into static calls on the Java side's CoreWrapper class. Each method
 * asks for the Java side first and makes no call without one, in which case isSingedIn() gives
 * false.
 */
#include "services/leader_board.h"

#include <string>

#include "services/java_call_bridge.h"
#include "services/java_side.h"

namespace {
std::string coreWrapperClass(const JavaSide& side) { return side.javaPackage + "/CoreWrapper"; }
}  // namespace

bool LeaderBoard::isSingedIn() {
  const JavaSide* side = javaSide();
  return side && JavaCallBridge::jniCommonBoolCall("isSignedIn", coreWrapperClass(*side).c_str());
}

void LeaderBoard::authenticate() {
  if (const JavaSide* side = javaSide())
    JavaCallBridge::jniCommonVoidCall("gameServicesSignIn", coreWrapperClass(*side).c_str());
}

void LeaderBoard::sendScore(int score) {
  // When submitsScores is false the score stops here, before the bridge, so not even an attempt is
  // recorded.
  if (const JavaSide* side = javaSide(); side && side->submitsScores)
    JavaCallBridge::jniCommonVoidCall("submitScore", coreWrapperClass(*side).c_str(), side->leaderboardId.c_str(),
                                      score);
}

void LeaderBoard::showLeaderBoard() {
  if (const JavaSide* side = javaSide())
    JavaCallBridge::jniCommonVoidCall("showLeaderboard", coreWrapperClass(*side).c_str(), side->leaderboardId.c_str());
}
