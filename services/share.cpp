/*
 * Opens the store page with one argument-free bridge call on the AppActivity class of the
 * configured Java package.
 */
#include "services/share.h"

#include <string>

#include "engine/app_config.h"
#include "services/java_call_bridge.h"

void Share::openAppInStore() {
  const std::string classPath = engine::appConfig().javaPackage + "/AppActivity";
  JavaCallBridge::jniCommonVoidCall("openStore", classPath.c_str());
}
