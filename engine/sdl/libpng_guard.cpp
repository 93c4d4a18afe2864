/*
 * Turns a libpng error into false: the jump makes setjmp return again, nonzero.
 */
#include "engine/sdl/libpng_guard.h"

#include <csetjmp>

namespace engine::sdl {

bool runPngSteps(png_structp png, void (*step)(png_structp png, void* context), void* context) {
  if (setjmp(png_jmpbuf(png))) return false;
  step(png, context);
  return true;
}

}  // namespace engine::sdl
