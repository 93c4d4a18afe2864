#include "engine/label.h"

#include <algorithm>
#include <cmath>

#include "engine/context.h"
#include "engine/files.h"
#include "engine/sprite.h"
#include "engine/texture_cache.h"

namespace engine {

Label::Label() { setAnchorPoint({0.5f, 0.5f}); }
Label::~Label() = default;

std::unique_ptr<Label> Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize) {
  auto label = std::make_unique<Label>();
  label->text_ = text;
  label->fontFile_ = fontFile;
  label->fontSize_ = fontSize;
  label->rebuild();
  return label;
}

void Label::setString(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  rebuild();
}

void Label::setFontFile(const std::string& fontFile) {
  if (fontFile == fontFile_) return;
  fontFile_ = fontFile;
  rebuild();
}

void Label::setFontSize(float size) {
  if (size == fontSize_) return;
  fontSize_ = size;
  rebuild();
}

void Label::setAlignment(TextAlignment align) {
  if (align == align_) return;
  align_ = align;
  rebuild();
}

void Label::rebuild() {
  texture_.reset();
  const float scale = contentScale();
  builtScale_ = scale;
  Context* c = Context::current();
  FontRasterizer* fonts = currentFontRasterizer();
  if (!c || !fonts) {
    logOnce("label", "<no text renderer>", "no text renderer: labels stay empty");
    setContentSize({0, 0});
    return;
  }
  const std::string path = c->files().fullPathForFilename(fontFile_);
  // The rasteriser clamps the size to what it can draw; only a non-number needs care here.
  const float pixels = fontSize_ * scale;
  const int pixelSize = std::isfinite(pixels) ? static_cast<int>(std::lround(std::clamp(pixels, 0.0f, 1e6f))) : 0;
  std::optional<ImageData> image;
  if (!path.empty()) image = fonts->rasterize(path, pixelSize, text_, align_);
  if (!image) {
    logOnce("label", fontFile_, "cannot use font '" + fontFile_ + "'");
    setContentSize({0, 0});
    return;
  }
  ++rasterized_;
  if (image->width > 0 && image->height > 0 && c->textures().backend())
    texture_ = c->textures().backend()->createTexture(*image);
  setContentSize({image->width / scale, image->height / scale});
}

void Label::draw(RenderQueue& queue, const DrawState& state) {
  // A content scale changed after the label was made would blur it: draw it at the new one.
  if (builtScale_ != contentScale()) rebuild();
  if (!texture_ || state.opacity == 0 || textColor_.a == 0) return;
  const Size s = getContentSize();
  const Vec2 p[4] = {state.transform.apply({0, 0}), state.transform.apply({s.width, 0}),
                     state.transform.apply({s.width, s.height}), state.transform.apply({0, s.height})};
  const Color4B c{static_cast<uint8_t>(textColor_.r * state.color.r / 255),
                  static_cast<uint8_t>(textColor_.g * state.color.g / 255),
                  static_cast<uint8_t>(textColor_.b * state.color.b / 255),
                  static_cast<uint8_t>(textColor_.a * state.opacity / 255)};
  const Vertex quad[4] = {{p[0].x, p[0].y, c, 0, 1}, {p[1].x, p[1].y, c, 1, 1},
                          {p[2].x, p[2].y, c, 1, 0}, {p[3].x, p[3].y, c, 0, 0}};
  queue.addQuad(texture_.get(), BlendMode::Alpha, quad);
}

}  // namespace engine
