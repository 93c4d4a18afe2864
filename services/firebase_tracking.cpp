/*
 * Passes an event name to the static Java method logEvent; with no Java side it returns before
 * anything is recorded.
 */
#include "services/firebase_tracking.h"

#include "services/java_call_bridge.h"
#include "services/java_side.h"

void FirebaseTracking::LogEvent(std::string eventName) {
  const JavaSide* side = javaSide();
  if (!side) return;
  const std::string classPath = side->javaPackage + "/AnalyticsManager";
  JavaCallBridge::jniCommonVoidCall("logEvent", classPath.c_str(), eventName.c_str());
}
