/*
 * Loads the JVM library at run time, creates one VM in this process and later destroys it. A start
 * runs in a fixed order: check the class path, pick and load a library, look up JNI_CreateJavaVM,
 * build the options, create the VM, then hand it to JniHelper and capture the class loader. Each
 * step that fails ends the start with false and an optional message. Start and stop share a mutex,
 * a flag for the single attempt and a pointer to the VM that stop has to destroy.
 */
#include "engine/jvm_launcher.h"

#include <dlfcn.h>
#include <jni.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "engine/jni_helper.h"
#include "engine/log.h"

namespace engine {

namespace {

constexpr const char* kDefaultJvm = "/usr/lib/jvm/default-java/lib/server/libjvm.so";
constexpr const char* kOpenJdk17Jvm = "/usr/lib/jvm/java-17-openjdk-amd64/lib/server/libjvm.so";

using CreateJavaVmFn = decltype(&JNI_CreateJavaVM);

// A process gets one attempt: HotSpot cannot create a second VM, not even after a failed first.
std::mutex gStartMutex;
// Set just before JNI_CreateJavaVM and not cleared again, not even by stopEmbeddedJvm. A bad class
// path or a library that cannot be loaded fails earlier, so the caller can still try again after
// those.
bool gAttempted = false;
// Non-null from a successful creation until stopEmbeddedJvm takes it. It stays set when capturing
// the class loader fails, so the VM can still be destroyed.
JavaVM* gStarted = nullptr;

// Returns false in every case so that callers can write "return fail(...)"; with a null error the
// message is dropped.
bool fail(std::string* error, const std::string& message) {
  if (error != nullptr) *error = message;
  return false;
}

const char* createErrorText(jint rc) {
  switch (rc) {
    case JNI_EVERSION: return "JNI version not supported";
    case JNI_ENOMEM: return "not enough memory";
    case JNI_EEXIST: return "a VM already exists";
    case JNI_EINVAL: return "invalid arguments";
    default: return "an option was rejected or start-up failed";
  }
}

// Every entry must exist: a VM started with a missing entry runs, but silently finds nothing.
bool checkClassPath(const std::string& classPath, std::string* error) {
  if (classPath.empty()) return fail(error, "cannot start the Java VM: the class path is empty");
  size_t start = 0;
  while (true) {
    // For "a.jar:b.jar" the first pass finds ':' at 5 and takes characters 0 to 4, then start
    // becomes 6; the second finds no ':' and takes the rest. A trailing ':' leaves start at the
    // string's length, which substr accepts, and the empty entry is refused.
    const size_t end = classPath.find(':', start);
    const std::string entry = classPath.substr(start, end == std::string::npos ? end : end - start);
    if (entry.empty()) {
      return fail(error, "cannot start the Java VM: empty entry in class path \"" + classPath + "\"");
    }
    // The error_code overload does not throw on a failed lookup; such an entry counts as not
    // found.
    std::error_code ec;
    if (!std::filesystem::exists(entry, ec)) {
      return fail(error, "cannot start the Java VM: class path entry not found: " + entry);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return true;
}

}  // namespace

std::vector<std::string> jvmLibraryCandidates(const char* javaHome) {
  std::vector<std::string> paths;
  // This path has to stay first: startEmbeddedJvm compares the loaded library with the front
  // candidate to tell whether JAVA_HOME was used.
  if (javaHome != nullptr && *javaHome != '\0') {
    paths.push_back(std::string(javaHome) + "/lib/server/libjvm.so");
  }
  paths.push_back(kDefaultJvm);
  paths.push_back(kOpenJdk17Jvm);
  return paths;
}

bool startEmbeddedJvm(const std::string& classPath, std::string* error) {
  EmbeddedJvmOptions options;
  options.classPath = classPath;
  return startEmbeddedJvm(options, error);
}

bool startEmbeddedJvm(const EmbeddedJvmOptions& options, std::string* error) {
  std::lock_guard<std::mutex> lock(gStartMutex);
  // The second test also refuses to start when other code has already registered a VM with
  // JniHelper.
  if (gAttempted || JniHelper::getJavaVM() != nullptr) {
    return fail(error, "cannot start the Java VM: one was already started in this process");
  }
  if (!checkClassPath(options.classPath, error)) return false;

  // The first candidate that exists is the one used; a broken library there is reported as such.
  std::string library;
  const std::vector<std::string> candidates = jvmLibraryCandidates(std::getenv("JAVA_HOME"));
  for (const std::string& path : candidates) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
      library = path;
      break;
    }
  }
  if (library.empty()) {
    std::string tried;
    for (const std::string& path : candidates) tried += (tried.empty() ? "" : ", ") + path;
    return fail(error, "cannot start the Java VM: libjvm.so not found (tried " + tried +
                           "); install OpenJDK 17 or set JAVA_HOME");
  }
  // RTLD_GLOBAL as the JDK's own launcher does: the VM's companion libraries resolve against it.
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    return fail(error,
                "cannot start the Java VM: cannot load " + library + ": " + (why != nullptr ? why : "unknown error"));
  }
  // Say which VM this is, above all when JAVA_HOME named one that is not there.
  const char* javaHome = std::getenv("JAVA_HOME");
  if (javaHome != nullptr && *javaHome != '\0' && library != candidates.front()) {
    log("jvm", std::string("JAVA_HOME=") + javaHome + " has no lib/server/libjvm.so; loaded " + library);
  } else {
    log("jvm", "loaded " + library);
  }
  auto create = reinterpret_cast<CreateJavaVmFn>(dlsym(handle, "JNI_CreateJavaVM"));
  if (create == nullptr) {
    return fail(error, "cannot start the Java VM: " + library + " has no JNI_CreateJavaVM");
  }

  // The VM options hold bare pointers into these strings. All strings must be in place before the
  // first pointer is taken, since growing the vector can move them, and they must outlive the
  // create call.
  std::vector<std::string> texts;
  texts.push_back("-Djava.class.path=" + options.classPath);
  texts.insert(texts.end(), options.extraOptions.begin(), options.extraOptions.end());
  std::vector<JavaVMOption> vmOptions;
  for (std::string& text : texts) vmOptions.push_back(JavaVMOption{text.data(), nullptr});
  // "vfprintf" is a special option name in JNI: the function pointer travels in the extraInfo
  // field.
  if (options.vfprintfHook != nullptr) {
    vmOptions.push_back(JavaVMOption{const_cast<char*>("vfprintf"), reinterpret_cast<void*>(options.vfprintfHook)});
  }
  JavaVMInitArgs args{};
  args.version = JNI_VERSION_1_8;
  args.nOptions = static_cast<jint>(vmOptions.size());
  args.options = vmOptions.data();
  // An option the VM does not know makes creation fail instead of being skipped.
  args.ignoreUnrecognized = JNI_FALSE;

  gAttempted = true;
  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  const jint rc = create(&vm, reinterpret_cast<void**>(&env), &args);
  if (rc != JNI_OK || vm == nullptr) {
    return fail(error, std::string("cannot start the Java VM: JNI_CreateJavaVM failed (") + createErrorText(rc) +
                           ", code " + std::to_string(rc) + ")");
  }
  gStarted = vm;
  // The VM is registered first because setSystemClassLoader takes no VM argument and relies on the
  // one JniHelper holds.
  JniHelper::setJavaVM(vm);
  if (!JniHelper::setSystemClassLoader()) {
    return fail(error, "the Java VM started but its system class loader could not be captured");
  }
  return true;
}

// JniHelper is reset only if it still holds this VM, so one registered later by other code is
// kept. A second call finds gStarted null and returns. DestroyJavaVM waits for other non-daemon
// Java threads to end, and gStartMutex stays held meanwhile.
void stopEmbeddedJvm() {
  std::lock_guard<std::mutex> lock(gStartMutex);
  if (gStarted == nullptr) return;
  JavaVM* vm = gStarted;
  gStarted = nullptr;
  if (JniHelper::getJavaVM() == vm) JniHelper::reset();
  vm->DestroyJavaVM();
}

}  // namespace engine
