#pragma once
// Sound effects on SDL_mixer. The base Audio records every effect; this class plays it.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio.h"

struct Mix_Chunk;

namespace engine::sdl {
struct MixerLibrary;
}

namespace engine::sdl {

// The audio device of a run: effects decoded once and played on free mixer channels. The
// device opens, and the effects asked to be preloaded are decoded, at the first play, so that
// a run's start-up never waits on the audio stack.
class SdlAudio final : public Audio {
 public:
  // A device that opens on the first play; `dummyDevice` uses SDL's dummy driver (headless
  // runs). A device that cannot open is logged once and the run plays silently.
  static std::unique_ptr<SdlAudio> create(bool dummyDevice);
  ~SdlAudio() override;

  bool isDeviceOpen() const { return state_ == State::Open; }
  bool isDecoded(const std::string& path) const { return chunks_.count(path) != 0 && chunks_.at(path) != nullptr; }

 protected:
  void devicePreload(const std::string& path) override;
  void devicePlay(const std::string& path, bool loop, float pitch, float pan, float gain) override;
  void devicePauseMusic() override;
  void deviceResumeMusic() override;

 private:
  enum class State { NotOpened, Open, Failed };

  explicit SdlAudio(bool dummyDevice) : dummyDevice_(dummyDevice) {}
  // Opens the device once, then decodes the effects preloaded meanwhile; false without one.
  bool openDevice();
  // The decoded effect, loading it on first use; null when it cannot be loaded.
  Mix_Chunk* chunk(const std::string& path);
  void reportOnce(const std::string& path, const char* what);

  bool dummyDevice_;
  const MixerLibrary* mixer_ = nullptr;  // set once the device is open
  State state_ = State::NotOpened;
  std::vector<std::string> pendingPreloads_;  // asked for before the device opened
  std::map<std::string, Mix_Chunk*> chunks_;  // null: the file cannot be decoded
  std::set<std::string> reported_;
};

}  // namespace engine::sdl
