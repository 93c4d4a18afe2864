#pragma once
// The frame's drawing, as batches of textured triangles with per-vertex colour. Nodes append
// quads while the scene is traversed; each run of the same texture and blend mode becomes one
// batch, which the backend hands to the renderer in one call. Positions are in frame pixels
// (the traversal starts from the design-to-pixel transform), texture coordinates in [0, 1].
#include <cstdint>
#include <vector>

#include "engine/math.h"

namespace engine {

class Texture;

enum class BlendMode : uint8_t { Alpha, Additive };

// Laid out like the backend's vertex so the arrays can be handed over without copying.
struct Vertex {
  float x, y;
  Color4B color;
  float u, v;
};
static_assert(sizeof(Vertex) == 20);

struct RenderBatch {
  const Texture* texture;  // null draws the vertex colours alone
  BlendMode blend;
  uint32_t firstIndex;
  uint32_t indexCount;
};

class RenderQueue {
 public:
  // Corners in order: bottom-left, bottom-right, top-right, top-left. A quad that is fully
  // transparent or lies wholly outside the frame is dropped, so it costs no batch.
  void addQuad(const Texture* texture, BlendMode blend, const Vertex (&quad)[4]);
  void clear();
  // The frame in pixels; until set, nothing is dropped for lying outside.
  void setFrameSize(float width, float height) {
    frameWidth_ = width;
    frameHeight_ = height;
  }

  const std::vector<Vertex>& vertices() const { return vertices_; }
  const std::vector<int>& indices() const { return indices_; }
  const std::vector<RenderBatch>& batches() const { return batches_; }
  size_t triangleCount() const { return indices_.size() / 3; }
  // Whether the other queue draws exactly this: the same vertices, indices and batches (their
  // textures and blend modes). With the same texture pixels, the frames are the same.
  bool drawsTheSameAs(const RenderQueue& other) const;

 private:
  std::vector<Vertex> vertices_;
  std::vector<int> indices_;
  std::vector<RenderBatch> batches_;
  float frameWidth_ = 0, frameHeight_ = 0;
};

// What a node passes on to the children it draws.
struct DrawState {
  AffineTransform transform;  // node space to frame pixels
  uint8_t opacity = 255;      // displayed opacity of the node
  Color3B color;              // displayed colour of the node
};

}  // namespace engine
