#include "engine/context.h"

#include <cassert>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/files.h"
#include "engine/glyph_atlas.h"
#include "engine/node.h"
#include "engine/sprite_frame_cache.h"
#include "engine/store.h"
#include "engine/texture_cache.h"

namespace engine {

namespace {
Context* g_current = nullptr;
}

Context::Context()
    : files_(std::make_unique<Files>()),
      store_(std::make_unique<Store>()),
      audio_(std::make_unique<Audio>()),
      textures_(std::make_unique<TextureCache>()),
      frames_(std::make_unique<SpriteFrameCache>()),
      glyphs_(std::make_unique<GlyphAtlas>()),
      events_(std::make_unique<EventDispatcher>()) {
  assert(!g_current && "one engine context at a time");
  g_current = this;
  // The director comes last: scenes built later reach the managers above through ctx().
  director_ = std::make_unique<Director>();
}

Context::~Context() {
  // Scenes and retired nodes go while the dispatcher and caches still exist.
  director_.reset();
  collectGarbage();
  frames_.reset();
  glyphs_.reset();
  textures_.reset();
  events_.reset();
  g_current = nullptr;
}

void Context::setAudio(std::unique_ptr<Audio> audio) { audio_ = std::move(audio); }

int Context::restoreTextures() {
  // The images first, then the glyphs, some of which lie in the rows spare below an image.
  const int textures = textures_->refillTextures();
  return textures + glyphs_->redrawGlyphs();
}

void Context::retire(std::unique_ptr<Node> node) { retired_.push_back(std::move(node)); }

void Context::collectGarbage() {
  // Destroying a node may retire others (its destructor's callbacks); loop until calm.
  while (!retired_.empty()) {
    std::vector<std::unique_ptr<Node>> batch;
    batch.swap(retired_);
    batch.clear();
  }
}

Context* Context::current() { return g_current; }

Context& ctx() {
  assert(g_current && "no engine context");
  return *g_current;
}

}  // namespace engine
