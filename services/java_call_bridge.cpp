/*
 * Runs each Java call through a short-lived StaticCall. Its constructor looks the method up and
 * records the attempt; the calling function then checks found(), makes the string argument if
 * there is one, calls, and clears any exception before its next JNI step. A failure at any of
 * these stages ends in the neutral result. The log in the current engine context and the single
 * unreachable handler are the state that outlasts a call.
 */
#include "services/java_call_bridge.h"

#include <jni.h>

#include <cassert>
#include <string>
#include <utility>
#include <vector>

#include "engine/context.h"
#include "engine/jni_helper.h"
#include "engine/outside_requests.h"

namespace {

// A JNI signature lists the arguments in parentheses, then the result: "(Ljava/lang/String;I)V"
// takes a String and an int and returns nothing.
constexpr const char* kSigVoidString = "(Ljava/lang/String;)V";
constexpr const char* kSigVoid = "()V";
constexpr const char* kSigVoidStringInt = "(Ljava/lang/String;I)V";
constexpr const char* kSigBool = "()Z";
constexpr const char* kSigString = "()Ljava/lang/String;";

JavaCallBridge::UnreachableHandler& unreachableHandler() {
  static JavaCallBridge::UnreachableHandler handler;
  return handler;
}

// Callers never pass null; should one slip through, it is sent as the empty string.
const char* orEmpty(const char* text) {
  assert(text != nullptr && "Java call argument must not be null");
  return text != nullptr ? text : "";
}

// One attempted call of a static method: the lookup on construction, the record of the attempt
// and, on destruction, the release of the class reference, which is thereby released last.
class StaticCall {
 public:
  // Both names are kept as bare pointers, so the caller's strings must outlive this object; a
  // c_str() of a temporary lasts until the calling expression ends, which is enough.
  StaticCall(const char* method, const char* classPath, const char* signature, std::vector<std::string> args)
      : method_(orEmpty(method)), classPath_(orEmpty(classPath)) {
    found_ = engine::JniHelper::getStaticMethodInfo(info_, classPath_, method_, signature);
    engine::JavaCallRecord record{classPath_, method_, signature, std::move(args), found_};
    if (engine::Context* context = engine::Context::current()) {
      auto& calls = context->requests().javaCalls;
      calls.push_back(record);
      // The entry just added has the number total() - 1, so the third call recorded gets 2.
      // Without a context the number keeps its initial value.
      recordNumber_ = calls.total() - 1;
    }
    // The handler gets the local record, not the log's copy, so it stays valid even if the handler
    // makes calls that add to the log.
    if (!found_ && unreachableHandler()) unreachableHandler()(record);
  }
  ~StaticCall() {
    // The class reference is null when the lookup did not get one, and env is then left untouched.
    if (info_.classID != nullptr) info_.env->DeleteLocalRef(info_.classID);
  }
  StaticCall(const StaticCall&) = delete;
  StaticCall& operator=(const StaticCall&) = delete;

  bool found() const { return found_; }
  JNIEnv* env() const { return info_.env; }
  jclass cls() const { return info_.classID; }
  jmethodID id() const { return info_.methodID; }

  // An argument string; null when it cannot be made, in which case the call is not made and the
  // record says so.
  jstring newString(const char* text) {
    jstring result = engine::JniHelper::newString(info_.env, orEmpty(text));
    if (result == nullptr) markNotMade();
    return result;
  }

  // Right after the Java call: clears anything it threw; true when it threw.
  bool threw() { return engine::JniHelper::checkAndClearException(info_.env, std::string(classPath_) + "." + method_); }

 private:
  // The constructor already logged the call as found, so the logged entry is corrected as well as
  // the member. If the entry can't be reached, only the member changes.
  void markNotMade() {
    found_ = false;
    engine::Context* context = engine::Context::current();
    engine::JavaCallRecord* record =
        context != nullptr ? context->requests().javaCalls.entryNumber(recordNumber_) : nullptr;
    if (record != nullptr) record->found = false;
  }

  const char* method_;
  const char* classPath_;
  engine::JniMethodInfo info_;
  bool found_ = false;
  size_t recordNumber_ = static_cast<size_t>(-1);  // among every call recorded
};

}  // namespace

void JavaCallBridge::setUnreachableHandler(UnreachableHandler handler) { unreachableHandler() = std::move(handler); }

void JavaCallBridge::jniCommonVoidCall(const char* method, const char* classPath, const char* arg) {
  StaticCall call(method, classPath, kSigVoidString, {orEmpty(arg)});
  if (!call.found()) return;
  jstring text = call.newString(arg);
  if (text == nullptr) return;
  call.env()->CallStaticVoidMethod(call.cls(), call.id(), text);
  // The answer is not needed here, but the clearing is: most JNI functions must not be called
  // while an exception is pending.
  call.threw();
  // Local references otherwise last until control returns to Java, so a long native loop would
  // pile them up.
  call.env()->DeleteLocalRef(text);
}

void JavaCallBridge::jniCommonVoidCall(const char* method, const char* classPath) {
  StaticCall call(method, classPath, kSigVoid, {});
  if (!call.found()) return;
  call.env()->CallStaticVoidMethod(call.cls(), call.id());
  call.threw();
}

void JavaCallBridge::jniCommonVoidCall(const char* method, const char* classPath, const char* arg, int number) {
  // The record holds arguments as text, so the number 120 is logged as "120" while Java receives
  // an int.
  StaticCall call(method, classPath, kSigVoidStringInt, {orEmpty(arg), std::to_string(number)});
  if (!call.found()) return;
  jstring text = call.newString(arg);
  if (text == nullptr) return;
  call.env()->CallStaticVoidMethod(call.cls(), call.id(), text, static_cast<jint>(number));
  call.threw();
  call.env()->DeleteLocalRef(text);
}

bool JavaCallBridge::jniCommonBoolCall(const char* method, const char* classPath) {
  StaticCall call(method, classPath, kSigBool, {});
  if (!call.found()) return false;
  const jboolean result = call.env()->CallStaticBooleanMethod(call.cls(), call.id());
  // After a throw the returned value means nothing, so this test comes before it is read.
  if (call.threw()) return false;
  return result != JNI_FALSE;
}

std::string JavaCallBridge::jniCommonStringCall(const char* method, const char* classPath) {
  StaticCall call(method, classPath, kSigString, {});
  if (!call.found()) return {};
  jobject result = call.env()->CallStaticObjectMethod(call.cls(), call.id());
  std::string text;
  // The exception is cleared before the conversion, which needs JNI itself; after a throw the text
  // stays empty.
  if (!call.threw()) text = engine::JniHelper::toStdString(call.env(), static_cast<jstring>(result));
  if (result != nullptr) call.env()->DeleteLocalRef(result);
  return text;
}
