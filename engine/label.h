#pragma once
// A line (or lines) of text in a TTF font, drawn as one quad per glyph from the context's glyph
// atlas, where each glyph is rasterised once per font and size at font size × content scale
// factor (crisp on the 2× artwork scale). Changing the text lays the quads out again and
// costs no texture; colour and opacity only tint the quads. Content size is the text's box in
// design units; the anchor is the centre.
//
// The font file is looked up through the search paths once per name (e.g. "OpenSans.ttf" in
// "fonts/"). A missing font is logged once and gives an empty label of zero width.
#include <memory>
#include <string>
#include <vector>

#include "engine/font.h"
#include "engine/node.h"

namespace engine {

class Texture;

class Label : public Node {
 public:
  Label();
  ~Label() override;

  static std::unique_ptr<Label> createWithTTF(const std::string& text, const std::string& fontFile, float fontSize);

  void setString(const std::string& text);
  const std::string& getString() const { return text_; }
  void setFontFile(const std::string& fontFile);
  void setFontSize(float size);
  float getFontSize() const { return fontSize_; }
  // How lines of a multi-line text line up with each other.
  void setAlignment(TextAlignment align);
  // The colour of the glyphs; multiplied with the node's colour and opacity when drawn.
  void setTextColor(Color4B color) { textColor_ = color; }

  // The texture the first glyph is drawn from (null for text without ink or a missing font).
  const Texture* getTexture() const { return glyphs_.empty() ? nullptr : glyphs_.front().texture; }
  // Glyph quads of the current layout.
  size_t glyphCount() const { return glyphs_.size(); }
  // How many times the text was laid out (cache behaviour, for tests and benchmarks).
  int layoutCount() const { return laidOut_; }

  void draw(RenderQueue& queue, const DrawState& state) override;

 private:
  // A glyph's quad in the label's space (design units, y up) and its texture coordinates.
  struct GlyphQuad {
    const Texture* texture;
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
  };
  void layout();

  std::string text_, fontFile_;
  float fontSize_ = 12;
  TextAlignment align_ = TextAlignment::Center;
  Color4B textColor_;
  std::vector<GlyphQuad> glyphs_;
  float builtScale_ = 0;  // content scale factor of the current layout
  int laidOut_ = 0;
};

}  // namespace engine
