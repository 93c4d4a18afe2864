// The Java call bridge and the services on a real VM, against the Java test doubles
// (org.ninefold.fake) and the desktop classes (org.ninefold.game). One VM serves the whole
// process, started with -Xcheck:jni; every message it prints is captured and must stay empty.
#include <gtest/gtest.h>
#include <jni.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/app_config.h"
#include "app/session.h"
#include "engine/context.h"
#include "engine/files.h"
#include "engine/jni_helper.h"
#include "engine/jvm_launcher.h"
#include "engine/log.h"
#include "services/firebase_tracking.h"
#include "services/java_call_bridge.h"
#include "services/leader_board.h"
#include "services/share.h"

namespace {

namespace fs = std::filesystem;
using engine::JniHelper;

// SetUp writes this prefix into app.json as java_package, and the services' calls are then
// expected on classes below it. kFakeCoreWrapper must stay under the same prefix, because the
// leaderboard test compares it with the class name the bridge recorded.
constexpr const char* kFakePackage = "org/ninefold/fake";
constexpr const char* kOddities = "org/ninefold/fake/Oddities";
constexpr const char* kCallLog = "org/ninefold/fake/CallLog";
constexpr const char* kFakeCoreWrapper = "org/ninefold/fake/CoreWrapper";
constexpr const char* kBoardId = "board_test";
// What Oddities.TEXT holds, in UTF-8 and UTF-16.
constexpr const char* kTextUtf8 =
    "Gr\xC3\xBC\xC3\x9F"
    "e \xE2\x82\xAC \xF0\x9F\x98\x80";
// The text holds characters of one, two, three and four UTF-8 bytes. The last one lies outside the
// 16-bit range, so it is two units here: 10 units in all, against 16 bytes in kTextUtf8. JNI's own
// modified UTF-8 writes such a character as six bytes, so a bridge that passed bytes straight
// through would fail on it. The UTF-8 literal is split before the "e" because a hex escape would
// otherwise take that letter as another digit.
const std::u16string kTextUtf16 = u"Gr\u00fc\u00dfe \u20ac \U0001F600";

// Everything the VM printed through its vfprintf hook.
std::mutex gVmOutputMutex;
// Guarded by gVmOutputMutex, since the VM may print from threads of its own while a test reads.
std::string gVmOutput;

jint JNICALL captureVmOutput(FILE* stream, const char* format, va_list args) {
  va_list copy;
  // Formatting uses up a va_list, so the buffer is filled from a copy and the original stays fit
  // for the vfprintf at the end.
  va_copy(copy, args);
  char buffer[2048];
  const int n = std::vsnprintf(buffer, sizeof buffer, format, copy);
  va_end(copy);
  if (n > 0) {
    std::lock_guard<std::mutex> lock(gVmOutputMutex);
    // vsnprintf returns the length the whole message would have had, not what it stored. A message
    // of 3000 characters gives n = 3000, but the buffer holds 2047 and a terminator, so the
    // smaller number is appended.
    gVmOutput.append(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1));
  }
  // Shown as well, so a failing run explains itself.
  return std::vfprintf(stream, format, args);
}

std::string takeVmOutput() {
  std::lock_guard<std::mutex> lock(gVmOutputMutex);
  std::string out;
  // Swapping empties the shared string under the same lock, so a caller gets exactly what arrived
  // since the last take, and no message is reported twice.
  out.swap(gVmOutput);
  return out;
}

// The one VM of this process, started on first use.
const std::string& startVm() {
  // The lambda runs once per process and its result is kept. If the start fails, later tests get
  // the same message from SetUp instead of trying to start a VM again.
  static const std::string error = [] {
    engine::EmbeddedJvmOptions options;
    options.classPath = std::string(NINEFOLD_JAVA_CLASSES) + ":" + NINEFOLD_JAVA_TEST_CLASSES;
    options.extraOptions = {"-Xcheck:jni"};
    options.vfprintfHook = &captureVmOutput;
    std::string message;
    return engine::startEmbeddedJvm(options, &message) ? std::string() : message;
  }();
  return error;
}

// Ends the VM before the process exits, so that its threads do not watch the process tear down
// its statics (which -Xcheck:jni reports as modified signal handlers).
class StopVmAtExit : public ::testing::Environment {
 public:
  // googletest runs this after the last test has finished, while the process's statics still
  // exist.
  void TearDown() override { engine::stopEmbeddedJvm(); }
};
// The variable exists so that the registration runs during static initialisation, before the tests
// start. googletest takes ownership of the object, so it must not be deleted here.
const auto* const kStopVmAtExit = ::testing::AddGlobalTestEnvironment(new StopVmAtExit);

// Direct JNI, independent of the code under test, to read what the doubles saw.
jclass rawClass(JNIEnv* env, const char* path) {
  // A failed FindClass leaves an exception pending, and most JNI calls are not allowed in that
  // state. It is printed and cleared here, and callers need only test for null. A class that is
  // returned is a local reference which the caller deletes.
  jclass cls = env->FindClass(path);
  if (env->ExceptionCheck()) {
    env->ExceptionDescribe();
    return nullptr;
  }
  return cls;
}

// Failures come back as marker texts such as <no method> or <null>. They then show up in the
// failed comparison and cannot be mistaken for an empty Java string.
std::u16string rawStaticText(JNIEnv* env, const char* classPath, const char* method) {
  jclass cls = rawClass(env, classPath);
  if (cls == nullptr) return u"<no class>";
  jmethodID id = env->GetStaticMethodID(cls, method, "()Ljava/lang/String;");
  std::u16string out = u"<no method>";
  if (id != nullptr) {
    auto text = static_cast<jstring>(env->CallStaticObjectMethod(cls, id));
    if (env->ExceptionCheck()) {
      env->ExceptionDescribe();
      out = u"<threw>";
    } else if (text == nullptr) {
      out = u"<null>";
    } else {
      const jchar* chars = env->GetStringChars(text, nullptr);
      // The length must come from GetStringLength, counted in UTF-16 units, because the characters
      // need not end in a zero.
      out.assign(reinterpret_cast<const char16_t*>(chars), env->GetStringLength(text));
      env->ReleaseStringChars(text, chars);
      env->DeleteLocalRef(text);
    }
  } else {
    env->ExceptionDescribe();
  }
  env->DeleteLocalRef(cls);
  return out;
}

// Narrows each UTF-16 unit to one char, so it suits ASCII text alone; anything beyond that would
// be mangled. Text with other characters is compared as UTF-16 instead.
std::string ascii(const std::u16string& text) { return std::string(text.begin(), text.end()); }

std::string callLog(JNIEnv* env) { return ascii(rawStaticText(env, kCallLog, "joined")); }

// Without arg the method is looked up as ()I, with it as taking one String. Any failure gives -1,
// so use it for methods whose real results are not negative.
int rawStaticInt(JNIEnv* env, const char* classPath, const char* method, const char* arg = nullptr) {
  jclass cls = rawClass(env, classPath);
  if (cls == nullptr) return -1;
  int result = -1;
  if (arg == nullptr) {
    jmethodID id = env->GetStaticMethodID(cls, method, "()I");
    if (id != nullptr) result = env->CallStaticIntMethod(cls, id);
  } else {
    jmethodID id = env->GetStaticMethodID(cls, method, "(Ljava/lang/String;)I");
    jstring text = env->NewStringUTF(arg);
    if (id != nullptr && text != nullptr) result = env->CallStaticIntMethod(cls, id, text);
    if (text != nullptr) env->DeleteLocalRef(text);
  }
  if (env->ExceptionCheck()) {
    env->ExceptionDescribe();
    result = -1;
  }
  env->DeleteLocalRef(cls);
  return result;
}

void rawStaticVoid(JNIEnv* env, const char* classPath, const char* method, const char* signature,
                   jboolean flag = JNI_FALSE) {
  jclass cls = rawClass(env, classPath);
  if (cls == nullptr) return;
  jmethodID id = env->GetStaticMethodID(cls, method, signature);
  if (id != nullptr) {
    // The signature decides how the call is made: flag is passed for (Z)V alone, and everything
    // else is called without arguments. A signature with other parameters would need a branch of
    // its own.
    if (std::string(signature) == "(Z)V") {
      env->CallStaticVoidMethod(cls, id, flag);
    } else {
      env->CallStaticVoidMethod(cls, id);
    }
  }
  if (env->ExceptionCheck()) env->ExceptionDescribe();
  env->DeleteLocalRef(cls);
}

// Sets a static boolean field, whatever its access: the tests put a class back as it was loaded.
void setRawStaticBoolean(JNIEnv* env, const char* classPath, const char* field, bool value) {
  jclass cls = rawClass(env, classPath);
  if (cls == nullptr) return;
  jfieldID id = env->GetStaticFieldID(cls, field, "Z");
  if (id != nullptr) env->SetStaticBooleanField(cls, id, value ? JNI_TRUE : JNI_FALSE);
  if (env->ExceptionCheck()) env->ExceptionDescribe();
  env->DeleteLocalRef(cls);
}

// Gives each test a new Session and Context with an app.json of its own, while the VM and the
// static state of its Java classes live on from test to test. TearDown then checks that the test
// left neither a pending exception nor a VM message.
class JvmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string& error = startVm();
    ASSERT_EQ(error, "") << "the test VM did not start";
    env_ = JniHelper::getEnv();
    ASSERT_NE(env_, nullptr);
    // The Java log is static and outlives a test, so without this the entries of an earlier test
    // would show up in callLog.
    rawStaticVoid(env_, kCallLog, "reset", "()V");
    useAppJson(std::string(R"({"java_package": ")") + kFakePackage + R"(", "leaderboard_id": ")" + kBoardId + R"("})");
    // Drops what the VM printed during its start and this setup, so that TearDown judges the test
    // body alone.
    takeVmOutput();
  }

  void TearDown() override {
    engine::setLogEnabled(true);
    // TearDown also runs when an assertion in SetUp has failed, and env_ is still null if the VM
    // did not start.
    if (env_ != nullptr) {
      EXPECT_FALSE(env_->ExceptionCheck()) << "a Java exception was left pending";
    }
    EXPECT_EQ(takeVmOutput(), "") << "the VM reported problems";
    // The context goes before the session, the reverse of the order in which useAppJson makes
    // them.
    context_.reset();
    session_.reset();
    std::error_code ec;
    for (const fs::path& dir : dirs_) fs::remove_all(dir, ec);
  }

  // A fresh engine context whose assets root holds this app.json (none when text is empty).
  void useAppJson(const std::string& text) {
    static std::atomic<int> counter{0};
    // The process id keeps test processes running side by side apart, and the counter separates
    // the folders within one process: process 4711 gets ninefold-jvm-4711-0, then
    // ninefold-jvm-4711-1. A test that calls useAppJson itself uses two, and TearDown removes
    // both.
    fs::path dir =
        fs::temp_directory_path() / ("ninefold-jvm-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(dir);
    dirs_.push_back(dir);
    if (!text.empty()) std::ofstream(dir / "app.json") << text;
    // Both old objects are gone before the new ones are made, so two contexts never exist side by
    // side. The call record belongs to the context, so it starts afresh too, and a reference taken
    // from calls() earlier no longer holds.
    context_.reset();
    session_.reset();
    session_ = std::make_unique<Session>();
    context_ = std::make_unique<engine::Context>();
    context_->files().setAssetsRoot(dir.string());
  }

  const engine::BoundedRecord<engine::JavaCallRecord>& calls() { return context_->requests().javaCalls; }

  JNIEnv* env_ = nullptr;
  std::unique_ptr<Session> session_;
  std::unique_ptr<engine::Context> context_;
  std::vector<fs::path> dirs_;
};

// Makes sure the VM's own reports reach the capture; otherwise "no warnings" would prove nothing.
TEST_F(JvmTest, CheckJniReportsReachTheCapture) {
  // The frame of 16 plus the 32 tolerated makes 48, so the 64 strings below are certain to pass
  // the limit. Popping the frame frees them all.
  ASSERT_EQ(env_->PushLocalFrame(16), JNI_OK);
  // -Xcheck:jni allows 32 references above the frame's capacity before it speaks.
  for (int i = 0; i < 64; ++i) env_->NewStringUTF("leak");
  env_->PopLocalFrame(nullptr);
  // Taking the output also empties it, which keeps this deliberate warning from failing the check
  // in TearDown.
  EXPECT_NE(takeVmOutput().find("JNI local refs"), std::string::npos);
}

TEST_F(JvmTest, LeaderBoardCallsReachCoreWrapperWithTheConfiguredId) {
  EXPECT_FALSE(LeaderBoard::isSingedIn());
  rawStaticVoid(env_, kFakeCoreWrapper, "setSignedIn", "(Z)V", JNI_TRUE);
  EXPECT_TRUE(LeaderBoard::isSingedIn());
  LeaderBoard::authenticate();
  LeaderBoard::sendScore(42);
  LeaderBoard::sendScore(-7);
  LeaderBoard::showLeaderBoard();

  // The calls are checked from both ends: here as the Java double received them, below as the
  // bridge recorded them, with the number turned into text.
  EXPECT_EQ(callLog(env_),
            "isSignedIn()\nisSignedIn()\ngameServicesSignIn()\nsubmitScore(board_test, 42)\n"
            "submitScore(board_test, -7)\nshowLeaderboard(board_test)");

  struct Expected {
    const char* method;
    const char* signature;
    std::vector<std::string> args;
  };
  const std::vector<Expected> expected = {
      {"isSignedIn", "()Z", {}},
      {"isSignedIn", "()Z", {}},
      {"gameServicesSignIn", "()V", {}},
      {"submitScore", "(Ljava/lang/String;I)V", {kBoardId, "42"}},
      {"submitScore", "(Ljava/lang/String;I)V", {kBoardId, "-7"}},
      {"showLeaderboard", "(Ljava/lang/String;)V", {kBoardId}},
  };
  // An assertion rather than an expectation, because the loop indexes the record and must not run
  // past a shorter one.
  ASSERT_EQ(calls().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].method);
    EXPECT_EQ(calls()[i].className, kFakeCoreWrapper);
    EXPECT_EQ(calls()[i].method, expected[i].method);
    EXPECT_EQ(calls()[i].signature, expected[i].signature);
    EXPECT_EQ(calls()[i].args, expected[i].args);
    EXPECT_TRUE(calls()[i].found);
  }
}

TEST_F(JvmTest, AnalyticsEventAndStorePageReachTheirClasses) {
  FirebaseTracking::LogEvent("finish_3rd_game");
  Share::openAppInStore();
  Share::openAppInStore();
  EXPECT_EQ(callLog(env_), "logEvent(finish_3rd_game)\nopenStore()\nopenStore()");
  ASSERT_EQ(calls().size(), 3u);
  EXPECT_EQ(calls()[0].className, "org/ninefold/fake/AnalyticsManager");
  EXPECT_EQ(calls()[0].signature, "(Ljava/lang/String;)V");
  EXPECT_EQ(calls()[0].args, std::vector<std::string>{"finish_3rd_game"});
  EXPECT_EQ(calls()[1].className, "org/ninefold/fake/AppActivity");
  EXPECT_EQ(calls()[1].method, "openStore");
  EXPECT_EQ(calls()[1].signature, "()V");
  for (const auto& call : calls()) EXPECT_TRUE(call.found);
}

TEST_F(JvmTest, MissingClassesReadAsNeutralResults) {
  useAppJson(R"({"java_package": "org/ninefold/absent"})");
  engine::setLogEnabled(false);
  EXPECT_FALSE(LeaderBoard::isSingedIn());
  LeaderBoard::authenticate();
  LeaderBoard::sendScore(11);
  LeaderBoard::showLeaderBoard();
  FirebaseTracking::LogEvent("finish_3rd_game");
  Share::openAppInStore();
  ASSERT_EQ(calls().size(), 6u);
  for (const auto& call : calls()) {
    EXPECT_FALSE(call.found) << call.className << "." << call.method;
    // rfind with position 0 tries the start of the string alone, so this means "begins with".
    EXPECT_EQ(call.className.rfind("org/ninefold/absent/", 0), 0u) << call.className;
  }
  // The log class is read by its fixed path, whatever java_package says. An empty log shows that
  // no call fell back to the doubles.
  EXPECT_EQ(callLog(env_), "");
}

TEST_F(JvmTest, FailedLookupsGiveNeutralResults) {
  struct Case {
    const char* name;
    const char* classPath;
    const char* method;
  };
  // Each is tried with every bridge member; none of the methods exists with those signatures.
  const Case cases[] = {
      {"missing class", "org/ninefold/fake/Nowhere", "logEvent"},
      {"missing method", kOddities, "noSuchMethod"},
      {"static initialiser throws", "org/ninefold/fake/BrokenInit", "touch"},
      {"malformed class path", "org//ninefold", "x"},
  };
  engine::setLogEnabled(false);
  // Five calls go to each target in turn. For the class with the throwing initialiser this covers
  // two failures: the first use throws the initialiser's error, and later uses find a class the VM
  // already marked as unusable.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JavaCallBridge::jniCommonVoidCall(c.method, c.classPath, "a");
    JavaCallBridge::jniCommonVoidCall(c.method, c.classPath);
    JavaCallBridge::jniCommonVoidCall(c.method, c.classPath, "a", 1);
    EXPECT_FALSE(JavaCallBridge::jniCommonBoolCall(c.method, c.classPath));
    EXPECT_EQ(JavaCallBridge::jniCommonStringCall(c.method, c.classPath), "");
    EXPECT_FALSE(env_->ExceptionCheck());
  }
  // A method that exists, asked for with another signature.
  EXPECT_EQ(JavaCallBridge::jniCommonStringCall("counted", kOddities), "");
  // JNI matches the return type as well as the name, so a method returning a String is not found
  // when a boolean is asked for.
  EXPECT_FALSE(JavaCallBridge::jniCommonBoolCall("text", kOddities));
  for (const auto& call : calls()) EXPECT_FALSE(call.found) << call.className << "." << call.method;
}

TEST_F(JvmTest, NullJavaStringReadsAsEmpty) {
  EXPECT_EQ(JavaCallBridge::jniCommonStringCall("nullText", kOddities), "");
  ASSERT_EQ(calls().size(), 1u);
  // A null result and a failed lookup both read as an empty string; the found flag is what tells
  // them apart.
  EXPECT_TRUE(calls()[0].found);
  EXPECT_EQ(calls()[0].signature, "()Ljava/lang/String;");
}

TEST_F(JvmTest, TextCrossesInBothDirectionsUnchanged) {
  EXPECT_EQ(JavaCallBridge::jniCommonStringCall("text", kOddities), kTextUtf8);
  JavaCallBridge::jniCommonVoidCall("keep", kOddities, kTextUtf8);
  EXPECT_EQ(rawStaticText(env_, kOddities, "lastKept"), kTextUtf16);
  JavaCallBridge::jniCommonVoidCall("keep", kOddities, "");
  // A null argument would read back as <null>, so this also shows that an empty string arrives as
  // a real, empty Java string.
  EXPECT_EQ(rawStaticText(env_, kOddities, "lastKept"), u"");
}

TEST_F(JvmTest, ThrowingMethodsLeaveNoPendingException) {
  engine::setLogEnabled(false);
  JavaCallBridge::jniCommonVoidCall("fail", kOddities, "boom");
  // Checked after each call, since a later bridge call might clear an exception that an earlier
  // one left behind.
  EXPECT_FALSE(env_->ExceptionCheck());
  JavaCallBridge::jniCommonVoidCall("failPlain", kOddities);
  EXPECT_FALSE(env_->ExceptionCheck());
  JavaCallBridge::jniCommonVoidCall("failWithNumber", kOddities, "boom", 3);
  EXPECT_FALSE(env_->ExceptionCheck());
  EXPECT_FALSE(JavaCallBridge::jniCommonBoolCall("failBool", kOddities));
  EXPECT_FALSE(env_->ExceptionCheck());
  EXPECT_EQ(JavaCallBridge::jniCommonStringCall("failString", kOddities), "");
  EXPECT_FALSE(env_->ExceptionCheck());
  // The method was reached, so the attempts count as found; the next call works as usual.
  for (const auto& call : calls()) EXPECT_TRUE(call.found) << call.method;
  JavaCallBridge::jniCommonVoidCall("keep", kOddities, "after");
  EXPECT_EQ(rawStaticText(env_, kOddities, "lastKept"), u"after");
}

TEST_F(JvmTest, ManyCallsInASmallLocalFrameHoldNoReference) {
  constexpr int kRounds = 2000;  // five calls a round
  engine::setLogEnabled(false);
  // If every call leaked one reference, ten rounds would leave 50 in this frame, past the 48 at
  // which -Xcheck:jni speaks, and TearDown would fail on the message.
  ASSERT_EQ(env_->PushLocalFrame(16), JNI_OK);
  for (int i = 0; i < kRounds; ++i) {
    JavaCallBridge::jniCommonVoidCall("count", kOddities, "x");
    JavaCallBridge::jniCommonVoidCall("countPlain", kOddities);
    JavaCallBridge::jniCommonVoidCall("countWithNumber", kOddities, "x", i);
    JavaCallBridge::jniCommonBoolCall("countBool", kOddities);
    JavaCallBridge::jniCommonStringCall("countString", kOddities);
  }
  // The failure paths release what they made as well.
  for (int i = 0; i < 100; ++i) {
    JavaCallBridge::jniCommonVoidCall("logEvent", "org/ninefold/fake/Nowhere", "x");
    JavaCallBridge::jniCommonVoidCall("noSuchMethod", kOddities, "x");
    JavaCallBridge::jniCommonVoidCall("fail", kOddities, "x");
    JavaCallBridge::jniCommonStringCall("failString", kOddities);
  }
  env_->PopLocalFrame(nullptr);
  EXPECT_EQ(rawStaticInt(env_, kOddities, "counted"), 5 * kRounds);
  // 2000 rounds of five make 10000 calls, and the failure loop adds 100 rounds of four, 10400 in
  // all. total() counts every one, while size() stops at the capacity.
  EXPECT_EQ(calls().total(), 5u * kRounds + 400u);  // the record holds the last of them
  EXPECT_EQ(calls().size(), calls().capacity());
}

TEST_F(JvmTest, AnotherThreadIsAttachedForItsCallsAndDetachedWhenItEnds) {
  // Starts at -1, which is also what rawStaticInt gives on failure, so a worker that got no
  // environment cannot pass for an attached one.
  int attachedDuring = -1;
  bool sameEnv = false;
  std::thread worker([&] {
    // A JNIEnv is valid only on its own thread, so the worker must fetch one and may not borrow
    // env_.
    JNIEnv* env = JniHelper::getEnv();
    sameEnv = env != nullptr && env == JniHelper::getEnv();
    JavaCallBridge::jniCommonVoidCall("keep", kOddities, "from worker");
    if (env != nullptr) attachedDuring = rawStaticInt(env, kOddities, "threadsNamed", "ninefold-native");
  });
  // After the join the worker's writes can be read without a lock, and its thread has ended, so
  // the count of 0 below tests the detaching.
  worker.join();
  EXPECT_TRUE(sameEnv);
  EXPECT_EQ(attachedDuring, 1);
  EXPECT_EQ(rawStaticInt(env_, kOddities, "threadsNamed", "ninefold-native"), 0);
  EXPECT_EQ(rawStaticText(env_, kOddities, "lastKept"), u"from worker");
}

// The desktop classes meet the same contract: every method exists with its exact signature.
TEST_F(JvmTest, DesktopClassesAnswerEveryCall) {
  useAppJson("");  // defaults: org/ninefold/game
  // The desktop stand-in stays signed in for the rest of the process; signed out again at the
  // end, the next run of this test (--gtest_repeat) starts from the state the VM loaded it in.
  struct SignOutAtEnd {
    JNIEnv* env;
    // A destructor does this because a failed ASSERT returns from the test body at once, and a
    // plain call at the end would then be skipped. It runs before TearDown, so its JNI calls are
    // covered by the checks there.
    ~SignOutAtEnd() { setRawStaticBoolean(env, "org/ninefold/game/CoreWrapper", "signedIn", false); }
  } signOutAtEnd{env_};
  EXPECT_FALSE(LeaderBoard::isSingedIn());
  LeaderBoard::authenticate();
  EXPECT_TRUE(LeaderBoard::isSingedIn());  // the desktop stand-in signs in at once
  LeaderBoard::sendScore(12);
  LeaderBoard::showLeaderBoard();
  FirebaseTracking::LogEvent("finish_3rd_game");
  Share::openAppInStore();
  ASSERT_EQ(calls().size(), 7u);
  for (const auto& call : calls()) {
    EXPECT_TRUE(call.found) << call.className << "." << call.method;
    EXPECT_EQ(call.className.rfind("org/ninefold/game/", 0), 0u) << call.className;
  }
  // Index 3 is sendScore, after the sign-in query, the sign-in and the second query. With no
  // app.json the board id is the built-in default.
  EXPECT_EQ(calls()[3].args, (std::vector<std::string>{"ninefold_best_score", "12"}));
}

TEST_F(JvmTest, ASecondVmCannotBeStarted) {
  std::string error;
  EXPECT_FALSE(engine::startEmbeddedJvm(NINEFOLD_JAVA_TEST_CLASSES, &error));
  EXPECT_NE(error.find("already"), std::string::npos) << error;
  // The refused start must leave the first VM in place, as later tests in the process still use
  // it.
  EXPECT_NE(JniHelper::getJavaVM(), nullptr);
}

}  // namespace
