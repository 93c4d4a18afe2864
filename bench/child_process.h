#pragma once
// Starting the programs a benchmark measures: the game binary to run, and a child process
// whose output goes to /dev/null, so that writing it costs nothing and clutters no report.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

// The game program measured: this build's, or another one named by NINEFOLD_BENCH_GAME (to
// set an older build beside this one in the same run).
inline std::string gameBinary() {
  const char* other = std::getenv("NINEFOLD_BENCH_GAME");
  return other && *other ? other : NINEFOLD_BINARY;
}

// Forks and execs args[0] with args, standard output and error on /dev/null. The child's pid,
// or -1 when the fork failed; a child that cannot exec exits with 127.
inline pid_t spawnQuiet(const std::vector<std::string>& args) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const int devnull = ::open("/dev/null", O_WRONLY);
  if (devnull >= 0) {
    ::dup2(devnull, STDOUT_FILENO);
    ::dup2(devnull, STDERR_FILENO);
    ::close(devnull);
  }
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

}  // namespace bench
