#pragma once
// Starts a Java VM inside the desktop process so that calls to the Java side reach real classes
// (the desktop counterpart of the VM Android hosts the game in). libjvm.so is loaded at run time,
// so nothing links against it; at most one VM can ever be started in a process.
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace engine {

struct EmbeddedJvmOptions {
  std::string classPath;                  // entries separated by ':'
  std::vector<std::string> extraOptions;  // e.g. "-Xcheck:jni"
  // Receives every message the VM prints itself (warnings, -Xcheck:jni reports).
  int (*vfprintfHook)(FILE* stream, const char* format, va_list args) = nullptr;
};

// Loads libjvm.so from $JAVA_HOME/lib/server, else /usr/lib/jvm/default-java/lib/server, else
// /usr/lib/jvm/java-17-openjdk-amd64/lib/server; creates the VM with the class path, hands it to
// JniHelper and makes the system class loader the app's class loader. On failure: false and a
// one-line reason in *error (when error is not null).
bool startEmbeddedJvm(const std::string& classPath, std::string* error);
bool startEmbeddedJvm(const EmbeddedJvmOptions& options, std::string* error);

// Destroys the VM startEmbeddedJvm() made (nothing when there is none), after JniHelper has let
// go of it. Call it from the thread that started the VM, once every other thread that used the VM
// has ended; afterwards no VM can be started again in this process. Exiting without it leaves the
// VM's threads running while the process tears down its statics.
void stopEmbeddedJvm();

// The libjvm.so paths tried, in order, for the given JAVA_HOME (null or empty: unset).
std::vector<std::string> jvmLibraryCandidates(const char* javaHome);

}  // namespace engine
