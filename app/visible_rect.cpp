/*
 * Adds half the visible size to the visible origin, which need not be zero.
 */
#include "app/visible_rect.h"

#include "engine/context.h"
#include "engine/director.h"

engine::Vec2 VisibleRect::center() {
  const engine::Director& d = engine::ctx().director();
  const engine::Size s = d.getVisibleSize();
  return d.getVisibleOrigin() + engine::Vec2{s.width / 2, s.height / 2};
}
