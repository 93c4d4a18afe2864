/*
 * Builds nine-slice panels from a sprite frame and draws each as at most nine textured quads. The
 * factories store the cap insets, then set the frame, and return a panel even when no image is
 * found; draw() gives up at once on a panel without a texture. Setting a frame also fixes the
 * original size, from which draw() derives the default caps. draw() computes the cuts twice, in
 * image pixels for the texture and in design units for the node, and pairs the two grids cell by
 * cell.
 */
#include "engine/scale9_sprite.h"

#include <algorithm>

#include "engine/context.h"
#include "engine/sprite.h"
#include "engine/texture_cache.h"

namespace engine {

Scale9Sprite::Scale9Sprite() { setAnchorPoint({0.5f, 0.5f}); }

std::unique_ptr<Scale9Sprite> Scale9Sprite::createWithSpriteFrameName(const std::string& name, Rect capInsets) {
  auto panel = std::make_unique<Scale9Sprite>();
  panel->setCapInsets(capInsets);
  Context* c = Context::current();
  if (const SpriteFrame* frame = c ? c->frames().getSpriteFrameByName(name) : nullptr)
    panel->setSpriteFrame(*frame);
  else
    logOnce("sprite", name, "no sprite frame '" + name + "'");
  return panel;
}

std::unique_ptr<Scale9Sprite> Scale9Sprite::createWithSpriteFrame(const SpriteFrame& frame, Rect capInsets) {
  auto panel = std::make_unique<Scale9Sprite>();
  panel->setCapInsets(capInsets);
  panel->setSpriteFrame(frame);
  return panel;
}

std::unique_ptr<Scale9Sprite> Scale9Sprite::create(const std::string& file, Rect capInsets) {
  auto panel = std::make_unique<Scale9Sprite>();
  panel->setCapInsets(capInsets);
  Texture* texture = nullptr;
  if (Context* c = Context::current()) texture = c->textures().addImage(file);  // logs a missing file
  if (texture) panel->setSpriteFrame(wholeTextureFrame(texture));
  return panel;
}

void Scale9Sprite::setSpriteFrame(const SpriteFrame& frame) {
  frame_ = frame;
  // Image pixels per design unit: at scale 2, a frame 60 pixels wide is 30 units wide.
  const float scale = contentScale();
  // Trimmed frames are sliced as the image they store.
  originalSize_ = {frame.rect.size.width / scale, frame.rect.size.height / scale};
  // This drops any size set before, so a preferred size has to be set after the frame.
  setContentSize(originalSize_);
}

void Scale9Sprite::draw(RenderQueue& queue, const DrawState& state) {
  if (!frame_.texture || state.opacity == 0) return;
  const Size size = getContentSize();
  if (size.width <= 0 || size.height <= 0) return;
  const float scale = contentScale();
  const float imageW = frame_.rect.size.width, imageH = frame_.rect.size.height;

  // Cap widths in image pixels: left, right, top, bottom.
  Rect centre = capInsets_;
  // A centre without area means thirds. For the 30-unit frame at scale 2 it starts at 10 and is 10
  // wide, so left is 20 pixels and right is 60 - 40 = 20.
  if (centre.size.width <= 0 || centre.size.height <= 0) {
    centre = {originalSize_.width / 3, originalSize_.height / 3, originalSize_.width / 3, originalSize_.height / 3};
  }
  const float left = std::clamp(centre.origin.x * scale, 0.0f, imageW);
  const float top = std::clamp(centre.origin.y * scale, 0.0f, imageH);
  // Limited to what the left cap leaves, so insets reaching outside the image cannot make the two
  // caps overlap.
  const float right = std::clamp(imageW - (centre.origin.x + centre.size.width) * scale, 0.0f, imageW - left);
  const float bottom = std::clamp(imageH - (centre.origin.y + centre.size.height) * scale, 0.0f, imageH - top);

  // The same caps in design units, shrunk together when they do not fit the size.
  float capL = left / scale, capR = right / scale, capT = top / scale, capB = bottom / scale;
  // Caps of 10 and 10 in a width of 15 give f = 0.75 and 7.5 each, leaving a middle column of no
  // width. The pixel cuts stay as they are, so corners are squeezed, not cropped.
  if (capL + capR > size.width) {
    const float f = size.width / (capL + capR);
    capL *= f;
    capR *= f;
  }
  if (capB + capT > size.height) {
    const float f = size.height / (capB + capT);
    capB *= f;
    capT *= f;
  }

  // Node-space edges (x right, y up) and the image edges they show (x right, y down).
  const float xs[4] = {0, capL, size.width - capR, size.width};
  const float ys[4] = {0, capB, size.height - capT, size.height};
  const float us[4] = {0, left, imageW - right, imageW};
  // Falls while ys rises, so row 0, the bottom of the node, shows the bottom of the image.
  const float vs[4] = {imageH, imageH - bottom, top, 0};

  const Color4B c{state.color.r, state.color.g, state.color.b, state.opacity};
  const AffineTransform& t = state.transform;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      // Cells with no area on screen or in the image are skipped; the v difference is taken the
      // other way round because vs descends.
      if (xs[col + 1] - xs[col] <= 0 || ys[row + 1] - ys[row] <= 0) continue;
      if (us[col + 1] - us[col] <= 0 || vs[row] - vs[row + 1] <= 0) continue;
      // Corners go round from bottom left, and uv must keep the same order.
      const Vec2 p[4] = {t.apply({xs[col], ys[row]}), t.apply({xs[col + 1], ys[row]}),
                         t.apply({xs[col + 1], ys[row + 1]}), t.apply({xs[col], ys[row + 1]})};
      const Vec2 uv[4] = {frameTexCoord(frame_, us[col], vs[row]), frameTexCoord(frame_, us[col + 1], vs[row]),
                          frameTexCoord(frame_, us[col + 1], vs[row + 1]), frameTexCoord(frame_, us[col], vs[row + 1])};
      const Vertex quad[4] = {{p[0].x, p[0].y, c, uv[0].x, uv[0].y},
                              {p[1].x, p[1].y, c, uv[1].x, uv[1].y},
                              {p[2].x, p[2].y, c, uv[2].x, uv[2].y},
                              {p[3].x, p[3].y, c, uv[3].x, uv[3].y}};
      queue.addQuad(frame_.texture, BlendMode::Alpha, quad);
    }
  }
}

}  // namespace engine
