// One frame of update for a tree of 1,000 nodes, each running a sequence of move, scale and fade.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/action.h"
#include "engine/context.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/scene.h"

namespace {

constexpr int kNodes = 1000;

void BM_UpdateFrame(benchmark::State& state) {
  engine::setLogEnabled(false);
  engine::Context context;
  context.director().setView(std::make_unique<engine::View>("bench", engine::Size{640, 1136}));
  context.director().setDesignResolutionSize(640, 1136, engine::ResolutionPolicy::SHOW_ALL);
  auto scene = engine::Scene::create();
  engine::Node* root = scene->addChild(engine::Node::create());
  for (int i = 0; i < kNodes; ++i) {
    // A tree, not a flat list: ten groups of a hundred.
    engine::Node* parent = i % 100 == 0 ? root->addChild(engine::Node::create()) : root->getChildren().back();
    engine::Node* n = parent->addChild(engine::Node::create());
    n->runAction(engine::RepeatForever(engine::Seq(engine::MoveBy(0.5f, {10, 0}), engine::ScaleTo(0.5f, 1.5f),
                                                   engine::FadeTo(0.5f, 100), engine::MoveBy(0.5f, {-10, 0}),
                                                   engine::ScaleTo(0.5f, 1.0f), engine::FadeTo(0.5f, 255))));
  }
  context.director().runWithScene(std::move(scene));
  context.director().applyPendingChanges();
  for (auto _ : state) context.director().tick(1.0f / 60);
  // Seconds per node per frame (shown with an SI prefix, e.g. 45n = 45 ns).
  state.counters["per_node"] =
      benchmark::Counter(state.iterations() * kNodes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdateFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
