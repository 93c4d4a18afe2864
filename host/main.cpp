// ninefold: the desktop program.
#include <malloc.h>

#include <csignal>
#include <cstdio>

#include "host/game_code_commands.h"
#include "host/host_runner.h"
#include "host/options.h"
#include "host/quit_signals.h"

int main(int argc, char** argv) {
  // A write past the file size limit (ulimit -f) or into a pipe whose reader went away fails
  // like a full disk, with its message and nothing half-written, instead of killing the game.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  quit_signals::install();
  // Decoded images are large and short-lived: a fixed threshold keeps every big block mapped
  // on its own, so freeing it gives the memory back instead of leaving the heap at its peak.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  auto parsed = parseHostOptions(argc, argv);
  if (auto* error = std::get_if<std::string>(&parsed)) {
    std::fprintf(stderr, "ninefold: %s\n%s\n", error->c_str(), kUsageLine);
    return 2;
  }
  const HostOptions& options = std::get<HostOptions>(parsed);
  if (options.version) {
    std::printf("%s\n", versionText().c_str());
    return 0;
  }
  if (options.help) {
    std::printf("%s", helpText().c_str());
    return 0;
  }
  if (!options.verifyCode.empty()) return verifyGameCode(options.verifyCode, stdout, stderr);
  if (options.printGameCode) return printGameCode(dataDirFor(options), stdout, stderr);
  return runHost(options, argv[0]);
}
