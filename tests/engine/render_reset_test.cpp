// A graphics reset on the headless backend: the software renderer is destroyed and made again
// (as the browser host does when WebGL comes back), every texture comes back transparent behind
// the same object, and Context::restoreTextures() gives them their pixels again, so the frame
// drawn after it is the frame drawn before, pixel for pixel.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/glyph_atlas.h"
#include "engine/label.h"
#include "engine/sprite.h"
#include "tests/engine/render_fixture.h"

namespace {

using engine::Color4B;
using engine::WindowEvent;

class GraphicsResetRender : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (!installFont()) GTEST_SKIP() << "no OpenSans font installed";
    std::filesystem::create_directories(tempDir() + "/img4x");
  }

  // Writes img4x/NAME as PNG: the frame with a few coloured blocks on `background`.
  void writeImage(const std::string& name, Color4B background, Color4B block) {
    engine::Node* layer = scene()->addChild(engine::LayerColor::create(background));
    for (int i = 0; i < 4; ++i) {
      auto* b = layer->addChild(engine::LayerColor::create(block, 10.0f + 7 * i, 12.0f + 9 * i));
      b->setPosition(8.0f + 37 * i, 20.0f + 45 * i);
    }
    render();
    ASSERT_TRUE(backend_->saveScreenshot(tempDir() + "/img4x/" + name));
    layer->removeFromParent();
    step(1);
  }

  std::vector<Color4B> frame() {
    render();
    std::vector<Color4B> pixels;
    pixels.reserve(static_cast<size_t>(kFrameW) * kFrameH);
    for (int y = 0; y < kFrameH; ++y)
      for (int x = 0; x < kFrameW; ++x) pixels.push_back(backend_->pixelAt(x, y));
    return pixels;
  }

  static int differing(const std::vector<Color4B>& a, const std::vector<Color4B>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += !(a[i] == b[i]);
    return n + static_cast<int>(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
  }

  // Makes the renderer again and takes the one event it reports.
  void resetGraphics() {
    context_->textures().finishDecodesIntoTextures();
    std::string error;
    ASSERT_TRUE(backend_->recreateRenderer(&error)) << error;
    const std::vector<WindowEvent> events = backend_->pollEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, WindowEvent::Kind::GraphicsReset);
    EXPECT_TRUE(backend_->pollEvents().empty()) << "reported once";
  }

  engine::Sprite* addSprite(engine::Texture* texture, float x, float y, float scale) {
    auto* s = scene()->addChild(engine::Sprite::createWithTexture(texture));
    s->setAnchorPoint({0, 0});
    s->setPosition(x, y);
    s->setScale(scale);
    return s;
  }
};

// Every kind of texture the game draws: an image with the glyph atlas in its spare rows, an
// image shrunk as it was decoded ahead, pixels made in memory and kept, and a glyph page of its
// own for text too tall for the spare rows.
TEST_F(GraphicsResetRender, TheFrameIsTheSameAfterTheRendererIsMadeAgain) {
  writeImage("sheet.png", {200, 40, 30, 255}, {20, 220, 90, 255});
  writeImage("page.png", {30, 60, 210, 255}, {250, 250, 40, 255});
  engine::TextureCache& textures = context_->textures();
  context_->glyphs().shareSpareRowsOf("sheet.png", 64);
  engine::Texture* sheet = textures.addImage("sheet.png");
  textures.preloadImage("page.png", 0.5f);
  engine::Texture* page = textures.addImage("page.png");
  ASSERT_TRUE(sheet && page);
  ASSERT_EQ(sheet->pixelsHigh(), kFrameH + 64);
  ASSERT_EQ(page->pixelsWide(), kFrameW / 2);

  engine::ImageData checks;
  checks.width = checks.height = 16;
  checks.rgba.assign(16 * 16 * 4, 255);
  for (int i = 0; i < 16 * 16; ++i)
    if ((i % 16 + i / 16) % 2) checks.rgba[i * 4 + 1] = 0;
  engine::Texture* kept = textures.addTexture("checks", backend_->createTexture(checks), checks);

  addSprite(sheet, 0, 0, 0.25f);
  addSprite(page, 80, 0, 0.5f);
  addSprite(kept, 10, 150, 2);
  auto* score = scene()->addChild(engine::Label::createWithTTF("Score 42", "OpenSans.ttf", 16));
  score->setPosition(100, 200);
  auto* big = scene()->addChild(engine::Label::createWithTTF("Wq", "OpenSans.ttf", 60));
  big->setPosition(110, 140);
  big->setTextColor({255, 230, 120, 255});
  ASSERT_EQ(score->getTexture(), sheet);
  ASSERT_NE(big->getTexture(), sheet) << "the tall glyphs are meant for a page of their own";
  ASSERT_EQ(context_->glyphs().pageCount(), 2u);

  const std::vector<Color4B> before = frame();
  resetGraphics();
  EXPECT_GT(differing(frame(), before), 1000) << "the reset left the textures as they were";

  const int rasterized = context_->glyphs().rasterizedGlyphs();
  EXPECT_EQ(context_->restoreTextures(), 0);
  EXPECT_EQ(differing(frame(), before), 0);
  // The nodes kept their textures: the same objects, filled in place.
  EXPECT_EQ(textures.getTextureForKey("sheet.png"), sheet);
  EXPECT_EQ(score->getTexture(), sheet);
  EXPECT_EQ(context_->glyphs().rasterizedGlyphs(), rasterized) << "glyphs drawn again are not new glyphs";

  // And the next reset comes back the same way.
  resetGraphics();
  EXPECT_EQ(context_->restoreTextures(), 0);
  EXPECT_EQ(differing(frame(), before), 0);
}

// A decode still running when the device resets lands in the texture made for it meanwhile,
// which was made again with the others.
TEST_F(GraphicsResetRender, ALoadInFlightLandsInItsRemadeTexture) {
  writeImage("sheet.png", {200, 40, 30, 255}, {20, 220, 90, 255});
  engine::Texture* loaded = nullptr;
  context_->textures().addImageAsync("sheet.png", [&](engine::Texture* t) { loaded = t; });
  resetGraphics();
  EXPECT_EQ(context_->restoreTextures(), 0);
  context_->textures().waitForAsyncLoads();
  step(1);
  ASSERT_NE(loaded, nullptr);
  addSprite(loaded, 0, 0, 0.5f);
  render();
  EXPECT_TRUE(near(probe(60, 100), {200, 40, 30, 255}, 0));
  EXPECT_TRUE(near(probe(27, 38), {20, 220, 90, 255}, 0));  // the middle of the second block
}

// The same backend as seen by a cache on a renderer whose textures live on the GPU (the desktop
// window's): no texture memory to decode into, so every image goes through a picture and comes
// back by a decode and an update.
class ThroughPictures : public engine::TextureBackend, public engine::FontRasterizer {
 public:
  explicit ThroughPictures(engine::SdlBackend& inner) : inner_(inner) {}
  std::optional<engine::ImageData> decodeFile(const std::string& path) const override {
    return inner_.decodeFile(path);
  }
  std::optional<engine::ImageData> decodeFileAtScale(const std::string& path, float scale) const override {
    return inner_.decodeFileAtScale(path, scale);
  }
  std::shared_ptr<engine::Texture> createTexture(const engine::ImageData& image) override {
    return inner_.createTexture(image);
  }
  std::shared_ptr<engine::Texture> createBlankTexture(int width, int height) override {
    return inner_.createBlankTexture(width, height);
  }
  bool updateTexture(engine::Texture& texture, int x, int y, const engine::ImageData& image) override {
    return inner_.updateTexture(texture, x, y, image);
  }
  bool decodesIntoTextures() const override { return false; }
  std::optional<engine::FontFace> fontFace(const std::string& font, int size) override {
    return inner_.fontFace(font, size);
  }
  std::optional<engine::GlyphImage> rasterizeGlyph(const std::string& font, int size, char32_t c) override {
    return inner_.rasterizeGlyph(font, size, c);
  }
  int kerning(const std::string& font, int size, char32_t left, char32_t right) override {
    return inner_.kerning(font, size, left, right);
  }
  int lineWidth(const std::string& font, int size, const std::string& line) override {
    return inner_.lineWidth(font, size, line);
  }

 private:
  engine::SdlBackend& inner_;
};

// On such a backend, images loaded on the worker thread (one of them with the glyph atlas in its
// spare rows, one still decoding when the reset comes) come back as they were drawn.
TEST_F(GraphicsResetRender, ThroughPicturesAnAsynchronousLoadComesBackAsItWas) {
  writeImage("sheet.png", {200, 40, 30, 255}, {20, 220, 90, 255});
  writeImage("page.png", {30, 60, 210, 255}, {250, 250, 40, 255});
  writeImage("late.png", {90, 20, 160, 255}, {240, 240, 240, 255});
  ThroughPictures pictures(*backend_);
  engine::TextureCache& textures = context_->textures();
  textures.setBackend(&pictures);
  ASSERT_FALSE(textures.backend()->decodesIntoTextures());
  context_->glyphs().shareSpareRowsOf("sheet.png", 64);
  engine::Texture *sheet = nullptr, *page = nullptr, *late = nullptr;
  textures.addImageAsync("sheet.png", [&](engine::Texture* t) { sheet = t; });
  textures.addImageAsync("page.png", [&](engine::Texture* t) { page = t; });
  textures.waitForAsyncLoads();
  step(1);
  ASSERT_TRUE(sheet && page);
  ASSERT_EQ(sheet->pixelsHigh(), kFrameH + 64);
  addSprite(sheet, 0, 0, 0.25f);
  addSprite(page, 80, 0, 0.25f);
  auto* score = scene()->addChild(engine::Label::createWithTTF("Score 42", "OpenSans.ttf", 16));
  score->setPosition(100, 200);
  ASSERT_EQ(score->getTexture(), sheet);
  const std::vector<Color4B> before = frame();

  textures.addImageAsync("late.png", [&](engine::Texture* t) { late = t; });
  resetGraphics();
  EXPECT_GT(differing(frame(), before), 1000) << "the reset left the textures as they were";
  EXPECT_EQ(context_->restoreTextures(), 0);
  textures.waitForAsyncLoads();
  step(1);
  EXPECT_EQ(differing(frame(), before), 0);
  ASSERT_NE(late, nullptr);
  addSprite(late, 0, 120, 0.5f);
  render();
  EXPECT_TRUE(near(probe(60, 220), {90, 20, 160, 255}, 0));
  EXPECT_TRUE(near(probe(27, 158), {240, 240, 240, 255}, 0));  // the middle of its second block
  textures.setBackend(backend_.get());
}

// What cannot be made again is reported, stays transparent, and keeps nothing else from
// coming back: pixels made in memory without keeping them, and a file gone since.
TEST_F(GraphicsResetRender, WhatCannotBeMadeAgainIsReportedAndTheRestComesBack) {
  writeImage("sheet.png", {200, 40, 30, 255}, {20, 220, 90, 255});
  writeImage("gone.png", {30, 60, 210, 255}, {250, 250, 40, 255});
  engine::Texture* sheet = context_->textures().addImage("sheet.png");
  engine::Texture* gone = context_->textures().addImage("gone.png");
  ASSERT_TRUE(sheet && gone);
  addSprite(sheet, 0, 0, 0.25f);
  addSprite(gone, 80, 0, 0.25f);
  addSprite(solidTexture("memory", 8, 8, {255, 255, 255, 255}), 0, 200, 2);
  std::filesystem::remove(tempDir() + "/img4x/gone.png");

  resetGraphics();
  EXPECT_EQ(context_->restoreTextures(), 2);
  render();
  EXPECT_TRUE(near(probe(20, 40), {200, 40, 30, 255}, 0));
  EXPECT_TRUE(near(probe(100, 40), {0, 0, 0, 255}, 0)) << "the lost file's sprite draws nothing";
  EXPECT_TRUE(near(probe(4, 204), {0, 0, 0, 255}, 0));
}

}  // namespace
