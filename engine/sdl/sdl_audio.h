#pragma once
// Sound effects on SDL_mixer. The base Audio records every effect; this class plays it.
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/audio.h"

struct Mix_Chunk;

namespace engine::sdl {

// The audio device of a run: effects decoded once and played on free mixer channels.
class SdlAudio final : public Audio {
 public:
  // Opens the audio device; null (logged) when there is none, so the caller can fall back to
  // the silent base class. `dummyDevice` uses SDL's dummy driver (headless runs).
  static std::unique_ptr<SdlAudio> open(bool dummyDevice);
  ~SdlAudio() override;

 protected:
  void devicePreload(const std::string& path) override;
  void devicePlay(const std::string& path, bool loop, float pitch, float pan, float gain) override;
  void devicePauseMusic() override;
  void deviceResumeMusic() override;

 private:
  SdlAudio() = default;
  // The decoded effect, loading it on first use; null when it cannot be loaded.
  Mix_Chunk* chunk(const std::string& path);
  void reportOnce(const std::string& path, const char* what);

  std::map<std::string, Mix_Chunk*> chunks_;  // null: the file cannot be decoded
  std::set<std::string> reported_;
};

}  // namespace engine::sdl
