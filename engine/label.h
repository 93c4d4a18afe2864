#pragma once
// A line (or lines) of text in a TTF font. The text is rasterised once into a texture of its
// own at font size × content scale factor, so it stays crisp on the 2× artwork scale, and is
// rasterised again only when the text, the font file, the size or the alignment changes;
// colour and opacity only tint the quad. Content size is the text's box in design units; the
// anchor is the centre.
//
// The font file is looked up through the search paths (e.g. "OpenSans.ttf" in "fonts/"). A
// missing font is logged once and gives an empty label of zero width.
#include <memory>
#include <string>

#include "engine/detail/font.h"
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
  const std::string& getFontFile() const { return fontFile_; }
  void setFontSize(float size);
  float getFontSize() const { return fontSize_; }
  // How lines of a multi-line text line up with each other.
  void setAlignment(TextAlignment align);
  TextAlignment getAlignment() const { return align_; }
  // The colour of the glyphs; multiplied with the node's colour and opacity when drawn.
  void setTextColor(Color4B color) { textColor_ = color; }
  Color4B getTextColor() const { return textColor_; }

  // The texture the text is drawn from (null for empty text or a missing font).
  const Texture* getTexture() const { return texture_.get(); }
  // How many times the text was rasterised (cache behaviour, for tests and benchmarks).
  int rasterizeCount() const { return rasterized_; }

  void draw(RenderQueue& queue, const DrawState& state) override;

 private:
  void rebuild();

  std::string text_, fontFile_;
  float fontSize_ = 12;
  TextAlignment align_ = TextAlignment::Center;
  Color4B textColor_;
  std::shared_ptr<Texture> texture_;
  float builtScale_ = 0;  // content scale factor of the current texture
  int rasterized_ = 0;
};

}  // namespace engine
