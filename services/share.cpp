/*
 * Builds the class path from the Java side's package on each call, so nothing is cached here.
 */
#include "services/share.h"

#include <string>

#include "services/java_call_bridge.h"
#include "services/java_side.h"

void Share::openAppInStore() {
  const JavaSide* side = javaSide();
  if (!side) return;
  const std::string classPath = side->javaPackage + "/AppActivity";
  JavaCallBridge::jniCommonVoidCall("openStore", classPath.c_str());
}
