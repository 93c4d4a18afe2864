#pragma once
// The native side's door to the Java VM: it holds the JavaVM, gives each thread its JNIEnv, finds
// the app's classes through the app's class loader and looks up static methods. Every failure is
// reported as a null/false result with any pending Java exception cleared, so no Java exception
// ever stays pending after a call into this helper returns.
#include <jni.h>

#include <string>
#include <string_view>

namespace engine {

// One looked-up static method. It lives for one call: classID is a local reference the caller
// deletes (after the call) with env->DeleteLocalRef.
struct JniMethodInfo {
  JNIEnv* env = nullptr;
  jclass classID = nullptr;
  jmethodID methodID = nullptr;
};

class JniHelper {
 public:
  // The VM the process runs in (Android: from JNI_OnLoad; desktop: the embedded VM).
  static void setJavaVM(JavaVM* vm);
  static JavaVM* getJavaVM();

  // The calling thread's environment, attaching the thread to the VM when it is not attached yet
  // (it is detached again when the thread ends). Null when there is no VM or attaching failed.
  static JNIEnv* getEnv();

  // Captures the class loader that loaded classPath (slash form), so that later lookups from any
  // thread see the app's classes. Call it where FindClass sees them (Android: in JNI_OnLoad).
  static bool setClassLoaderFrom(const char* classPath);
  // Desktop: app classes come from the class path, i.e. ClassLoader.getSystemClassLoader().
  static bool setSystemClassLoader();

  // A local reference to the class (slash form), or null with the failure logged and cleared.
  static jclass findClass(const char* classPath);

  // Fills info for a static method of classPath; false (and info left empty) when there is no VM,
  // the class or the method is missing or the signature does not match.
  static bool getStaticMethodInfo(JniMethodInfo& info, const char* classPath, const char* method,
                                  const char* signature);

  // After a call into Java: true when the call threw. The exception is logged in one line
  // (what names the call) and cleared.
  static bool checkAndClearException(JNIEnv* env, std::string_view what);

  // UTF-8 text to a new Java string (local reference) and back. Invalid UTF-8 sequences and lone
  // surrogates become U+FFFD; a null jstring reads as the empty string. newString gives null (with
  // nothing pending) when the VM is out of memory.
  static jstring newString(JNIEnv* env, std::string_view utf8);
  static std::string toStdString(JNIEnv* env, jstring text);

  // Forgets the VM and the class loader (the VM itself is not destroyed). For tests and shutdown.
  static void reset();
};

// The two text conversions on their own, without a VM.
std::u16string utf8ToUtf16(std::string_view utf8);
std::string utf16ToUtf8(std::u16string_view utf16);

}  // namespace engine
