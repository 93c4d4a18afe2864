// Labels: the box of the text, its colour, glyphs rasterised once, and text batched with the
// sprites of the atlas whose texture shares its spare rows.
#include <vector>

#include "engine/glyph_atlas.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "tests/engine/render_fixture.h"

namespace {

using engine::Color4B;
using engine::Label;

class LabelRender : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (!installFont()) GTEST_SKIP() << "no OpenSans font installed";
  }
  // Lit pixels (any channel above the black background) in a frame-pixel rectangle.
  int litPixels(int x0, int y0, int x1, int y1, Color4B* brightest = nullptr) {
    int lit = 0, best = -1;
    for (int y = std::max(0, y0); y < std::min(kFrameH, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(kFrameW, x1); ++x) {
        const Color4B c = backend_->pixelAt(x, y);
        const int sum = c.r + c.g + c.b;
        if (sum == 0) continue;
        ++lit;
        if (brightest && sum > best) best = sum, *brightest = c;
      }
    return lit;
  }
};

TEST_F(LabelRender, TextIsDrawnInsideItsBoxAtTheAnchor) {
  auto* label = scene()->addChild(Label::createWithTTF("Hg 42", "OpenSans.ttf", 20));
  label->setPosition(80, 120);
  const engine::Size box = label->getContentSize();
  // Laid out at 20 x 2 pixels: the box is the line's pixel size over the content scale.
  ASSERT_NE(label->getTexture(), nullptr);
  EXPECT_EQ(label->glyphCount(), 4u);  // the space has no ink
  EXPECT_GT(box.height, 20.0f);        // ascent plus descent of a 20-unit font
  EXPECT_LT(box.height, 40.0f);
  EXPECT_GT(box.width, 40.0f);
  EXPECT_LT(box.width, 80.0f);

  render();
  const int x0 = static_cast<int>((80 - box.width / 2) * kScale), x1 = static_cast<int>((80 + box.width / 2) * kScale);
  const int y0 = static_cast<int>((kDesignH - 120 - box.height / 2) * kScale);
  const int y1 = static_cast<int>((kDesignH - 120 + box.height / 2) * kScale);
  EXPECT_GT(litPixels(x0, y0, x1 + 1, y1 + 1), 100);
  EXPECT_EQ(litPixels(0, 0, kFrameW, kFrameH), litPixels(x0, y0, x1 + 1, y1 + 1)) << "text outside its box";
  // Centred: the ink is spread over both halves.
  EXPECT_GT(litPixels(x0, y0, (x0 + x1) / 2, y1), 20);
  EXPECT_GT(litPixels((x0 + x1) / 2, y0, x1, y1), 20);
}

TEST_F(LabelRender, TextColourAndNodeColourMultiply) {
  auto* label = scene()->addChild(Label::createWithTTF("MMMM", "OpenSans.ttf", 30));
  label->setPosition(80, 120);
  label->setTextColor({255, 200, 100, 255});
  label->setColor({255, 128, 0});
  render();
  Color4B brightest;
  ASSERT_GT(litPixels(0, 0, kFrameW, kFrameH, &brightest), 0);
  EXPECT_TRUE(near(brightest, {255, 100, 0, 255}, 2));
  label->setOpacity(0);
  EXPECT_EQ(render().drawCalls, 0);
}

// Rasterising is the costly part: each glyph is drawn once per font and pixel size, so a
// counting number costs new quads, not new glyphs or textures; colour, opacity, position and an
// unchanged text do not even lay the text out again.
TEST_F(LabelRender, GlyphsAreRasterisedOncePerFontAndSize) {
  engine::GlyphAtlas& glyphs = context_->glyphs();
  auto* label = scene()->addChild(Label::createWithTTF("0", "OpenSans.ttf", 30));
  ASSERT_EQ(glyphs.rasterizedGlyphs(), 1);
  ASSERT_EQ(label->layoutCount(), 1);
  label->setString("0");
  label->setColor({1, 2, 3});
  label->setTextColor({9, 9, 9, 255});
  label->setOpacity(100);
  label->setPosition(10, 10);
  label->setScale(2);
  render();
  render();
  EXPECT_EQ(label->layoutCount(), 1);

  const float narrow = label->getContentSize().width;
  label->setString("0000");
  EXPECT_EQ(glyphs.rasterizedGlyphs(), 1);
  EXPECT_EQ(label->glyphCount(), 4u);
  EXPECT_GT(label->getContentSize().width, 3 * narrow);
  const size_t pages = glyphs.pageCount();
  for (int n = 0; n <= 1000; n += 7) label->setString(std::to_string(n));
  EXPECT_EQ(glyphs.rasterizedGlyphs(), 10);  // the ten digits
  EXPECT_EQ(glyphs.pageCount(), pages);
  auto* other = scene()->addChild(Label::createWithTTF("987", "OpenSans.ttf", 30));
  EXPECT_EQ(glyphs.rasterizedGlyphs(), 10);
  EXPECT_EQ(other->getTexture(), label->getTexture());

  label->setFontSize(15);
  EXPECT_GT(glyphs.rasterizedGlyphs(), 10);
  EXPECT_LT(label->getContentSize().width, 3 * narrow);
  const int layouts = label->layoutCount();
  label->setAlignment(engine::TextAlignment::Left);
  EXPECT_EQ(label->layoutCount(), layouts + 1);
}

// Glyphs go into the spare rows below an atlas's image in its own texture, so a label between
// two sprites of that atlas costs no extra draw call, and the sprites still show their frames.
TEST_F(LabelRender, TextBatchesWithTheSpritesOfTheSharedAtlas) {
  auto* source = scene()->addChild(engine::LayerColor::create({200, 30, 30, 255}));
  render();
  const std::string sheet = tempDir() + "/sheet.png";
  ASSERT_TRUE(backend_->saveScreenshot(sheet));
  source->removeFromParent();
  step(1);

  context_->glyphs().shareSpareRowsOf(sheet, 64);
  engine::Texture* texture = context_->textures().addImage(sheet);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->pixelsHigh(), kFrameH + 64);
  auto* left = scene()->addChild(engine::Sprite::createWithTexture(texture));
  left->setAnchorPoint({0, 0});
  left->setScale(0.25f);
  auto* label = scene()->addChild(Label::createWithTTF("42", "OpenSans.ttf", 20));
  label->setPosition(100, 200);
  auto* right = scene()->addChild(engine::Sprite::createWithTexture(texture));
  right->setAnchorPoint({0, 0});
  right->setPosition(100, 0);
  right->setScale(0.25f);
  EXPECT_EQ(label->getTexture(), texture);
  EXPECT_EQ(render().drawCalls, 1);
  EXPECT_TRUE(near(probe(20, 20), {200, 30, 30, 255}, 2));
  EXPECT_TRUE(near(probe(120, 20), {200, 30, 30, 255}, 2));
  Color4B brightest;
  EXPECT_GT(litPixels(static_cast<int>(85 * kScale), static_cast<int>(25 * kScale), static_cast<int>(115 * kScale),
                      static_cast<int>(55 * kScale), &brightest),
            50);
}

// The shared rows lie below the atlas's own image: glyphs drawn there must leave every pixel of
// the image as it was, or sprites of the atlas show bits of text (a page placed at the top of
// the texture wrote over its first rows).
TEST_F(LabelRender, GlyphsInTheSharedRowsLeaveTheAtlasImageAsItWas) {
  auto* source = scene()->addChild(engine::LayerColor::create({200, 30, 30, 255}));
  render();
  const std::string sheet = tempDir() + "/sheet.png";
  ASSERT_TRUE(backend_->saveScreenshot(sheet));
  source->removeFromParent();
  step(1);

  context_->glyphs().shareSpareRowsOf(sheet, 64);
  engine::Texture* texture = context_->textures().addImage(sheet);
  ASSERT_NE(texture, nullptr);
  auto label = Label::createWithTTF("BEST 0 0 Hg", "OpenSans.ttf", 30);
  ASSERT_EQ(label->getTexture(), texture) << "the glyphs are not in the shared rows";
  ASSERT_GT(label->glyphCount(), 5u);
  // Only the image is drawn, its top row at the top of the frame: it must be the sheet alone.
  auto* sprite = scene()->addChild(engine::Sprite::createWithTexture(texture));
  sprite->setAnchorPoint({0, 1});
  sprite->setPosition(0, kDesignH);
  render();
  int changed = 0;
  for (int y = 0; y < kFrameH; ++y)
    for (int x = 0; x < kFrameW; ++x) changed += !near(backend_->pixelAt(x, y), {200, 30, 30, 255}, 2);
  EXPECT_EQ(changed, 0) << "pixels of the atlas image overwritten by glyphs";
}

// A page of its own (no shared rows here) takes glyphs side by side: the second glyph starts
// past the first one and its padding, never on top of it.
TEST_F(LabelRender, GlyphsOnANewPageDoNotOverlap) {
  engine::GlyphAtlas& glyphs = context_->glyphs();
  const std::string& font = glyphs.fontPath("OpenSans.ttf");
  ASSERT_FALSE(font.empty());
  std::vector<engine::GlyphAtlas::Glyph> drawn;
  for (char32_t c : {U'M', U'W', U'g', U'8'}) {
    const engine::GlyphAtlas::Glyph* g = glyphs.glyph(font, 40, c);
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->texture, nullptr);
    drawn.push_back(*g);
  }
  EXPECT_EQ(glyphs.pageCount(), 1u);
  for (size_t i = 0; i < drawn.size(); ++i)
    for (size_t j = i + 1; j < drawn.size(); ++j) {
      const auto& a = drawn[i];
      const auto& b = drawn[j];
      EXPECT_EQ(a.texture, b.texture);
      const bool apart = a.u1 <= b.u0 || b.u1 <= a.u0 || a.v1 <= b.v0 || b.v1 <= a.v0;
      EXPECT_TRUE(apart) << "glyphs " << i << " and " << j << " overlap";
    }
}

TEST_F(LabelRender, LinesStackAndEmptyTextHasNoWidth) {
  auto one = Label::createWithTTF("Line", "OpenSans.ttf", 20);
  auto two = Label::createWithTTF("Line\nLine", "OpenSans.ttf", 20);
  EXPECT_GT(two->getContentSize().height, 1.8f * one->getContentSize().height);
  EXPECT_FLOAT_EQ(two->getContentSize().width, one->getContentSize().width);

  auto* empty = scene()->addChild(Label::createWithTTF("", "OpenSans.ttf", 20));
  EXPECT_EQ(empty->getContentSize().width, 0);
  EXPECT_EQ(empty->getTexture(), nullptr);
  EXPECT_EQ(render().drawCalls, 0);
  empty->setString("x");
  EXPECT_GT(empty->getContentSize().width, 0);
}

TEST_F(LabelRender, MissingFontGivesAnEmptyLabel) {
  auto* label = scene()->addChild(Label::createWithTTF("text", "NoSuchFont.ttf", 20));
  EXPECT_EQ(label->getContentSize(), (engine::Size{0, 0}));
  EXPECT_EQ(label->getTexture(), nullptr);
  EXPECT_EQ(render().drawCalls, 0);
  // A font file that is not a font is refused the same way.
  std::FILE* f = std::fopen((tempDir() + "/fonts/Broken.ttf").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("not a font", f);
  std::fclose(f);
  label->setFontFile("Broken.ttf");
  EXPECT_EQ(label->getTexture(), nullptr);
  label->setFontFile("OpenSans.ttf");
  EXPECT_NE(label->getTexture(), nullptr);
}

}  // namespace
