#pragma once
// A fresh engine context with a 640 x 1136 design space and a running scene for each test.
#include <gtest/gtest.h>

#include <memory>

#include "engine/context.h"
#include "engine/director.h"
#include "engine/scene.h"

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = std::make_unique<engine::Context>();
    director().setView(std::make_unique<engine::View>("test", engine::Size{640, 1136}));
    director().setDesignResolutionSize(640, 1136, engine::ResolutionPolicy::SHOW_ALL);
    auto scene = engine::Scene::create();
    scene_ = scene.get();
    director().runWithScene(std::move(scene));
    director().applyPendingChanges();
  }
  void TearDown() override { context_.reset(); }

  engine::Director& director() { return context_->director(); }
  engine::Scene* scene() { return scene_; }
  // Runs n frames of dt seconds.
  void step(int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i) director().tick(dt);
  }

  std::unique_ptr<engine::Context> context_;
  engine::Scene* scene_ = nullptr;
};
