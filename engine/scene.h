#pragma once
// The roots of what is on screen: a Scene holds the layers of one screen; a Layer covers the
// visible area; a LayerColor fills its rectangle with a plain colour.
#include <memory>

#include "engine/node.h"

namespace engine {

class Scene : public Node {
 public:
  Scene();
  static std::unique_ptr<Scene> create() { return std::make_unique<Scene>(); }
};

class Layer : public Node {
 public:
  Layer();
  static std::unique_ptr<Layer> create() { return std::make_unique<Layer>(); }
};

class LayerColor : public Layer {
 public:
  explicit LayerColor(Color4B color);
  LayerColor(Color4B color, float width, float height);
  static std::unique_ptr<LayerColor> create(Color4B color) { return std::make_unique<LayerColor>(color); }
  static std::unique_ptr<LayerColor> create(Color4B color, float w, float h) {
    return std::make_unique<LayerColor>(color, w, h);
  }
  void draw(RenderQueue& queue, const DrawState& state) override;
};

}  // namespace engine
