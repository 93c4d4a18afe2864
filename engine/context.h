#pragma once
// The engine's one global context: the director and the managers every part of the game reaches
// (events, files, store, audio, caches, what the run asked of the outside world and the shared
// random engine), and the game's own process-wide state (scores, settings, layout flags,
// app.json), which the layers above keep in its state slots.
//
// Exactly one Context exists while the game runs; the host creates it at start, and each test
// creates a fresh one, which is a fresh game: nothing of a game outlives its context.
// engine::ctx() asserts that one exists.
#include <memory>
#include <random>
#include <typeindex>
#include <unordered_map>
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

  // The state kept for the layers above, one object per type: null until kept, then the same
  // object until the context ends (after the scenes, before the managers).
  template <class T>
  T* findState() {
    auto it = states_.find(std::type_index(typeid(T)));
    return it == states_.end() ? nullptr : static_cast<T*>(it->second.get());
  }
  template <class T>
  T& keepState(std::unique_ptr<T> state) {
    T& kept = *state;
    states_.insert_or_assign(std::type_index(typeid(T)),
                             StateHolder(state.release(), [](void* p) { delete static_cast<T*>(p); }));
    return kept;
  }
  // The kept T, made by `make` (returning a std::unique_ptr<T>) on first use.
  template <class T, class Make>
  T& state(Make make) {
    if (T* kept = findState<T>()) return *kept;
    return keepState<T>(make());
  }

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
  using StateHolder = std::unique_ptr<void, void (*)(void*)>;
  std::unordered_map<std::type_index, StateHolder> states_;
};

Context& ctx();

}  // namespace engine
