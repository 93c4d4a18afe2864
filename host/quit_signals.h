#pragma once
// The signals that ask the program to end (SIGTERM, SIGINT, SIGHUP when the launching terminal
// closes, SIGQUIT) all end it as closing the window does: the game is saved as on the way to the
// background, pending writes are finished, and the run ends normally. The handler only notes the
// signal; the loops look at it between frames. A second one of the same signal while the first
// is being handled ends the process at once, for a save that hangs.
namespace quit_signals {

// Installs the handlers; before the backend starts, so that it keeps them.
void install();
// The first quit signal received, or 0.
int received();
// Its name, e.g. "SIGHUP".
const char* name(int signal);

}  // namespace quit_signals
