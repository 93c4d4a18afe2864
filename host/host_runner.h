#pragma once
// Runs the game on the desktop: in a window, or headless with a script. Returns the exit status.
#include "host/options.h"

int runHost(const HostOptions& options, const char* argv0);
