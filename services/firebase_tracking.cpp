/*
 * Passes an event name to the static logEvent method of AnalyticsManager in the app's configured
 * Java package.
 */
#include "services/firebase_tracking.h"

#include "engine/app_config.h"
#include "services/java_call_bridge.h"

void FirebaseTracking::LogEvent(std::string eventName) {
  const std::string classPath = engine::appConfig().javaPackage + "/AnalyticsManager";
  JavaCallBridge::jniCommonVoidCall("logEvent", classPath.c_str(), eventName.c_str());
}
