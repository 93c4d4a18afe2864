#pragma once
// Runs the game on the desktop: in a window, or headless with a script. Returns the exit status.
#include <functional>
#include <string>

#include "host/options.h"

int runHost(const HostOptions& options, const char* argv0);

// The data dir the options name, else $XDG_DATA_HOME/ninefold/, else ~/.local/share/ninefold/.
std::string dataDirFor(const HostOptions& options);

// For tests that drive the window loop from another thread: called on the main thread after
// each frame the loop runs, so that they wait for the game (a screen shown, an animation done)
// instead of for the clock. None in the game.
void setWindowFrameObserverForTests(std::function<void()> observer);
