#pragma once
// The engine's one global context: the director and the managers every part of the game reaches
// (events, files, store, audio, caches, what the run asked of the outside world and the shared
// random engine). It holds engine state only; the game's own state (scores, settings, layout
// flags, app.json) is the game's session (app/session.h).
//
// Exactly one Context exists while the game runs; the host creates it at start, and each test
// creates a fresh one, which is a fresh game: nothing of a game outlives its context.
// engine::ctx() asserts that one exists.
#include <memory>
#include <random>
#include <vector>

#include "engine/haptics.h"
#include "engine/outside_requests.h"

namespace engine {

class Director;
class EventDispatcher;
class Files;
class Store;
class Audio;
class TextureCache;
class SpriteFrameCache;
class GlyphAtlas;
class Node;

class Context {
 public:
  Context();
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  Director& director() { return *director_; }
  EventDispatcher& events() { return *events_; }
  Files& files() { return *files_; }
  Store& store() { return *store_; }
  Audio& audio() { return *audio_; }
  TextureCache& textures() { return *textures_; }
  SpriteFrameCache& frames() { return *frames_; }
  GlyphAtlas& glyphs() { return *glyphs_; }
  OutsideRequests& requests() { return requests_; }
  Haptics& haptics() { return haptics_; }
  std::mt19937& random() { return random_; }

  // The host swaps in the backend's audio device (engine::Backend::createAudio).
  void setAudio(std::unique_ptr<Audio> audio);

  // The host's answer to the backend's GraphicsReset: the textures, transparent now, get their
  // pixels back in place (the cache's images, then the glyphs), so no node notices; the host
  // then draws the frame. Returns how many textures and glyphs could not be filled (logged).
  int restoreTextures();

  // Takes a detached node and destroys it at the next collectGarbage() (end of the frame).
  void retire(std::unique_ptr<Node> node);
  void collectGarbage();

  static Context* current();

 private:
  std::unique_ptr<Files> files_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<Audio> audio_;
  std::unique_ptr<TextureCache> textures_;
  std::unique_ptr<SpriteFrameCache> frames_;
  std::unique_ptr<GlyphAtlas> glyphs_;
  std::unique_ptr<EventDispatcher> events_;
  std::unique_ptr<Director> director_;
  OutsideRequests requests_;
  Haptics haptics_;
  std::mt19937 random_;
  std::vector<std::unique_ptr<Node>> retired_;
};

Context& ctx();

}  // namespace engine
