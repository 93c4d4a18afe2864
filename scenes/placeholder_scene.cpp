/*
 * Fills the visible area with one dark colour and wraps that layer in a scene; nothing here leads
 * onward, so other code must replace it.
 */
#include "scenes/placeholder_scene.h"

#include "engine/context.h"
#include "engine/director.h"

namespace {
constexpr engine::Color4B kBackground{24, 0, 36, 255};
}

PlaceholderScene::PlaceholderScene() {
  const engine::Size size = engine::ctx().director().getVisibleSize();
  addChild(engine::LayerColor::create(kBackground, size.width, size.height));
}

std::unique_ptr<engine::Scene> PlaceholderScene::createScene() {
  auto scene = engine::Scene::create();
  scene->addChild(std::make_unique<PlaceholderScene>());
  return scene;
}
