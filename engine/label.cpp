/*
 * Turns UTF-8 text into textured quads and queues them for drawing. A setter that changes text,
 * font, size or alignment runs the layout again, which measures in whole atlas pixels and divides
 * by the content scale to store design units. Drawing reuses the stored quads, applying only tint
 * and transform, unless the content scale has changed since the layout.
 */
#include "engine/label.h"

#include <algorithm>
#include <cmath>

#include "engine/context.h"
#include "engine/detail/utf8.h"
#include "engine/glyph_atlas.h"
#include "engine/sprite.h"

namespace engine {

Label::Label() { setAnchorPoint({0.5f, 0.5f}); }
Label::~Label() = default;

std::unique_ptr<Label> Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize) {
  // The fields are set directly so that the layout runs once, not once per setter.
  auto label = std::make_unique<Label>();
  label->text_ = text;
  label->fontFile_ = fontFile;
  label->fontSize_ = fontSize;
  label->layout();
  return label;
}

void Label::setString(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  layout();
}

void Label::setFontFile(const std::string& fontFile) {
  if (fontFile == fontFile_) return;
  fontFile_ = fontFile;
  layout();
}

void Label::setFontSize(float size) {
  if (size == fontSize_) return;
  fontSize_ = size;
  layout();
}

void Label::setAlignment(TextAlignment align) {
  if (align == align_) return;
  align_ = align;
  layout();
}

void Label::layout() {
  glyphs_.clear();
  const float scale = contentScale();
  // Recorded before the early returns below: a label without a renderer or font would otherwise be
  // laid out again at every draw. It is retried when the scale or a laid-out property changes.
  builtScale_ = scale;
  ++laidOut_;
  Context* c = Context::current();
  if (!c || !currentFontRasterizer()) {
    logOnce("label", "<no text renderer>", "no text renderer: labels stay empty");
    setContentSize({0, 0});
    return;
  }
  GlyphAtlas& atlas = c->glyphs();
  const std::string& path = atlas.fontPath(fontFile_);
  const float pixels = fontSize_ * scale;
  // Size 12.3 at scale 2 gives 24.6, rounded to 25 pixels. The finite test and the clamp keep
  // lround and the cast within int range.
  const int pixelSize = std::isfinite(pixels) ? static_cast<int>(std::lround(std::clamp(pixels, 0.0f, 1e6f))) : 0;
  const std::optional<FontFace> face = atlas.face(path, pixelSize);
  if (!face) {
    logOnce("label", fontFile_, "cannot use font '" + fontFile_ + "'");
    setContentSize({0, 0});
    return;
  }

  // Lines split at '\n', stacked a line skip apart, each aligned in the widest one's width.
  std::vector<std::string> lines;
  // Empty text still yields one empty line, so lines.size() - 1 below cannot wrap around; "a\n"
  // yields two lines.
  for (size_t start = 0;;) {
    const size_t end = text_.find('\n', start);
    lines.push_back(text_.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::vector<int> widths;
  int boxWidth = 0;
  for (const std::string& line : lines) {
    widths.push_back(atlas.lineWidth(path, pixelSize, line));
    boxWidth = std::max(boxWidth, widths.back());
  }
  // Three lines with a skip of 30 and a face height of 28 need 2 * 30 + 28 = 88 pixels.
  const int boxHeight = face->lineSkip * static_cast<int>(lines.size() - 1) + face->height;

  for (size_t i = 0; i < lines.size(); ++i) {
    const std::vector<char32_t> codePoints = decodeUtf8(lines[i]);
    const int slack = boxWidth - widths[i];
    // In a box of 100 a line of 61 has a slack of 39: it starts at 0 (left), 39 (right) or 19
    // (centre, kept on a whole pixel).
    const int lineLeft = align_ == TextAlignment::Left ? 0 : align_ == TextAlignment::Right ? slack : slack / 2;
    const int lineTop = face->lineSkip * static_cast<int>(i);
    // The line starts where its first glyph's ink starts, when that is left of the pen.
    int pen = 0;
    // A first glyph with left = -2 moves the pen to 2, so its ink begins at 0; a positive left
    // leaves the pen at 0.
    if (!codePoints.empty())
      if (const GlyphAtlas::Glyph* first = atlas.glyph(path, pixelSize, codePoints.front()))
        pen = -std::min(0, first->left);
    char32_t previous = 0;
    for (char32_t cp : codePoints) {
      if (previous) pen += atlas.kerning(path, pixelSize, previous, cp);
      previous = cp;
      const GlyphAtlas::Glyph* g = atlas.glyph(path, pixelSize, cp);
      if (!g) continue;
      // A glyph without a texture adds no quad but still advances the pen.
      if (g->texture) {
        // Glyph tops count down from the top of the box, while quads have y growing upward. With a
        // box height of 40, top 10, height 20 and scale 2, the quad runs from y0 = 5 to y1 = 15.
        const float left = static_cast<float>(lineLeft + pen + g->left), top = static_cast<float>(lineTop + g->top);
        glyphs_.push_back({g->texture, left / scale, (boxHeight - top - g->height) / scale, (left + g->width) / scale,
                           (boxHeight - top) / scale, g->u0, g->v0, g->u1, g->v1});
      }
      pen += g->advance;
    }
  }
  setContentSize({boxWidth / scale, boxHeight / scale});
}

void Label::draw(RenderQueue& queue, const DrawState& state) {
  // A content scale changed after the label was laid out would blur it: lay it out again.
  if (builtScale_ != contentScale()) layout();
  // Tested after the possible new layout, which can fill or empty glyphs_.
  if (glyphs_.empty() || state.opacity == 0 || textColor_.a == 0) return;
  // Each product is divided by 255, so 255 leaves the other factor unchanged; 200 with 128 gives
  // 100.
  const Color4B c{static_cast<uint8_t>(textColor_.r * state.color.r / 255),
                  static_cast<uint8_t>(textColor_.g * state.color.g / 255),
                  static_cast<uint8_t>(textColor_.b * state.color.b / 255),
                  static_cast<uint8_t>(textColor_.a * state.opacity / 255)};
  const AffineTransform& t = state.transform;
  for (const GlyphQuad& g : glyphs_) {
    const Vec2 p[4] = {t.apply({g.x0, g.y0}), t.apply({g.x1, g.y0}), t.apply({g.x1, g.y1}), t.apply({g.x0, g.y1})};
    // The corners run bottom left, bottom right, top right, top left. v0 belongs to the glyph's
    // top edge, so the bottom corners take v1.
    const Vertex quad[4] = {{p[0].x, p[0].y, c, g.u0, g.v1},
                            {p[1].x, p[1].y, c, g.u1, g.v1},
                            {p[2].x, p[2].y, c, g.u1, g.v0},
                            {p[3].x, p[3].y, c, g.u0, g.v0}};
    queue.addQuad(g.texture, BlendMode::Alpha, quad);
  }
}

}  // namespace engine
