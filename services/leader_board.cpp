/*
 * Forwards each leaderboard action to one static method of the Java CoreWrapper class through the
 * bridge, adding the configured leaderboard id where a particular board is meant.
 */
#include "services/leader_board.h"

#include <string>

#include "engine/app_config.h"
#include "services/java_call_bridge.h"

namespace {
// Built afresh and returned by value, so the c_str() taken from it below lasts only until the end
// of that call expression.
std::string coreWrapperClass() { return engine::appConfig().javaPackage + "/CoreWrapper"; }
}  // namespace

bool LeaderBoard::isSingedIn() { return JavaCallBridge::jniCommonBoolCall("isSignedIn", coreWrapperClass().c_str()); }

void LeaderBoard::authenticate() {
  JavaCallBridge::jniCommonVoidCall("gameServicesSignIn", coreWrapperClass().c_str());
}

void LeaderBoard::sendScore(int score) {
  JavaCallBridge::jniCommonVoidCall("submitScore", coreWrapperClass().c_str(),
                                    engine::appConfig().leaderboardId.c_str(), score);
}

void LeaderBoard::showLeaderBoard() {
  JavaCallBridge::jniCommonVoidCall("showLeaderboard", coreWrapperClass().c_str(),
                                    engine::appConfig().leaderboardId.c_str());
}
