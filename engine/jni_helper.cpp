/*
 * Connects native code to a Java VM: it supplies a JNIEnv for the calling thread, finds classes
 * and static methods, converts strings and turns Java exceptions into log lines. A method lookup
 * first gets the thread's env, attaching the thread if need be, then asks the captured class
 * loader for the class and finally the class for the method id. The VM pointer and the loader are
 * shared by all threads, the first as an atomic and the second under a mutex. The VM has to be set
 * before anything else works, and the loader is best captured before other threads look up app
 * classes.
 */
#include "engine/jni_helper.h"

#include <atomic>
#include <cassert>
#include <limits>
#include <mutex>

#include "engine/detail/utf8.h"
#include "engine/log.h"

namespace engine {

namespace {

constexpr const char* kLogTag = "JniHelper";
constexpr jint kJniVersion = JNI_VERSION_1_6;  // the newest version Android guarantees
constexpr char32_t kReplacement = 0xFFFD;

std::atomic<JavaVM*> gVm{nullptr};
std::atomic<bool> gToldNoVm{false};

// The app's class loader as a global reference, with ClassLoader.loadClass. Guarded by gLoaderMutex;
// readers take a local reference of their own under the lock so that reset() cannot pull the
// object away in the middle of a lookup.
std::mutex gLoaderMutex;
jobject gLoader = nullptr;
jmethodID gLoadClass = nullptr;

// Detaches, at thread exit, a thread that getEnv() attached. Threads the VM or the platform
// attached themselves (the creator of an embedded VM, Android's UI thread) are left alone.
struct ThreadAttachment {
  // Stays null unless getEnv() attached this thread, and that is what keeps foreign attachments
  // alone. The comparison with gVm skips the detach once that VM is no longer the registered one.
  JavaVM* vm = nullptr;
  ~ThreadAttachment() {
    if (vm != nullptr && gVm.load() == vm) vm->DetachCurrentThread();
  }
};
thread_local ThreadAttachment tAttachment;

// The text of a throwable (its toString()), tolerating a toString() that throws in turn.
std::string throwableText(JNIEnv* env, jthrowable thrown) {
  // Expects no pending exception, since JNI forbids most calls while one is pending;
  // takePendingException clears it first. This default stays in place if any step below fails.
  std::string text = "(exception without description)";
  jclass cls = env->GetObjectClass(thrown);
  jmethodID toString = cls ? env->GetMethodID(cls, "toString", "()Ljava/lang/String;") : nullptr;
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
  } else if (toString != nullptr) {
    auto described = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
    if (env->ExceptionCheck()) {
      env->ExceptionClear();
    } else if (described != nullptr) {
      text = JniHelper::toStdString(env, described);
    }
    if (described != nullptr) env->DeleteLocalRef(described);
  }
  if (cls != nullptr) env->DeleteLocalRef(cls);
  return text;
}

// Clears the pending exception, if any, and gives its text (empty when none was pending).
std::string takePendingException(JNIEnv* env) {
  jthrowable thrown = env->ExceptionOccurred();
  if (thrown == nullptr) return {};
  env->ExceptionClear();
  std::string text = throwableText(env, thrown);
  env->DeleteLocalRef(thrown);
  return text;
}

// Leaves no exception pending, so a failing path can return to its caller, or go on making JNI
// calls, right after it.
void logFailure(JNIEnv* env, const std::string& what) {
  std::string cause = takePendingException(env);
  if (cause.empty()) {
    log(kLogTag, what);
  } else {
    log(kLogTag, what + " (" + cause + ")");
  }
}

// Makes loader (a local reference) the loader of every later lookup.
bool installLoader(JNIEnv* env, jobject loader) {
  jclass loaderClass = env->FindClass("java/lang/ClassLoader");
  if (loaderClass == nullptr) {
    logFailure(env, "java/lang/ClassLoader not found");
    return false;
  }
  jmethodID loadClass = env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
  env->DeleteLocalRef(loaderClass);
  // The method id outlives the class reference deleted above, because java.lang.ClassLoader is a
  // boot class and is not unloaded.
  if (loadClass == nullptr || env->ExceptionCheck()) {
    logFailure(env, "ClassLoader.loadClass not found");
    return false;
  }
  // A local reference would end with the current native call and be of no use to other threads, so
  // a global one is stored. The caller still owns and deletes its local one.
  jobject global = env->NewGlobalRef(loader);
  if (global == nullptr) {
    logFailure(env, "no global reference for the class loader");
    return false;
  }
  jobject previous = nullptr;
  {
    // Loader and method id change together under the lock, so no reader sees one without the
    // other. The old global reference is deleted after the swap; a reader in mid-lookup holds its
    // own local reference to that loader.
    std::lock_guard<std::mutex> lock(gLoaderMutex);
    previous = gLoader;
    gLoader = global;
    gLoadClass = loadClass;
  }
  if (previous != nullptr) env->DeleteGlobalRef(previous);
  return true;
}

// Returns a local reference the caller must delete, or null with the failure logged and no
// exception pending. The captured loader matters on threads attached from native code: there
// FindClass has no Java caller to take a loader from and on Android misses the app's classes.
jclass findClassIn(JNIEnv* env, const char* classPath) {
  jobject loader = nullptr;
  jmethodID loadClass = nullptr;
  {
    std::lock_guard<std::mutex> lock(gLoaderMutex);
    if (gLoader != nullptr) {
      loader = env->NewLocalRef(gLoader);
      loadClass = gLoadClass;
    }
  }
  if (loader == nullptr) {
    jclass cls = env->FindClass(classPath);
    if (cls == nullptr || env->ExceptionCheck()) {
      logFailure(env, std::string("class not found: ") + classPath);
      if (cls != nullptr) env->DeleteLocalRef(cls);
      return nullptr;
    }
    return cls;
  }

  // ClassLoader.loadClass takes the binary name, with dots.
  std::string binaryName(classPath);
  // For example, java/util/List becomes java.util.List; the FindClass branch above keeps the
  // slashes.
  for (char& c : binaryName) {
    if (c == '/') c = '.';
  }
  jstring name = JniHelper::newString(env, binaryName);
  jobject cls = nullptr;
  if (name != nullptr) {
    cls = env->CallObjectMethod(loader, loadClass, name);
    // After an exception the call's result means nothing, so it is dropped. The exception itself
    // stays pending for logFailure below, which adds its text to the message; DeleteLocalRef is
    // allowed meanwhile.
    if (env->ExceptionCheck()) {
      if (cls != nullptr) env->DeleteLocalRef(cls);
      cls = nullptr;
    }
    env->DeleteLocalRef(name);
  }
  env->DeleteLocalRef(loader);
  if (cls == nullptr) logFailure(env, std::string("class not found: ") + classPath);
  return static_cast<jclass>(cls);
}

// Encodes one code point in one to four bytes: U+20AC takes the three-byte branch and gives E2 82
// AC. It does not check for surrogates, so utf16ToUtf8 replaces lone ones before calling it.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Above U+FFFF a code point becomes a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper
// bits 0x3D give D83D and whose lower ten bits 0x200 give DE00.
void appendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

}  // namespace

std::u16string utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  // Enough for valid text, as no code point needs more UTF-16 units than UTF-8 bytes: four bytes
  // become two units.
  out.reserve(utf8.size());
  for (const char32_t cp : decodeUtf8(utf8)) appendUtf16(out, cp);
  return out;
}

std::string utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  // Only a lower bound, exact for ASCII; other text makes the string grow.
  out.reserve(utf16.size());
  const size_t n = utf16.size();
  for (size_t i = 0; i < n; ++i) {
    const char16_t unit = utf16[i];
    // A high half counts only with a low half right after it, and the bound is tested before that
    // unit is read. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. A half without its partner
    // falls to the next branch and becomes U+FFFD.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < n && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
      const char32_t cp = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      appendUtf8(out, cp);
      // The low half has been used up, so the loop must not meet it again as a lone one.
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      appendUtf8(out, kReplacement);
    } else {
      appendUtf8(out, unit);
    }
  }
  return out;
}

void JniHelper::setJavaVM(JavaVM* vm) {
  gVm.store(vm);
  // A new VM lets the "no Java VM" message be logged once more should the VM go away later.
  if (vm != nullptr) gToldNoVm.store(false);
}

JavaVM* JniHelper::getJavaVM() { return gVm.load(); }

// The env belongs to the calling thread and must not be handed to another. Null means no VM or a
// failed attach.
JNIEnv* JniHelper::getEnv() {
  JavaVM* vm = gVm.load();
  if (vm == nullptr) return nullptr;
  JNIEnv* env = nullptr;
  jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), kJniVersion);
  if (rc == JNI_OK) return env;
  // Only a detached thread can be helped by attaching; other codes, such as an unsupported
  // version, are final.
  if (rc != JNI_EDETACHED) {
    logf(kLogTag, "GetEnv failed (%d)", static_cast<int>(rc));
    return nullptr;
  }
  JavaVMAttachArgs args{kJniVersion, const_cast<char*>("ninefold-native"), nullptr};
#ifdef __ANDROID__
  // Android's jni.h declares this parameter as JNIEnv**, the JDK's as void**.
  rc = vm->AttachCurrentThread(&env, &args);
#else
  rc = vm->AttachCurrentThread(reinterpret_cast<void**>(&env), &args);
#endif
  if (rc != JNI_OK || env == nullptr) {
    logf(kLogTag, "AttachCurrentThread failed (%d)", static_cast<int>(rc));
    return nullptr;
  }
  // Arms the detach at thread exit; set only here, after an attach of our own.
  tAttachment.vm = vm;
  return env;
}

// Call it where FindClass already sees the app's classes, such as in JNI_OnLoad or on a thread
// that came from Java. The named class serves only to reach its loader, which later lookups on any
// thread then use.
bool JniHelper::setClassLoaderFrom(const char* classPath) {
  assert(classPath != nullptr);
  JNIEnv* env = getEnv();
  // With NDEBUG the assert above vanishes, and this test alone turns a null path into false.
  if (env == nullptr || classPath == nullptr) return false;
  jclass cls = env->FindClass(classPath);
  if (cls == nullptr || env->ExceptionCheck()) {
    logFailure(env, std::string("class loader not captured, class not found: ") + classPath);
    if (cls != nullptr) env->DeleteLocalRef(cls);
    return false;
  }
  // The class of a class object is java.lang.Class, where getClassLoader is declared.
  jclass classClass = env->GetObjectClass(cls);
  jmethodID getClassLoader = env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
  jobject loader = nullptr;
  if (getClassLoader != nullptr && !env->ExceptionCheck()) {
    loader = env->CallObjectMethod(cls, getClassLoader);
    if (env->ExceptionCheck() && loader != nullptr) {
      env->DeleteLocalRef(loader);
      loader = nullptr;
    }
  }
  env->DeleteLocalRef(classClass);
  env->DeleteLocalRef(cls);
  if (loader == nullptr) {
    // A class of the boot class path has no loader object of its own.
    logFailure(env, std::string("class loader not captured, no loader for ") + classPath);
    return false;
  }
  const bool installed = installLoader(env, loader);
  env->DeleteLocalRef(loader);
  return installed;
}

// Does the same without needing an app class: it installs the loader that ClassLoader itself names
// as the system one.
bool JniHelper::setSystemClassLoader() {
  JNIEnv* env = getEnv();
  if (env == nullptr) return false;
  jclass loaderClass = env->FindClass("java/lang/ClassLoader");
  if (loaderClass == nullptr) {
    logFailure(env, "java/lang/ClassLoader not found");
    return false;
  }
  jmethodID getSystem = env->GetStaticMethodID(loaderClass, "getSystemClassLoader", "()Ljava/lang/ClassLoader;");
  jobject loader = nullptr;
  if (getSystem != nullptr && !env->ExceptionCheck()) {
    loader = env->CallStaticObjectMethod(loaderClass, getSystem);
    if (env->ExceptionCheck() && loader != nullptr) {
      env->DeleteLocalRef(loader);
      loader = nullptr;
    }
  }
  env->DeleteLocalRef(loaderClass);
  if (loader == nullptr) {
    logFailure(env, "the system class loader is not available");
    return false;
  }
  const bool installed = installLoader(env, loader);
  env->DeleteLocalRef(loader);
  return installed;
}

jclass JniHelper::findClass(const char* classPath) {
  assert(classPath != nullptr);
  JNIEnv* env = getEnv();
  if (env == nullptr || classPath == nullptr) return nullptr;
  return findClassIn(env, classPath);
}

// On success info holds a local class reference, which is not deleted here, and an env good only
// on this thread. On any failure info stays as the reset below leaves it.
bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* classPath, const char* method,
                                    const char* signature) {
  info = JniMethodInfo{};
  assert(classPath != nullptr && method != nullptr && signature != nullptr);
  if (classPath == nullptr || method == nullptr || signature == nullptr) return false;
  JNIEnv* env = getEnv();
  if (env == nullptr) {
    // Said once: without a VM (the desktop without --jvm) every call ends here.
    if (!gToldNoVm.exchange(true)) log(kLogTag, "no Java VM: calls to the Java side are skipped");
    return false;
  }
  jclass cls = findClassIn(env, classPath);
  if (cls == nullptr) return false;
  jmethodID id = env->GetStaticMethodID(cls, method, signature);
  if (id == nullptr || env->ExceptionCheck()) {
    logFailure(env, std::string("static method not found: ") + classPath + "." + method + " " + signature);
    env->DeleteLocalRef(cls);
    return false;
  }
  info = JniMethodInfo{env, cls, id};
  return true;
}

// Meant for right after a call into Java, where a pending exception would bar most further JNI
// calls. True means the call threw and its result should not be used.
bool JniHelper::checkAndClearException(JNIEnv* env, std::string_view what) {
  if (env == nullptr || !env->ExceptionCheck()) return false;
  std::string cause = takePendingException(env);
  log(kLogTag, std::string(what) + " threw " + cause);
  return true;
}

// Goes through UTF-16 because NewStringUTF expects modified UTF-8, which encodes code points above
// U+FFFF and the zero character differently. The result is a local reference, or null with the
// exception already logged and cleared.
jstring JniHelper::newString(JNIEnv* env, std::string_view utf8) {
  if (env == nullptr) return nullptr;
  const std::u16string units = utf8ToUtf16(utf8);
  // jsize is a signed 32-bit count, so a longer text would turn into a wrong length in the cast
  // below.
  if (units.size() > static_cast<size_t>(std::numeric_limits<jsize>::max())) {
    log(kLogTag, "string too long for Java");
    return nullptr;
  }
  jstring text = env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
  if (env->ExceptionCheck()) {
    logFailure(env, "NewString failed");
    if (text != nullptr) env->DeleteLocalRef(text);
    return nullptr;
  }
  return text;
}

std::string JniHelper::toStdString(JNIEnv* env, jstring text) {
  if (env == nullptr || text == nullptr) return {};
  const jsize length = env->GetStringLength(text);
  std::u16string units(static_cast<size_t>(length), u'\0');
  // Copies the units into our own buffer, so nothing has to be released afterwards as with
  // GetStringChars.
  if (length > 0) env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(units.data()));
  if (env->ExceptionCheck()) {
    logFailure(env, "GetStringRegion failed");
    return {};
  }
  return utf16ToUtf8(units);
}

// Returns to the state before setJavaVM; until a loader is installed again, lookups fall back to
// FindClass.
void JniHelper::reset() {
  JavaVM* vm = gVm.load();
  jobject loader = nullptr;
  {
    std::lock_guard<std::mutex> lock(gLoaderMutex);
    loader = gLoader;
    gLoader = nullptr;
    gLoadClass = nullptr;
  }
  if (loader != nullptr && vm != nullptr) {
    JNIEnv* env = nullptr;
    // Asks the VM directly because getEnv() would attach a detached thread just for this; the
    // reference is deleted only if the thread already has an env.
    if (vm->GetEnv(reinterpret_cast<void**>(&env), kJniVersion) == JNI_OK) {
      env->DeleteGlobalRef(loader);
    }
  }
  // Cleared after the loader's reference has been dealt with, which still needed the VM.
  gVm.store(nullptr);
  gToldNoVm.store(false);
}

}  // namespace engine
