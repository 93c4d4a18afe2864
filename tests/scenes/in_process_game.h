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

#include "app/game_application.h"
#include "app/score.h"
#include "app/setting.h"
#include "core/point.h"
#include "engine/app_config.h"
#include "engine/context.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/scene.h"
#include "engine/sdl/sdl_backend.h"
#include "engine/store.h"
#include "engine/texture_cache.h"
#include "host/state_dump.h"
#include "scenes/navigation.h"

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
    if (context_) context_->textures().setBackend(nullptr);
    app_.reset();
    Score::resetForTests();
    Setting::resetForTests();
    context_.reset();
    engine::resetAppConfig();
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
  void start(engine::Size frame, HostFeatures features = {}) {
    engine::BackendOptions options;
    options.headless = true;
    options.frameSize = frame;
    std::string error;
    backend_ = engine::SdlBackend::create(options, &error);
    ASSERT_TRUE(backend_) << error;
    engine::resetAppConfig();
    context_ = std::make_unique<engine::Context>();
    context_->files().setAssetsRoot(NINEFOLD_TEST_ASSETS);
    context_->files().setWritablePath(dataDir());
    context_->store().open(context_->files().getWritablePath());
    context_->textures().setBackend(backend_.get());
    context_->setAudio(backend_->createAudio(/*mute=*/true));
    context_->random().seed(1);
    context_->director().setView(std::make_unique<engine::View>("test", frame));
    app_ = std::make_unique<GameApplication>(1u, navigation::firstScene, features);
    app_->initContextAttributes();
    app_->applicationDidFinishLaunching();
    context_->director().applyPendingChanges();
  }

  void seconds(double time) {
    engine::Director& d = context_->director();
    for (double t = 0; t < time; t += d.getAnimationInterval()) {
      context_->textures().waitForAsyncLoads();
      d.tick(static_cast<float>(d.getAnimationInterval()));
    }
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

  // The host's part of a frame that changed shape: the backend's frame cannot change headless,
  // so only the game is told, which is what lays the screens out.
  bool changeFrame(engine::Size frame) {
    const bool done = app_->applicationFrameSizeChanged(frame);
    context_->director().applyPendingChanges();
    return done;
  }

  nlohmann::json dump() { return buildStateDump({}); }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<engine::SdlBackend> backend_;
  std::unique_ptr<engine::Context> context_;
  std::unique_ptr<GameApplication> app_;
};
