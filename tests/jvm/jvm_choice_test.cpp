// Which VM the program loads is said once at start; a JAVA_HOME that holds no VM is named as
// such rather than passed over in silence.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/jni_helper.h"
#include "engine/jvm_launcher.h"

TEST(JvmChoiceTest, AJavaHomeWithoutAVmIsNamedWithTheVmLoadedInstead) {
  // One VM a process: under ctest every test has its own, run alone this one needs a fresh one.
  if (engine::JniHelper::getJavaVM() != nullptr) GTEST_SKIP() << "a VM already runs in this process";
  ::setenv("JAVA_HOME", "/nonexistent-java-home", 1);
  testing::internal::CaptureStderr();
  std::string error;
  const bool started = engine::startEmbeddedJvm(NINEFOLD_JAVA_CLASSES, &error);
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(started) << error;
  EXPECT_NE(said.find("JAVA_HOME=/nonexistent-java-home has no lib/server/libjvm.so; loaded "), std::string::npos)
      << said;
  EXPECT_NE(said.find("libjvm.so"), std::string::npos) << said;
}
