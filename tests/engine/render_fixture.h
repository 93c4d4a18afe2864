#pragma once
// A fresh engine context drawn by the headless SDL backend. The design space is 160 x 240
// units shown on a 320 x 480 frame with content scale 2, so one texel of the 2x artwork is one
// frame pixel and pixel probes are exact.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/context.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/render_queue.h"
#include "engine/scene.h"
#include "engine/sdl/sdl_backend.h"
#include "engine/sprite_frame_cache.h"
#include "engine/texture_cache.h"

class RenderTest : public ::testing::Test {
 protected:
  static constexpr int kFrameW = 320, kFrameH = 480;
  static constexpr float kDesignW = 160, kDesignH = 240;
  static constexpr float kScale = 2;  // frame pixels per design unit, and the content scale

  void SetUp() override {
    std::string error;
    engine::BackendOptions options;
    options.headless = true;
    options.frameSize = {kFrameW, kFrameH};
    backend_ = engine::SdlBackend::create(options, &error);
    ASSERT_TRUE(backend_) << error;
    context_ = std::make_unique<engine::Context>();
    context_->textures().setBackend(backend_.get());
    director().setView(std::make_unique<engine::View>("test", engine::Size{kFrameW, kFrameH}));
    director().setDesignResolutionSize(kDesignW, kDesignH, engine::ResolutionPolicy::SHOW_ALL);
    director().setContentScaleFactor(kScale);
    auto scene = engine::Scene::create();
    scene_ = scene.get();
    director().runWithScene(std::move(scene));
    director().applyPendingChanges();
  }

  void TearDown() override {
    context_.reset();
    backend_.reset();
    if (!tempDir_.empty()) std::filesystem::remove_all(tempDir_);
  }

  engine::Director& director() { return context_->director(); }
  engine::Scene* scene() { return scene_; }
  void step(int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i) director().tick(dt);
  }

  // Draws the running scene; the stats of that frame.
  engine::RenderStats render() {
    queue_.clear();
    director().render(queue_);
    return backend_->renderFrame(queue_);
  }
  // The pixel under a point of the design space (y up).
  engine::Color4B probe(float x, float y) {
    return backend_->pixelAt(static_cast<int>(x * kScale), static_cast<int>((kDesignH - y) * kScale));
  }

  // A texture of w x h pixels filled by `paint(x, y)` (y down), registered under `key`.
  template <class Paint>
  engine::Texture* makeTexture(const std::string& key, int w, int h, Paint paint) {
    engine::ImageData image;
    image.width = w;
    image.height = h;
    image.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const engine::Color4B c = paint(x, y);
        uint8_t* p = &image.rgba[(static_cast<size_t>(y) * w + x) * 4];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
      }
    return context_->textures().addTexture(key, backend_->createTexture(image));
  }
  engine::Texture* solidTexture(const std::string& key, int w, int h, engine::Color4B c) {
    return makeTexture(key, w, h, [c](int, int) { return c; });
  }

  // A scratch folder, removed after the test; used as the assets root when asked.
  const std::string& tempDir() {
    if (tempDir_.empty()) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      tempDir_ = (std::filesystem::temp_directory_path() / ("nf-render-" + std::string(info->test_suite_name()) + "-" +
                                                            info->name() + "-" + std::to_string(::getpid())))
                     .string();
      std::filesystem::create_directories(tempDir_);
    }
    return tempDir_;
  }

  // Makes fonts/OpenSans.ttf findable (the generated assets' copy, else Debian's), with the
  // game's search paths; false when no such font is installed.
  bool installFont() {
    const std::string candidates[] = {std::string(NINEFOLD_TEST_ASSETS) + "/fonts/OpenSans.ttf",
                                      "/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf"};
    for (const std::string& font : candidates) {
      std::error_code ec;
      if (!std::filesystem::is_regular_file(font, ec)) continue;
      std::filesystem::create_directories(tempDir() + "/fonts");
      std::filesystem::copy_file(font, tempDir() + "/fonts/OpenSans.ttf",
                                 std::filesystem::copy_options::overwrite_existing, ec);
      if (ec) continue;
      context_->files().setAssetsRoot(tempDir());
      context_->files().setSearchPaths({"img4x", "9patch", "fonts"});
      return true;
    }
    return false;
  }

  std::unique_ptr<engine::SdlBackend> backend_;
  std::unique_ptr<engine::Context> context_;
  engine::Scene* scene_ = nullptr;
  engine::RenderQueue queue_;
  std::string tempDir_;
};

// Colour channels within a tolerance (blending rounds differently from the arithmetic).
inline ::testing::AssertionResult near(engine::Color4B actual, engine::Color4B expected, int tolerance = 2) {
  auto off = [&](int a, int b) { return a - b > tolerance || b - a > tolerance; };
  if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b) || off(actual.a, expected.a))
    return ::testing::AssertionFailure() << "got (" << int(actual.r) << "," << int(actual.g) << "," << int(actual.b)
                                         << "," << int(actual.a) << ") expected (" << int(expected.r) << ","
                                         << int(expected.g) << "," << int(expected.b) << "," << int(expected.a) << ")";
  return ::testing::AssertionSuccess();
}
