#include "host/quit_signals.h"

#include <signal.h>

#include <csignal>

namespace quit_signals {

namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

volatile std::sig_atomic_t g_received = 0;

void onQuitSignal(int signal) {
  if (g_received == signal) {
    // Asked again: the default action, now (both calls are async-signal-safe).
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    return;
  }
  if (g_received == 0) g_received = signal;
}

}  // namespace

void install() {
  struct sigaction action {};
  action.sa_handler = onQuitSignal;
  sigemptyset(&action.sa_mask);
  // Reads and writes carry on; the window loop's waits return early all the same (poll and
  // select are never restarted), or by their timeout when another thread took the signal.
  action.sa_flags = SA_RESTART;
  for (int signal : kQuitSignals) ::sigaction(signal, &action, nullptr);
}

int received() { return g_received; }

const char* name(int signal) {
  switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    case SIGQUIT: return "SIGQUIT";
    default: return "a signal";
  }
}

}  // namespace quit_signals
