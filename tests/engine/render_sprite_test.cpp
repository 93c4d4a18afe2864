// Pixels of software-rendered frames of sprites: tint, opacity, atlas regions, rotated and
// trimmed frames, z-order, and the backend's handling of texture state and coordinates.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/scene.h"
#include "engine/sprite.h"
#include "tests/engine/render_fixture.h"

namespace {

using engine::Color4B;
using engine::Sprite;
using engine::SpriteFrame;

constexpr Color4B kWhite{255, 255, 255, 255};
constexpr Color4B kBlack{0, 0, 0, 255};
constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};

struct SpriteRender : RenderTest {
  // Draws a green frame into img4x/pic.png under a fresh assets root searched in img4x.
  bool writePictureAsset() {
    scene()->addChild(engine::LayerColor::create({0, 90, 0, 255}));
    render();
    std::filesystem::create_directories(tempDir() + "/img4x");
    if (!backend_->saveScreenshot(tempDir() + "/img4x/pic.png")) return false;
    context_->files().setAssetsRoot(tempDir());
    context_->files().setSearchPaths({"img4x"});
    return true;
  }
};

TEST_F(SpriteRender, TintAndOpacityReachThePixels) {
  engine::Texture* white = solidTexture("white", 20, 20, kWhite);
  auto* bg = scene()->addChild(engine::LayerColor::create({0, 0, 200, 255}));
  (void)bg;
  auto* tinted = scene()->addChild(Sprite::createWithTexture(white));
  tinted->setPosition(30, 200);
  tinted->setColor({200, 40, 10});
  auto* faded = scene()->addChild(Sprite::createWithTexture(white));
  faded->setPosition(80, 200);
  faded->setOpacity(128);
  auto* both = scene()->addChild(Sprite::createWithTexture(white));
  both->setPosition(130, 200);
  both->setColor({0, 255, 0});
  both->setOpacity(64);
  render();

  EXPECT_TRUE(near(probe(30, 200), {200, 40, 10, 255}, 1));
  EXPECT_TRUE(near(probe(80, 200), {128, 128, 227, 255}));
  EXPECT_TRUE(near(probe(130, 200), {0, 64, 150, 255}));
  // 20 texels at content scale 2 are 10 units: the sprite ends 5 units from its centre.
  EXPECT_TRUE(near(probe(30 + 4.5f, 200), {200, 40, 10, 255}, 1));
  EXPECT_TRUE(near(probe(30 + 5.5f, 200), {0, 0, 200, 255}, 0));
}

TEST_F(SpriteRender, ContentSizeIsPixelsOverContentScale) {
  engine::Texture* t = solidTexture("t", 30, 18, kWhite);
  auto sprite = Sprite::createWithTexture(t);
  EXPECT_EQ(sprite->getContentSize(), (engine::Size{15, 9}));
  EXPECT_EQ(sprite->getAnchorPoint(), (engine::Vec2{0.5f, 0.5f}));
}

// Frames of irregular widths in a texture whose width is no power of two, every texel of its
// own colour: each pixel of a drawn frame shows the texel nearest-sampled under it, at unit
// scale and enlarged, with no texel of a neighbour at the edges.
TEST_F(SpriteRender, AtlasFramesSampleExactlyTheirOwnTexels) {
  const int widths[] = {3, 5, 7, 2, 9, 6, 11, 4};
  const int frameH = 6, texW = 3 + 5 + 7 + 2 + 9 + 6 + 11 + 4 + 1, texH = frameH + 1;
  std::vector<int> starts;
  for (int x = 0, i = 0; i < 8; x += widths[i++]) starts.push_back(x);
  // A texel's colour says where it is; the spare row and column are white.
  auto texel = [](int x, int y) {
    return Color4B{static_cast<uint8_t>(5 * x + 10), static_cast<uint8_t>(30 * y + 20), 90, 255};
  };
  engine::Texture* atlas = makeTexture(
      "atlas", texW, texH, [&](int x, int y) { return y >= frameH || x >= texW - 1 ? kWhite : texel(x, y); });

  for (int scale : {1, 3}) {
    SCOPED_TRACE(scale);
    scene()->removeAllChildren();
    std::vector<Sprite*> sprites;
    for (int i = 0; i < 8; ++i) {
      SpriteFrame f;
      f.texture = atlas;
      f.rect = {static_cast<float>(starts[i]), 0, static_cast<float>(widths[i]), frameH};
      f.originalSize = f.rect.size;
      auto* s = scene()->addChild(Sprite::createWithSpriteFrame(f));
      s->setAnchorPoint({0, 0});
      s->setPosition(3 + 18.5f * (i % 4), 20 + 60.5f * (i / 4));
      s->setScale(static_cast<float>(scale));
      sprites.push_back(s);
    }
    render();
    for (int i = 0; i < 8; ++i) {
      SCOPED_TRACE(i);
      const engine::Rect box = sprites[i]->getBoundingBox();
      const int x0 = static_cast<int>(std::lround(box.minX() * kScale));
      const int y0 = static_cast<int>(std::lround((kDesignH - box.maxY()) * kScale));
      const int w = widths[i] * scale, h = frameH * scale;
      int wrong = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          if (!(backend_->pixelAt(x0 + x, y0 + y) == texel(starts[i] + x / scale, y / scale))) ++wrong;
      EXPECT_EQ(wrong, 0) << "frame at " << x0 << "," << y0;
      // The pixels just outside stay black.
      EXPECT_EQ(backend_->pixelAt(x0 + w, y0 + h / 2), kBlack);
      EXPECT_EQ(backend_->pixelAt(x0 + w / 2, y0 + h), kBlack);
    }
  }
}

// A frame stored turned 90° clockwise is drawn upright. The image as drawn is 16 x 8 texels:
// red top-left, green top-right, blue bottom-left, white bottom-right.
TEST_F(SpriteRender, RotatedFrameIsDrawnTurnedBack) {
  const int w = 16, h = 8;
  auto image = [&](int x, int y) { return y < h / 2 ? (x < w / 2 ? kRed : kGreen) : (x < w / 2 ? kBlue : kWhite); };
  // Stored (sx, sy) holds image (sy, h - 1 - sx), in a texture with a border that must not show.
  engine::Texture* t = makeTexture("rot", h + 2, w + 2, [&](int sx, int sy) {
    if (sx == 0 || sy == 0 || sx > h || sy > w) return Color4B{255, 0, 255, 255};
    return image(sy - 1, h - sx);
  });
  SpriteFrame f;
  f.texture = t;
  f.rect = {1, 1, static_cast<float>(w), static_cast<float>(h)};
  f.rotated = true;
  f.originalSize = {static_cast<float>(w), static_cast<float>(h)};
  auto* s = scene()->addChild(Sprite::createWithSpriteFrame(f));
  EXPECT_EQ(s->getContentSize(), (engine::Size{8, 4}));
  s->setPosition(80, 120);
  s->setScale(3);  // 24 x 12 units
  render();
  EXPECT_EQ(probe(74, 123), kRed);
  EXPECT_EQ(probe(86, 123), kGreen);
  EXPECT_EQ(probe(74, 117), kBlue);
  EXPECT_EQ(probe(86, 117), kWhite);
  // The flipped sprite shows the mirror image.
  s->setFlippedX(true);
  render();
  EXPECT_EQ(probe(74, 123), kGreen);
  EXPECT_EQ(probe(86, 117), kBlue);
}

// A trimmed frame keeps the untrimmed size and is drawn where its offset puts it.
TEST_F(SpriteRender, TrimmedFrameKeepsItsPlaceInTheOriginal) {
  engine::Texture* t = solidTexture("trim", 4, 4, kGreen);
  SpriteFrame f;
  f.texture = t;
  f.rect = {0, 0, 4, 4};
  f.originalSize = {8, 8};
  f.offset = {2, 2};  // the trimmed centre is 2 px right of and 2 px above the original's
  auto* s = scene()->addChild(Sprite::createWithSpriteFrame(f));
  EXPECT_EQ(s->getContentSize(), (engine::Size{4, 4}));
  s->setAnchorPoint({0, 0});
  s->setPosition(40, 40);
  s->setScale(5);  // 20 x 20 units, the image in the upper-right quarter
  render();
  EXPECT_EQ(probe(55, 55), kGreen);
  EXPECT_EQ(probe(45, 55), kBlack);
  EXPECT_EQ(probe(55, 45), kBlack);
  EXPECT_EQ(probe(45, 45), kBlack);
}

TEST_F(SpriteRender, SiblingsDrawInZOrderThenArrival) {
  engine::Texture* white = solidTexture("white", 20, 20, kWhite);
  auto add = [&](float x, Color4B c, int z) {
    auto* s = scene()->addChild(Sprite::createWithTexture(white), z);
    s->setPosition(x, 120);
    s->setColor({c.r, c.g, c.b});
    return s;
  };
  add(50, kRed, 1);  // first, but above the next one
  add(56, kGreen, 0);
  add(100, kBlue, 0);  // same z: the later one is on top
  add(106, kGreen, 0);
  auto* moved = add(150, kRed, 0);
  add(156, kBlue, 0);
  moved->setLocalZOrder(2);  // a later change of z reorders too
  render();
  EXPECT_EQ(probe(53, 120), kRed);
  EXPECT_EQ(probe(103, 120), kGreen);
  EXPECT_EQ(probe(153, 120), kRed);
}

// The software renderer tints by the texture's colour mod; a tinted run of a texture must not
// tint a later untinted run of the same texture.
TEST_F(SpriteRender, TintDoesNotLeakIntoALaterBatchOfTheSameTexture) {
  engine::Texture* white = solidTexture("white", 20, 20, kWhite);
  engine::Texture* other = solidTexture("other", 4, 4, kWhite);
  auto* a = scene()->addChild(Sprite::createWithTexture(white));
  a->setPosition(30, 120);
  a->setColor({255, 0, 0});
  a->setOpacity(200);
  auto* b = scene()->addChild(Sprite::createWithTexture(other));
  b->setPosition(80, 120);
  auto* c = scene()->addChild(Sprite::createWithTexture(white));
  c->setPosition(130, 120);
  const engine::RenderStats stats = render();
  EXPECT_EQ(stats.drawCalls, 3);
  EXPECT_EQ(stats.triangles, 6);
  EXPECT_EQ(probe(130, 120), kWhite);
  EXPECT_TRUE(near(probe(30, 120), {200, 0, 0, 255}));
}

// Texture coordinates past [0, 1] make the software renderer refuse a whole call; the backend
// clamps them, so the quad still draws (its edge texels stretched).
TEST_F(SpriteRender, OutOfRangeTextureCoordinatesStillDraw) {
  engine::Texture* t = makeTexture("half", 2, 1, [](int x, int) { return x == 0 ? kRed : kGreen; });
  engine::RenderQueue q;
  const Color4B c = kWhite;
  const engine::Vertex quad[4] = {
      {10, 110, c, -0.5f, 1}, {110, 110, c, 1.5f, 1}, {110, 10, c, 1.5f, 0}, {10, 10, c, -0.5f, 0}};
  q.addQuad(t, engine::BlendMode::Alpha, quad);
  const engine::RenderStats stats = backend_->renderFrame(q);
  EXPECT_EQ(stats.drawCalls, 1);
  EXPECT_EQ(backend_->pixelAt(20, 60), kRed);
  EXPECT_EQ(backend_->pixelAt(100, 60), kGreen);
}

TEST_F(SpriteRender, AdditiveBlendAddsLight) {
  engine::Texture* white = solidTexture("white", 20, 20, kWhite);
  scene()->addChild(engine::LayerColor::create({100, 0, 0, 255}));
  auto* s = scene()->addChild(Sprite::createWithTexture(white));
  s->setPosition(80, 120);
  s->setColor({0, 100, 50});
  s->setBlendMode(engine::BlendMode::Additive);
  render();
  EXPECT_TRUE(near(probe(80, 120), {100, 100, 50, 255}));
}

TEST_F(SpriteRender, MissingImageOrFrameGivesAnEmptySprite) {
  auto* file = scene()->addChild(Sprite::create("no_such_image.png"));
  auto* frame = scene()->addChild(Sprite::createWithSpriteFrameName("no_such_frame.png"));
  EXPECT_EQ(file->getContentSize(), (engine::Size{0, 0}));
  EXPECT_EQ(frame->getContentSize(), (engine::Size{0, 0}));
  EXPECT_EQ(file->getTexture(), nullptr);

  // A bad name keeps the frame already shown.
  engine::Texture* t = solidTexture("t", 8, 8, kWhite);
  SpriteFrame f = engine::wholeTextureFrame(t);
  context_->frames().addSpriteFrame("known.png", f);
  auto* s = scene()->addChild(Sprite::createWithSpriteFrameName("known.png"));
  EXPECT_FALSE(s->setSpriteFrame("unknown.png"));
  EXPECT_EQ(s->getTexture(), t);
  EXPECT_EQ(s->getContentSize(), (engine::Size{4, 4}));

  const engine::RenderStats stats = render();
  EXPECT_EQ(stats.drawCalls, 1);  // only the good sprite
}

// The screenshot is the frame: decoding it gives the probed pixels back.
TEST_F(SpriteRender, ScreenshotHoldsTheFrame) {
  engine::Texture* white = solidTexture("white", 20, 20, kWhite);
  auto* s = scene()->addChild(Sprite::createWithTexture(white));
  s->setPosition(40, 200);
  s->setColor({10, 200, 90});
  render();
  const std::string path = tempDir() + "/shot.png";
  ASSERT_TRUE(backend_->saveScreenshot(path));
  std::optional<engine::ImageData> image = backend_->decodeFile(path);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->width, kFrameW);
  ASSERT_EQ(image->height, kFrameH);
  for (auto [x, y] : {std::pair{80, 80}, std::pair{5, 5}}) {
    const uint8_t* p = &image->rgba[(static_cast<size_t>(y) * kFrameW + x) * 4];
    EXPECT_EQ((Color4B{p[0], p[1], p[2], p[3]}), backend_->pixelAt(x, y));
  }
  EXPECT_EQ(backend_->pixelAt(80, 80), (Color4B{10, 200, 90, 255}));
  EXPECT_FALSE(backend_->saveScreenshot(tempDir() + "/no/such/folder/shot.png"));
}

// An image file loads through the search paths, now or on the worker thread; the asynchronous
// completion runs on the main thread during a frame.
TEST_F(SpriteRender, ImageFilesLoadThroughSearchPathsAndAsynchronously) {
  ASSERT_TRUE(writePictureAsset());

  auto sprite = Sprite::create("pic.png");
  EXPECT_EQ(sprite->getContentSize(), (engine::Size{kFrameW / kScale, kFrameH / kScale}));

  const std::thread::id main = std::this_thread::get_id();
  std::thread::id calledOn;
  engine::Texture* loaded = nullptr;
  int calls = 0;
  context_->textures().addImageAsync("pic2.png", [&](engine::Texture*) { ++calls; });  // missing
  std::filesystem::copy_file(tempDir() + "/img4x/pic.png", tempDir() + "/img4x/async.png");
  context_->textures().addImageAsync("async.png", [&](engine::Texture* t) {
    calledOn = std::this_thread::get_id();
    loaded = t;
    ++calls;
  });
  context_->textures().waitForAsyncLoads();
  EXPECT_EQ(calls, 0);  // nothing before a frame
  step(1);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(calledOn, main);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->pixelsWide(), kFrameW);
  EXPECT_EQ(context_->textures().getTextureForKey("async.png"), loaded);
}

// A file that is not an image fails its load softly, on the worker thread as on the main one,
// and the worker's failure leaves nothing behind when it ends (the sanitizer build checks).
TEST_F(SpriteRender, ABrokenImageFailsItsLoadAndLeaksNothing) {
  std::filesystem::create_directories(tempDir() + "/img4x");
  std::ofstream(tempDir() + "/img4x/broken.png") << "\x89PNG but not really";
  context_->files().setAssetsRoot(tempDir());
  context_->files().setSearchPaths({"img4x"});
  int calls = 0;
  engine::Texture* loaded = reinterpret_cast<engine::Texture*>(1);
  context_->textures().addImageAsync("broken.png", [&](engine::Texture* t) {
    loaded = t;
    ++calls;
  });
  context_->textures().waitForAsyncLoads();
  step(1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(loaded, nullptr);
  EXPECT_EQ(context_->textures().addImage("broken.png"), nullptr);
}

}  // namespace

// Without a worker thread (the browser build), the same loads decode on the main thread; waiting
// for them returns, and the callbacks still come in the next frame, never inside the request.
TEST_F(SpriteRender, WithoutAWorkerThreadAsynchronousLoadsCompleteInTheNextFrame) {
  ASSERT_TRUE(writePictureAsset());
  context_->textures().setWorkerThreadEnabled(false);

  engine::Texture* loaded = nullptr;
  int calls = 0;
  context_->textures().addImageAsync("missing.png", [&](engine::Texture* t) { calls += t ? 100 : 1; });
  context_->textures().addImageAsync("pic.png", [&](engine::Texture* t) {
    loaded = t;
    ++calls;
  });
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(context_->textures().hasPendingLoads());
  context_->textures().waitForAsyncLoads();
  EXPECT_EQ(calls, 0);
  step(1);
  EXPECT_EQ(calls, 2);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->pixelsWide(), kFrameW);
  EXPECT_FALSE(context_->textures().hasPendingLoads());

  // A load asked for after the wait is decoded by the next frame's poll.
  context_->textures().addImageAsync("pic.png", [&](engine::Texture* t) { calls += t == loaded ? 10 : 1000; });
  step(1);
  EXPECT_EQ(calls, 12);
}
