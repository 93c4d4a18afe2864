/*
 * Draws an atlas frame or a whole image as one textured quad, and holds the small helpers for
 * scale, texture coordinates and one-time logging. Each factory makes an empty sprite and fills it
 * through setSpriteFrame, which keeps the frame and derives the content size from it. draw then
 * turns the kept frame into corner positions and matching texture coordinates and queues them. A
 * lookup that fails leaves the sprite usable but without a texture, so the factories do not return
 * null.
 */
#include "engine/sprite.h"

#include <mutex>
#include <set>
#include <utility>

#include "engine/context.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/texture_cache.h"

namespace engine {

namespace {
constexpr Vec2 kCentre{0.5f, 0.5f};
}  // namespace

// A factor of zero, below zero or NaN counts as 1, because callers divide by the result.
float contentScale() {
  Context* c = Context::current();
  const float f = c ? c->director().getContentScaleFactor() : 1.0f;
  return f > 0 ? f : 1.0f;
}

void logOnce(const std::string& tag, const std::string& key, const std::string& message) {
  static std::mutex mutex;
  static std::set<std::string> seen;
  {
    std::lock_guard lock(mutex);
    // The newline keeps tag and key apart, so "ab" with "c" and "a" with "bc" stay two entries.
    // The lock ends before log is called, so it covers only the set.
    if (!seen.insert(tag + '\n' + key).second) return;
  }
  log(tag, message);
}

SpriteFrame wholeTextureFrame(Texture* texture) {
  SpriteFrame f;
  if (!texture) return f;
  f.texture = texture;
  const float w = static_cast<float>(texture->pixelsWide()), h = static_cast<float>(texture->pixelsHigh());
  f.rect = {0, 0, w, h};
  f.originalSize = {w, h};
  return f;
}

// For a rotated frame rect.size keeps the upright size. With origin (100, 40) and size 30x20 the
// texture holds a region 20 wide and 30 high: image point (0, 0) maps to pixel (120, 40) and (30,
// 20) to (100, 70), before dividing by the texture's size.
Vec2 frameTexCoord(const SpriteFrame& frame, float x, float y) {
  if (!frame.texture || frame.texture->pixelsWide() <= 0 || frame.texture->pixelsHigh() <= 0) return {0, 0};
  const float tw = static_cast<float>(frame.texture->pixelsWide());
  const float th = static_cast<float>(frame.texture->pixelsHigh());
  const Rect& r = frame.rect;
  if (!frame.rotated) return {(r.origin.x + x) / tw, (r.origin.y + y) / th};
  // Stored turned 90° clockwise: the image's x axis runs down the texture, its y axis leftward
  // from the stored region's right edge.
  return {(r.origin.x + r.size.height - y) / tw, (r.origin.y + x) / th};
}

Sprite::Sprite() { setAnchorPoint(kCentre); }

std::unique_ptr<Sprite> Sprite::create(const std::string& file) {
  auto sprite = std::make_unique<Sprite>();
  Texture* texture = nullptr;
  if (Context* c = Context::current()) texture = c->textures().addImage(file);  // logs a missing file
  if (texture) sprite->setSpriteFrame(wholeTextureFrame(texture));
  return sprite;
}

std::unique_ptr<Sprite> Sprite::createWithSpriteFrameName(const std::string& name) {
  auto sprite = std::make_unique<Sprite>();
  sprite->setSpriteFrame(name);
  return sprite;
}

std::unique_ptr<Sprite> Sprite::createWithSpriteFrame(const SpriteFrame& frame) {
  auto sprite = std::make_unique<Sprite>();
  sprite->setSpriteFrame(frame);
  return sprite;
}

std::unique_ptr<Sprite> Sprite::createWithTexture(Texture* texture) {
  auto sprite = std::make_unique<Sprite>();
  if (texture) sprite->setSpriteFrame(wholeTextureFrame(texture));
  return sprite;
}

void Sprite::setSpriteFrame(const SpriteFrame& frame) {
  frame_ = frame;
  const float scale = contentScale();
  setContentSize({frame.originalSize.width / scale, frame.originalSize.height / scale});
}

bool Sprite::setSpriteFrame(const std::string& name) {
  Context* c = Context::current();
  const SpriteFrame* frame = c ? c->frames().getSpriteFrameByName(name) : nullptr;
  if (!frame) {
    logOnce("sprite", name, "no sprite frame '" + name + "'");
    return false;
  }
  setSpriteFrame(*frame);
  return true;
}

void Sprite::draw(RenderQueue& queue, const DrawState& state) {
  if (!frame_.texture || state.opacity == 0) return;
  const float scale = contentScale();
  const Rect& r = frame_.rect;
  // The trimmed image sits inside the untrimmed one, moved by the offset (y up).
  const float x0 = ((frame_.originalSize.width - r.size.width) / 2 + frame_.offset.x) / scale;
  const float y0 = ((frame_.originalSize.height - r.size.height) / 2 + frame_.offset.y) / scale;
  // With an original of 100x80, a trimmed rect of 60x40, offset (5, -10) and scale 2, x0 is (20 +
  // 5) / 2 = 12.5 and y0 is (20 - 10) / 2 = 5, so the quad ends at (42.5, 25).
  const float x1 = x0 + r.size.width / scale, y1 = y0 + r.size.height / scale;

  // Image pixels of the corners (y down in the image): bottom-left, bottom-right, top-right, top-left.
  float left = 0, right = r.size.width, bottom = r.size.height, top = 0;
  // Flipping swaps texture coordinates only; the corners and their winding stay as they are.
  if (flippedX_) std::swap(left, right);
  if (flippedY_) std::swap(top, bottom);
  // uv and p must list the corners in the same order, since each vertex pairs the two by index.
  const Vec2 uv[4] = {frameTexCoord(frame_, left, bottom), frameTexCoord(frame_, right, bottom),
                      frameTexCoord(frame_, right, top), frameTexCoord(frame_, left, top)};
  const Vec2 p[4] = {state.transform.apply({x0, y0}), state.transform.apply({x1, y0}), state.transform.apply({x1, y1}),
                     state.transform.apply({x0, y1})};
  const Color4B c{state.color.r, state.color.g, state.color.b, state.opacity};
  const Vertex quad[4] = {{p[0].x, p[0].y, c, uv[0].x, uv[0].y},
                          {p[1].x, p[1].y, c, uv[1].x, uv[1].y},
                          {p[2].x, p[2].y, c, uv[2].x, uv[2].y},
                          {p[3].x, p[3].y, c, uv[3].x, uv[3].y}};
  queue.addQuad(frame_.texture, blend_, quad);
}

}  // namespace engine
