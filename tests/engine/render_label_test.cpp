// Labels: the box of the rasterised text, its colour, and when the texture is rebuilt.
#include "engine/label.h"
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
  // Rasterised at 20 x 2 pixels: the box is the texture's size over the content scale.
  ASSERT_NE(label->getTexture(), nullptr);
  EXPECT_FLOAT_EQ(box.width * kScale, label->getTexture()->pixelsWide());
  EXPECT_FLOAT_EQ(box.height * kScale, label->getTexture()->pixelsHigh());
  EXPECT_GT(box.height, 20.0f);  // ascent plus descent of a 20-unit font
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

// Rasterising is the costly part: it happens again only when text, font, size or alignment
// change; colour, opacity, position and an unchanged text only tint or move the quad.
TEST_F(LabelRender, TextureIsRebuiltOnlyWhenTheTextChanges) {
  auto* label = scene()->addChild(Label::createWithTTF("0", "OpenSans.ttf", 30));
  ASSERT_EQ(label->rasterizeCount(), 1);
  const engine::Texture* first = label->getTexture();
  label->setString("0");
  label->setColor({1, 2, 3});
  label->setTextColor({9, 9, 9, 255});
  label->setOpacity(100);
  label->setPosition(10, 10);
  label->setScale(2);
  render();
  render();
  EXPECT_EQ(label->rasterizeCount(), 1);
  EXPECT_EQ(label->getTexture(), first);

  const float narrow = label->getContentSize().width;
  label->setString("0000");
  EXPECT_EQ(label->rasterizeCount(), 2);
  EXPECT_GT(label->getContentSize().width, 3 * narrow);
  label->setFontSize(15);
  EXPECT_EQ(label->rasterizeCount(), 3);
  EXPECT_LT(label->getContentSize().width, 3 * narrow);
  label->setAlignment(engine::TextAlignment::Left);
  EXPECT_EQ(label->rasterizeCount(), 4);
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
