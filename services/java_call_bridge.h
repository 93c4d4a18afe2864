#pragma once
// Calls public static methods of the app's Java classes: one function per combination of result
// type and arguments, each with its JNI signature fixed inside so that a caller cannot pass a
// wrong one. A method that cannot be reached, or that throws, gives the neutral result (none,
// false, the empty string); nothing is cached between calls and no local reference outlives one.
// Every attempt is recorded in the engine context's recorder.
#include <functional>
#include <string>

#include "engine/outside_requests.h"

class JavaCallBridge {
 public:
  // Told of each call that reached no Java method (no VM, as in the browser, or a missing class
  // or method), after it is recorded. A host without a Java side gives such calls their effect
  // here; the caller still gets the neutral result. An empty function removes it.
  using UnreachableHandler = std::function<void(const engine::JavaCallRecord& call)>;
  static void setUnreachableHandler(UnreachableHandler handler);

  // "(Ljava/lang/String;)V"
  static void jniCommonVoidCall(const char* method, const char* classPath, const char* arg);
  // "()V"
  static void jniCommonVoidCall(const char* method, const char* classPath);
  // "(Ljava/lang/String;I)V"
  static void jniCommonVoidCall(const char* method, const char* classPath, const char* arg, int number);
  // "()Z"
  static bool jniCommonBoolCall(const char* method, const char* classPath);
  // "()Ljava/lang/String;" — a null Java string reads as the empty string.
  static std::string jniCommonStringCall(const char* method, const char* classPath);
};
