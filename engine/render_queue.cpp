/*
 * Collects quads into shared vertex and index arrays, four vertices and six indices for each one
 * kept. Batches are index ranges laid end to end in arrival order, so a quad can join only the
 * newest batch. Comparing two queues depends on that order too.
 */
#include "engine/render_queue.h"

#include <algorithm>
#include <cstring>

namespace engine {

void RenderQueue::addQuad(const Texture* texture, BlendMode blend, const Vertex (&quad)[4]) {
  if (quad[0].color.a == 0 && quad[1].color.a == 0 && quad[2].color.a == 0 && quad[3].color.a == 0) return;
  if (frameWidth_ > 0 && frameHeight_ > 0) {
    const Extent e = extentOf(quad);
    // Touching counts as outside: in a frame 100 wide, a quad starting at x = 100 is dropped.
    if (e.max.x <= 0 || e.max.y <= 0 || e.min.x >= frameWidth_ || e.min.y >= frameHeight_) return;
  }
  // Taken before the insert: with 8 vertices stored, the quad's indices become 8, 9, 10, 8, 10,
  // 11.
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

bool RenderQueue::drawsTheSameAs(const RenderQueue& other) const {
  // Vertices and indices are compared as bytes (a vertex has no padding): a position that is
  // equal but spelt differently (-0 and 0) only costs a frame drawn again.
  const auto sameBytes = [](const auto& a, const auto& b) {
    // The empty check keeps memcmp from being handed a null pointer.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
  };
  if (!sameBytes(vertices_, other.vertices_) || !sameBytes(indices_, other.indices_)) return false;
  return std::equal(batches_.begin(), batches_.end(), other.batches_.begin(), other.batches_.end(),
                    [](const RenderBatch& a, const RenderBatch& b) {
                      return a.texture == b.texture && a.blend == b.blend && a.firstIndex == b.firstIndex &&
                             a.indexCount == b.indexCount;
                    });
}

}  // namespace engine
