#pragma once
// The game in this process on the headless backend, for what a script cannot ask of the
// `ninefold` program: a frame that changes shape, and the browser's host features. Settings and
// saved games are planted in its data directory before start(); it is read through the state dump.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/app_config.h"
#include "app/frame_loop.h"
#include "app/game_application.h"
#include "app/game_start.h"
#include "app/score.h"
#include "app/setting.h"
#include "core/point.h"
#include "engine/context.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/scene.h"
#include "engine/sdl/sdl_backend.h"
#include "engine/store.h"
#include "engine/texture_cache.h"
#include "host/headless_game.h"
#include "host/state_dump.h"

class InProcessGame {
 public:
  InProcessGame() {
    static int counter = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("ninefold-inproc-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~InProcessGame() {
    loop_.reset();
    game_.reset();
    std::filesystem::remove_all(dir_);
  }

  std::string dataDir() const { return dir_.string() + "/"; }
  void writeSettings(const nlohmann::json& settings) const {
    std::ofstream(dataDir() + "settings.json") << settings.dump();
  }
  void writeSaveFile(const std::string& bytes) const {
    std::ofstream(dataDir() + "\\ada13.p", std::ios::binary) << bytes;
  }
  std::string readSaveFile() const {
    std::ifstream in(dataDir() + "\\ada13.p", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  nlohmann::json readSettings() const {
    std::ifstream in(dataDir() + "settings.json");
    return in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json::object();
  }

  // Starts on the splash screen, as a host does, on a frame of that size.
  void start(engine::Size frame, HostFeatures features = {}, unsigned seed = 1) {
    GameDef def = host::headlessGameDef(NINEFOLD_TEST_ASSETS, dataDir(), seed, frame);
    def.title = "test";
    def.features = features;
    std::string error;
    std::unique_ptr<engine::SdlBackend> headless = host::headlessBackend(def.frameSize, &error);
    ASSERT_TRUE(headless) << error;
    backend_ = std::make_unique<ResizableFrame>(std::move(headless));
    game_ = startGame(*backend_, def);
    context_ = &game_->context();
    // The window's frame is the one the test asks for (changeFrame); the loop lays it out.
    FrameLoop::Options loop = host::headlessLoopOptions();
    windowFrame_ = frame;
    loop.frameForWindow = [this] { return windowFrame_; };
    loop_ = std::make_unique<FrameLoop>(*game_, std::move(loop));
  }

  // The process ends without a word (a killed tab, a power cut): what was stored stays.
  void stop() {
    loop_.reset();
    game_.reset();
    backend_.reset();
    context_ = nullptr;
  }

  void seconds(double time) {
    engine::Director& d = context_->director();
    for (double t = 0; t < time; t += d.getAnimationInterval()) loop_->step();
  }
  void touch(engine::Director::TouchPhase phase, core::Point at) {
    context_->director().queueTouch(phase, 0, {at.x, at.y});
    seconds(1.0 / 60);
  }
  // A finger pressed at `from`, moved to `to` over a few frames and lifted there.
  void drag(core::Point from, core::Point to) {
    using P = engine::Director::TouchPhase;
    touch(P::Began, from);
    seconds(0.2);
    for (int i = 1; i <= 6; ++i) touch(P::Moved, {from.x + (to.x - from.x) * i / 6, from.y + (to.y - from.y) * i / 6});
    touch(P::Ended, to);
  }
  void keyBack() {
    context_->director().queueKeyPressed(engine::KeyCode::KEY_BACK);
    context_->director().queueKeyReleased(engine::KeyCode::KEY_BACK);
    seconds(1.0 / 60);
  }

  void background() {
    game_->app().applicationDidEnterBackground();
    seconds(1.0 / 60);
  }
  void foreground() {
    game_->app().applicationWillEnterForeground();
    seconds(1.0 / 60);
  }
  // A frame change that the game may hold back (something under way): asked again every frame,
  // as the host does, until it is taken; false when it never was within `limit` seconds.
  bool changeFrameOnceReady(engine::Size frame, double limit = 10) {
    for (double t = 0; t < limit; t += 1.0 / 60) {
      if (changeFrame(frame)) return true;
      seconds(1.0 / 60);
    }
    return false;
  }

  // The system's ask for more contrast changed (the page's prefers-contrast): told every frame,
  // as the host does, until the game takes it; false when it never did within `limit` seconds.
  bool changeContrastOnceReady(bool more, double limit = 10) {
    for (double t = 0; t < limit; t += 1.0 / 60) {
      loop_->contrastChanged(more);
      loop_->settleLayout(0);
      if (!loop_->layoutPending()) return true;
      seconds(1.0 / 60);
    }
    return false;
  }
  // Draws the frame as it is now and writes it as PNG.
  bool screenshot(const std::string& path) {
    engine::RenderQueue queue;
    context_->director().render(queue);
    backend_->renderFrame(queue);
    return backend_->saveScreenshot(path, nullptr);
  }

  // A window whose frame changed shape, settled: the loop lays the screens out for it, or, when
  // the game cannot yet (something under way), keeps the frame as it was and the change due;
  // false then.
  bool changeFrame(engine::Size frame) {
    windowFrame_ = frame;
    loop_->windowResized(0);
    loop_->settleLayout(FrameLoop::kResizeSettleSeconds);
    return !loop_->layoutPending();
  }

  nlohmann::json dump() { return buildStateDump({}); }
  FrameLoop& loop() { return *loop_; }
  // The frame the game draws into now (the window's frame once a change was laid out).
  engine::Size frameShown() const { return backend_->frameSize(); }
  // The frame the window asks for, laid out by the loop once its resize has settled.
  void setWindowFrame(engine::Size frame) { windowFrame_ = frame; }
  engine::Context& context() { return *context_; }

 private:
  // The headless backend with a frame that can change shape: its surface keeps the size it was
  // made with (nothing here is drawn after a change), the frame the game lays out on follows.
  class ResizableFrame : public engine::Backend {
   public:
    explicit ResizableFrame(std::unique_ptr<engine::SdlBackend> inner)
        : inner_(std::move(inner)), frame_(inner_->frameSize()) {}
    engine::Size frameSize() const override { return frame_; }
    bool resizeFrame(engine::Size frame) override {
      frame_ = frame;
      return true;
    }
    std::vector<engine::WindowEvent> pollEvents() override { return inner_->pollEvents(); }
    std::vector<engine::WindowEvent> waitEvents(int timeoutMs) override { return inner_->waitEvents(timeoutMs); }
    engine::RenderStats renderFrame(const engine::RenderQueue& queue) override { return inner_->renderFrame(queue); }
    void present() override { inner_->present(); }
    bool saveScreenshot(const std::string& path, std::string* why) override {
      return inner_->saveScreenshot(path, why);
    }
    engine::Color4B pixelAt(int x, int y) override { return inner_->pixelAt(x, y); }
    std::optional<engine::ImageData> decodeFile(const std::string& path) const override {
      return inner_->decodeFile(path);
    }
    std::optional<engine::ImageData> decodeFileAtScale(const std::string& path, float scale) const override {
      return inner_->decodeFileAtScale(path, scale);
    }
    std::shared_ptr<engine::Texture> createTexture(const engine::ImageData& image) override {
      return inner_->createTexture(image);
    }
    std::shared_ptr<engine::Texture> createBlankTexture(int width, int height) override {
      return inner_->createBlankTexture(width, height);
    }
    bool updateTexture(engine::Texture& texture, int x, int y, const engine::ImageData& image) override {
      return inner_->updateTexture(texture, x, y, image);
    }
    bool decodesIntoTextures() const override { return inner_->decodesIntoTextures(); }
    engine::PixelMemory lockPixels(engine::Texture& texture) override { return inner_->lockPixels(texture); }
    void unlockPixels(engine::Texture& texture) override { inner_->unlockPixels(texture); }
    bool decodeFileInto(const std::string& path, const engine::PixelMemory& memory, int width,
                        int height) const override {
      return inner_->decodeFileInto(path, memory, width, height);
    }
    unsigned long textureChanges() const override { return inner_->textureChanges(); }
    std::optional<engine::FontFace> fontFace(const std::string& font, int size) override {
      return inner_->fontFace(font, size);
    }
    std::optional<engine::GlyphImage> rasterizeGlyph(const std::string& font, int size, char32_t c) override {
      return inner_->rasterizeGlyph(font, size, c);
    }
    int kerning(const std::string& font, int size, char32_t left, char32_t right) override {
      return inner_->kerning(font, size, left, right);
    }
    int lineWidth(const std::string& font, int size, const std::string& line) override {
      return inner_->lineWidth(font, size, line);
    }
    std::unique_ptr<engine::Audio> createAudio(bool mute) override { return inner_->createAudio(mute); }

   private:
    std::unique_ptr<engine::SdlBackend> inner_;
    engine::Size frame_;
  };

  std::filesystem::path dir_;
  std::unique_ptr<ResizableFrame> backend_;
  std::unique_ptr<Game> game_;
  std::unique_ptr<FrameLoop> loop_;
  engine::Size windowFrame_;  // the frame the window asks for
  engine::Context* context_ = nullptr;
};
