// Decoding ahead: a preloaded image is decoded once, a later load waits for that decode, and
// nothing else waits for it; a preload may shrink the image.
#include <atomic>
#include <filesystem>
#include <fstream>

#include "engine/files.h"
#include "engine/texture_cache.h"
#include "tests/engine/decode_gate.h"
#include "tests/engine/engine_fixture.h"

namespace {

namespace fs = std::filesystem;

class SizedTexture final : public engine::Texture {
 public:
  SizedTexture(int w, int h) : Texture(w, h) {}
};

// Every file decodes to an 8 x 6 image; decodes are counted, and "slow.png" takes until it
// is let go.
class CountingBackend final : public engine::TextureBackend {
 public:
  std::optional<engine::ImageData> decodeFile(const std::string& path) const override {
    if (fs::path(path).filename() == "slow.png") gate.wait();
    ++decodes;
    if (!fs::exists(path)) return std::nullopt;
    engine::ImageData image;
    image.width = 8;
    image.height = 6;
    image.rgba.assign(8 * 6 * 4, 255);
    return image;
  }
  std::shared_ptr<engine::Texture> createTexture(const engine::ImageData& image) override {
    return std::make_shared<SizedTexture>(image.width, image.height);
  }
  bool updateTexture(engine::Texture&, int, int, const engine::ImageData&) override { return false; }
  void letGo() { gate.open(); }
  mutable std::atomic<int> decodes{0};
  DecodeGate gate;
};

class TexturePreload : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    dir_ = fs::temp_directory_path() / ("nf-preload-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    for (const char* name : {"a.png", "b.png", "slow.png"}) std::ofstream(dir_ / name) << "x";
    context_->files().setAssetsRoot(dir_.string());
    context_->textures().setBackend(&backend_);
  }
  void TearDown() override {
    backend_.letGo();
    context_->textures().waitForAsyncLoads();
    context_->textures().setBackend(nullptr);
    EngineTest::TearDown();
    fs::remove_all(dir_);
  }
  CountingBackend backend_;
  fs::path dir_;
};

TEST_F(TexturePreload, ALoadAfterAPreloadWaitsForItInsteadOfDecodingAgain) {
  engine::TextureCache& textures = context_->textures();
  textures.preloadImage("a.png");
  EXPECT_FALSE(textures.hasPendingLoads());  // nobody waits for a preload
  engine::Texture* a = textures.addImage("a.png");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->pixelsWide(), 8);
  EXPECT_EQ(backend_.decodes, 1);
  step(2);  // the finished preload is polled: same texture, no new decode
  EXPECT_EQ(textures.addImage("a.png"), a);
  EXPECT_EQ(backend_.decodes, 1);
  textures.preloadImage("a.png");  // already loaded: nothing to do
  EXPECT_EQ(backend_.decodes, 1);
}

TEST_F(TexturePreload, APreloadCanShrinkAndALoadWithACallbackIsAwaited) {
  engine::TextureCache& textures = context_->textures();
  textures.preloadImage("a.png", 0.5f);
  engine::Texture* loaded = nullptr;
  textures.addImageAsync("b.png", [&](engine::Texture* t) { loaded = t; });
  EXPECT_TRUE(textures.hasPendingLoads());
  textures.waitForAsyncLoads();
  step(1);
  ASSERT_NE(loaded, nullptr);
  EXPECT_FALSE(textures.hasPendingLoads());
  engine::Texture* a = textures.addImage("a.png");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->pixelsWide(), 4);
  EXPECT_EQ(a->pixelsHigh(), 3);
  // A missing file preloaded fails like a load does: no texture, and it is not decoded twice.
  textures.preloadImage("missing.png");
  EXPECT_EQ(textures.addImage("missing.png"), nullptr);
}

// A load of an image whose decode has not started yet does it at once instead of waiting for
// the decodes queued before it; a load with a callback taken over still gets its callback.
TEST_F(TexturePreload, ALoadTakesOverADecodeStillQueued) {
  engine::TextureCache& textures = context_->textures();
  textures.preloadImage("slow.png");
  bool called = false;
  textures.addImageAsync("b.png", [&](engine::Texture* t) { called = t != nullptr; });
  textures.preloadImage("a.png");
  EXPECT_NE(textures.addImage("a.png"), nullptr);  // would hang if it waited behind slow.png
  EXPECT_NE(textures.addImage("b.png"), nullptr);
  backend_.letGo();
  textures.waitForAsyncLoads();
  step(1);
  EXPECT_TRUE(called);
  EXPECT_NE(textures.addImage("slow.png"), nullptr);
  EXPECT_EQ(backend_.decodes, 3);
}

// The window loop sleeps while the director is idle: an image load whose callback is still to
// run must keep it awake (else the splash waits for a touch to route), a preload must not.
TEST_F(TexturePreload, AnImageLoadWithACallbackPendingKeepsTheDirectorAwake) {
  engine::TextureCache& textures = context_->textures();
  ASSERT_TRUE(director().isIdle());
  textures.preloadImage("slow.png");
  EXPECT_TRUE(director().isIdle()) << "nobody waits for a preload";
  bool called = false;
  textures.addImageAsync("b.png", [&](engine::Texture* t) { called = t != nullptr; });
  EXPECT_FALSE(director().isIdle()) << "decoding, its callback still to run";
  step(3);
  EXPECT_FALSE(called);  // queued behind the held decode
  EXPECT_FALSE(director().isIdle());
  backend_.letGo();
  textures.waitForAsyncLoads();
  EXPECT_FALSE(director().isIdle()) << "decoded, its callback still to run";
  step(1);
  EXPECT_TRUE(called);
  EXPECT_TRUE(director().isIdle());
}

}  // namespace
