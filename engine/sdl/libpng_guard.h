#pragma once
// libpng reports a failure by jumping back to where its caller set a jump. That jump lives here,
// in a file of its own built without C++ exceptions: the browser's build unwinds exceptions
// natively, and a function there cannot both set a jump and unwind an exception.
#include <png.h>

namespace engine::sdl {

// Runs step(png, context) with png's error jump set: false when libpng reported an error during
// it (the step is cut short there). The step keeps whatever it must release in `context`, out of
// the jump's reach; the caller destroys png.
bool runPngSteps(png_structp png, void (*step)(png_structp png, void* context), void* context);

}  // namespace engine::sdl
