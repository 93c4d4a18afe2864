#pragma once
// Sound effects on SDL_mixer. The base Audio records every effect; this class plays it.
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio.h"

struct Mix_Chunk;

namespace engine::sdl {
struct MixerLibrary;
}

namespace engine::sdl {

// The audio device of a run: effects decoded once and played on free mixer channels.
//
// Made with create(), the device opens, and the effects asked to be preloaded are decoded, at
// the first play or at openDevice(), so a run's start-up never waits on the audio stack.
// openInBackground() instead opens it at once on a thread of its own, which then decodes every
// preload as it is asked for: neither start-up nor a frame waits for the audio stack, and a play
// waits only when it comes before the opening or its effect's decode is done.
class SdlAudio final : public Audio {
 public:
  // A device that opens on the first play; `dummyDevice` uses SDL's dummy driver (headless
  // runs). A device that cannot open is logged once and the run plays silently.
  static std::unique_ptr<SdlAudio> create(bool dummyDevice);
  ~SdlAudio() override;

  // Starts opening the device now on a thread of its own (the desktop does at start). A build
  // without threads (the browser) keeps the opening for the first play or openDevice().
  void openInBackground();

  bool isDeviceOpen() const;
  bool isDecoded(const std::string& path) const;

 protected:
  void deviceOpen() override;
  bool deviceOpenStep() override;
  void devicePreload(const std::string& path) override;
  void devicePlay(const std::string& path, bool loop, float pitch, float pan, float gain) override;
  void devicePauseMusic() override;
  void deviceResumeMusic() override;

 private:
  enum class State { NotOpened, Opening, Open, Failed };

  explicit SdlAudio(bool dummyDevice) : dummyDevice_(dummyDevice) {}
  // Opens the device; false without one. On the opening thread (or the caller's, unthreaded),
  // with no lock held.
  bool openNow();
  // Opens once on the calling thread, then decodes the effects preloaded meanwhile; false without
  // a device. Waits instead for a device opening in the background.
  bool ensureOpen(std::unique_lock<std::mutex>& lock);
  // The thread that opens the device and decodes the preloads.
  void worker();
  // Waits until the opening thread has nothing left to do for `path` (all when empty).
  void waitForWorker(std::unique_lock<std::mutex>& lock, const std::string& path);
  // The decoded effect, loading it here on first use; null when it cannot be loaded.
  Mix_Chunk* chunk(const std::string& path, std::unique_lock<std::mutex>& lock);
  // Decodes the file; null, reported once, when it cannot. No lock held.
  Mix_Chunk* load(const std::string& path);
  void reportOnce(const std::string& path, const char* what);
  // The dummy driver's hint, set for the opening thread, is taken back on the main thread.
  void resetDriverHint(std::unique_lock<std::mutex>& lock);

  const bool dummyDevice_;
  const MixerLibrary* mixer_ = nullptr;  // set once the device is open

  mutable std::mutex mutex_;  // guards everything below
  std::condition_variable changed_;
  State state_ = State::NotOpened;
  std::vector<std::string> pendingPreloads_;  // asked for before the device opened
  std::map<std::string, Mix_Chunk*> chunks_;  // null: the file cannot be decoded
  std::set<std::string> reported_;
  std::deque<std::string> toDecode_;  // preloads the opening thread decodes
  std::string decoding_;              // the one it decodes now
  bool hintSet_ = false, stopping_ = false;
  std::thread thread_;
  // Held by whoever calls into SDL_mixer while the opening thread may do so too.
  std::mutex mixerCalls_;
};

}  // namespace engine::sdl
