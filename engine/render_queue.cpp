#include "engine/render_queue.h"

namespace engine {

void RenderQueue::addQuad(const Texture* texture, BlendMode blend, const Vertex (&quad)[4]) {
  const int base = static_cast<int>(vertices_.size());
  vertices_.insert(vertices_.end(), quad, quad + 4);
  const uint32_t first = static_cast<uint32_t>(indices_.size());
  const int corner[6] = {0, 1, 2, 0, 2, 3};
  for (int c : corner) indices_.push_back(base + c);
  if (!batches_.empty() && batches_.back().texture == texture && batches_.back().blend == blend) {
    batches_.back().indexCount += 6;
  } else {
    batches_.push_back({texture, blend, first, 6});
  }
}

void RenderQueue::clear() {
  vertices_.clear();
  indices_.clear();
  batches_.clear();
}

}  // namespace engine
