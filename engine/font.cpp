/*
 * Finds the text renderer by a dynamic_cast of the current context's texture backend, which gives
 * null for a null backend too.
 */
#include "engine/font.h"

#include "engine/context.h"

namespace engine {

FontRasterizer* currentFontRasterizer() {
  Context* c = Context::current();
  if (!c) return nullptr;
  return dynamic_cast<FontRasterizer*>(c->textures().backend());
}

}  // namespace engine
