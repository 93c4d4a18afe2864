/*
 * Sizes scenes and layers to the director's visible area as they are constructed, and draws a
 * colour layer as one untextured quad.
 */
#include "engine/scene.h"

#include "engine/context.h"
#include "engine/director.h"

namespace engine {

namespace {
Size visibleSize() {
  Context* c = Context::current();
  // Without a current context the node starts with an empty size.
  return c ? c->director().getVisibleSize() : Size{};
}
}  // namespace

Scene::Scene() { setContentSize(visibleSize()); }

Layer::Layer() { setContentSize(visibleSize()); }

LayerColor::LayerColor(Color4B color) {
  setColor({color.r, color.g, color.b});
  // Alpha is kept as the node's opacity, since draw() reads state.opacity for it.
  setOpacity(color.a);
}

// The delegated constructor sets the visible size first; the given one then replaces it.
LayerColor::LayerColor(Color4B color, float width, float height) : LayerColor(color) {
  setContentSize({width, height});
}

void LayerColor::draw(RenderQueue& queue, const DrawState& state) {
  const Size s = getContentSize();
  const Color4B c{state.color.r, state.color.g, state.color.b, state.opacity};
  const Vec2 p[4] = {state.transform.apply({0, 0}), state.transform.apply({s.width, 0}),
                     state.transform.apply({s.width, s.height}), state.transform.apply({0, s.height})};
  const Vertex quad[4] = {
      {p[0].x, p[0].y, c, 0, 0}, {p[1].x, p[1].y, c, 1, 0}, {p[2].x, p[2].y, c, 1, 1}, {p[3].x, p[3].y, c, 0, 1}};
  queue.addQuad(nullptr, BlendMode::Alpha, quad);
}

}  // namespace engine
