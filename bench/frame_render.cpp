// The frame of a game-like screen at 1080 x 1920: a solid background, 81 board cells, 15 tray
// squares, 10 interface sprites and 4 labels. Timed three ways:
//   BM_UpdateAndBatch  one frame's update plus the traversal into batches (no drawing);
//   BM_SoftwareFrame   the whole frame, drawn by the headless software renderer;
//   BM_RawBound        the same quads, prebuilt in the renderer's best form and drawn with one
//                      raw call after a clear: the lower bound for BM_SoftwareFrame.
// The generated assets are used when they exist; otherwise plain frames of the same sizes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/context.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/sdl/sdl_backend.h"
#include "engine/sprite.h"
#include "engine/sprite_frame_cache.h"
#include "engine/texture_cache.h"

namespace {

constexpr engine::Size kFrame{1080, 1920};
constexpr float kDesignW = 640, kDesignH = 1136;
constexpr float kContentScale = 2;
constexpr float kCellPitch = 58;
constexpr float kCellUnits = 55;
constexpr float kTrayScale = 0.5f;
constexpr engine::Color4B kBackground{249, 245, 244, 255};
constexpr float kFrameDt = 1.0f / 60;

constexpr const char* kInterfaceFrames[10] = {"btn_pause.png",    "icon_moon.png", "shape.png",      "plus.png",
                                              "point.png",        "btn_home.png",  "btn_replay.png", "btn_resume.png",
                                              "btn_sound_on.png", "btn_rate.png"};

// Everything one measured frame needs; the context goes before the backend.
struct GameFrame {
  std::unique_ptr<engine::SdlBackend> backend;
  std::unique_ptr<engine::Context> context;
  engine::Texture* atlas = nullptr;
  engine::Rect labelTexels;  // a region of the atlas that stands in for the labels in the raw bound
  engine::RenderQueue queue;

  GameFrame() {
    engine::setLogEnabled(false);
    engine::BackendOptions options;
    options.headless = true;
    options.frameSize = kFrame;
    std::string error;
    backend = engine::SdlBackend::create(options, &error);
    if (!backend) return;
    context = std::make_unique<engine::Context>();
    context->textures().setBackend(backend.get());
    engine::Director& d = context->director();
    d.setView(std::make_unique<engine::View>("bench", kFrame));
    d.setDesignResolutionSize(kDesignW, kDesignH, engine::ResolutionPolicy::FIXED_HEIGHT);
    d.setContentScaleFactor(kContentScale);
    loadArt();
    buildScene();
  }

  bool ok() const { return backend && context && atlas; }

  void loadArt() {
    const std::string root = NINEFOLD_TEST_ASSETS;
    context->files().setAssetsRoot(root);
    context->files().setSearchPaths({"img4x", "9patch", "fonts"});
    if (std::filesystem::is_regular_file(root + "/img4x/atlas.plist")) {
      atlas = context->textures().addImage("atlas.png");
      if (atlas && context->frames().addSpriteFramesWithFile("atlas.plist", atlas)) {
        const engine::SpriteFrame* cell = context->frames().getSpriteFrameByName("square_board.png");
        labelTexels = cell->rect;
        return;
      }
    }
    // Plain frames of the shipped sizes on one white texture.
    engine::ImageData white;
    white.width = white.height = 1024;
    white.rgba.assign(static_cast<size_t>(white.width) * white.height * 4, 255);
    atlas = context->textures().addTexture("atlas.png", backend->createTexture(white));
    const float cell = kCellUnits * kContentScale;
    float x = 0;
    for (const char* name : {"square_board.png", "square.png"}) {
      context->frames().addSpriteFrame(name, {atlas, {x, 0, cell, cell}, false, {}, {cell, cell}});
      x += cell;
    }
    for (int i = 0; i < 10; ++i)
      context->frames().addSpriteFrame(kInterfaceFrames[i],
                                       {atlas, {100.0f * (i % 10), 200, 96, 96}, false, {}, {96, 96}});
    labelTexels = {500, 500, 200, 100};
  }

  void buildScene() {
    auto scene = engine::Scene::create();
    const engine::Size v = context->director().getVisibleSize();
    scene->addChild(engine::LayerColor::create(kBackground));
    // The board: 9 x 9 cells at the 58-unit pitch, tinted by zone.
    const engine::Vec2 boardCentre{v.width / 2, v.height / 2 + 60};
    for (int row = 0; row < 9; ++row)
      for (int col = 0; col < 9; ++col) {
        auto* s = scene->addChild(engine::Sprite::createWithSpriteFrameName("square_board.png"));
        s->setScale(kCellPitch / kCellUnits);
        s->setPosition(boardCentre.x + (col - 4) * kCellPitch, boardCentre.y + (row - 4) * kCellPitch);
        const bool dark = ((row / 3) + (col / 3)) % 2 == 0;
        s->setColor(dark ? engine::Color3B{225, 225, 225} : engine::Color3B{240, 240, 240});
      }
    // The tray: three pieces of five squares each.
    for (int piece = 0; piece < 3; ++piece)
      for (int i = 0; i < 5; ++i) {
        auto* s = scene->addChild(engine::Sprite::createWithSpriteFrameName("square.png"));
        s->setScale(kTrayScale);
        s->setPosition(v.width * (piece + 1) / 4 + (i % 3 - 1) * kCellUnits * kTrayScale,
                       150 + (i / 3) * kCellUnits * kTrayScale);
        s->setColor({static_cast<uint8_t>(60 * piece + 80), 120, static_cast<uint8_t>(200 - 40 * piece)});
      }
    // The interface.
    for (int i = 0; i < 10; ++i) {
      auto* s = scene->addChild(engine::Sprite::createWithSpriteFrameName(kInterfaceFrames[i]));
      s->setPosition(40.0f + 60 * i, v.height - 60 - (i % 2) * 40);
      s->setColor({40, 40, 40});
    }
    const struct {
      const char* text;
      float size;
      float y;
    } labels[4] = {{"1234", 60, 0.95f}, {"5678", 30, 0.9f}, {"BEST", 40, 0.85f}, {"NEW HIGHSCORE!", 60, 0.8f}};
    for (const auto& l : labels) {
      auto* label = scene->addChild(engine::Label::createWithTTF(l.text, "OpenSans.ttf", l.size));
      label->setPosition(v.width / 2, v.height * l.y);
      label->setColor({40, 40, 40});
    }
    context->director().runWithScene(std::move(scene));
    context->director().applyPendingChanges();
  }

  void update() {
    context->director().tick(kFrameDt);
    queue.clear();
    context->director().render(queue);
  }

  // The frame's quads without the background, rounded, each starting at its top-left corner
  // so the software renderer copies it as a rectangle, all on the atlas.
  void prebuild(std::vector<engine::Vertex>& vertices, std::vector<int>& indices) const {
    const float tw = static_cast<float>(atlas->pixelsWide()), th = static_cast<float>(atlas->pixelsHigh());
    for (const engine::RenderBatch& b : queue.batches()) {
      if (!b.texture) continue;  // the background becomes the clear colour
      for (uint32_t i = b.firstIndex; i < b.firstIndex + b.indexCount; i += 6) {
        engine::Vertex quad[4];
        std::copy_n(&queue.vertices()[queue.indices()[i]], 4, quad);
        for (engine::Vertex& v : quad) {
          v.x = std::floor(v.x + 0.5f);
          v.y = std::floor(v.y + 0.5f);
          if (b.texture != atlas) {  // a label: the same area, scaled from a region of the atlas
            v.u = (labelTexels.origin.x + v.u * labelTexels.size.width) / tw;
            v.v = (labelTexels.origin.y + v.v * labelTexels.size.height) / th;
          }
        }
        const auto topLeft = std::min_element(
            quad, quad + 4, [](const engine::Vertex& a, const engine::Vertex& c) { return a.x + a.y < c.x + c.y; });
        std::rotate(quad, topLeft, quad + 4);
        const int base = static_cast<int>(vertices.size());
        vertices.insert(vertices.end(), quad, quad + 4);
        for (int c : {0, 1, 2, 0, 2, 3}) indices.push_back(base + c);
      }
    }
  }
};

GameFrame& frame() {
  static GameFrame f;
  return f;
}

void BM_UpdateAndBatch(benchmark::State& state) {
  GameFrame& f = frame();
  if (!f.ok()) return state.SkipWithError("no headless backend or atlas");
  for (auto _ : state) {
    f.update();
    benchmark::DoNotOptimize(f.queue.vertices().data());
  }
  state.counters["quads"] = static_cast<double>(f.queue.vertices().size() / 4);
  state.counters["batches"] = static_cast<double>(f.queue.batches().size());
}
BENCHMARK(BM_UpdateAndBatch)->Unit(benchmark::kMicrosecond);

void BM_SoftwareFrame(benchmark::State& state) {
  GameFrame& f = frame();
  if (!f.ok()) return state.SkipWithError("no headless backend or atlas");
  engine::RenderStats stats;
  for (auto _ : state) {
    f.update();
    stats = f.backend->renderFrame(f.queue);
  }
  state.counters["draw_calls"] = stats.drawCalls;
  state.counters["triangles"] = stats.triangles;
}
BENCHMARK(BM_SoftwareFrame)->Unit(benchmark::kMillisecond);

void BM_RawBound(benchmark::State& state) {
  GameFrame& f = frame();
  if (!f.ok()) return state.SkipWithError("no headless backend or atlas");
  f.update();
  std::vector<engine::Vertex> vertices;
  std::vector<int> indices;
  f.prebuild(vertices, indices);
  engine::RenderStats stats;
  for (auto _ : state) stats = f.backend->renderRaw(kBackground, vertices, indices, f.atlas);
  state.counters["draw_calls"] = stats.drawCalls;
  state.counters["triangles"] = stats.triangles;
}
BENCHMARK(BM_RawBound)->Unit(benchmark::kMillisecond);

}  // namespace
