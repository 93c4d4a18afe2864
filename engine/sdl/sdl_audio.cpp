#include "engine/sdl/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/sdl/sdl_mixer_library.h"

namespace engine::sdl {

namespace {
constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
constexpr int kChunkSamples = 1024;
// SDL's dummy driver sleeps two chunks' time between mixes, and closing the device waits for
// that sleep: a short chunk keeps the end of a headless run short.
constexpr int kDummyChunkSamples = 256;
// Effects that may sound at once; a later one waits for none and is dropped when all are busy.
// The busiest moment is a clear: one placement can fill nine units (three rows, three columns
// and three zones) and every cell of each is heard within a quarter of a second, so all 81 may
// overlap, with the placement, the praise and the new best's sounds beside them.
constexpr int kMixChannels = 96;
}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::create(bool dummyDevice) {
  return std::unique_ptr<SdlAudio>(new SdlAudio(dummyDevice));
}

bool SdlAudio::openNow() {
  const int started = SDL_InitSubSystem(SDL_INIT_AUDIO);
  if (started != 0) {
    logf("audio", "no audio: %s", SDL_GetError());
    return false;
  }
  std::string whyNot;
  const MixerLibrary* mixer = mixerLibrary(&whyNot);
  if (!mixer) {
    logf("audio", "no audio: cannot load SDL_mixer: %s", whyNot.c_str());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  if ((mixer->init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0) logf("audio", "no MP3 decoder: %s", Mix_GetError());
  if (mixer->openAudio(kFrequency, MIX_DEFAULT_FORMAT, kChannels, dummyDevice_ ? kDummyChunkSamples : kChunkSamples) !=
      0) {
    logf("audio", "cannot open the audio device: %s", Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  mixer->allocateChannels(kMixChannels);
  mixer_ = mixer;
  return true;
}

bool SdlAudio::ensureOpen(std::unique_lock<std::mutex>& lock) {
  if (state_ == State::NotOpened) {
    state_ = State::Opening;
    lock.unlock();
    if (dummyDevice_) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    const bool opened = openNow();
    // The driver is chosen at start; later devices of the process choose again.
    if (dummyDevice_) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    lock.lock();
    state_ = opened ? State::Open : State::Failed;
    std::vector<std::string> preloads;
    preloads.swap(pendingPreloads_);
    if (opened)
      for (const std::string& path : preloads) chunk(path, lock);
    changed_.notify_all();
  }
  changed_.wait(lock, [this] { return state_ != State::Opening; });
  resetDriverHint(lock);
  return state_ == State::Open;
}

void SdlAudio::openInBackground() {
#ifndef __EMSCRIPTEN__
  std::lock_guard lock(mutex_);
  if (state_ != State::NotOpened) return;
  // Hints are SDL's globals: set here, read by the opening thread, taken back here later.
  if (dummyDevice_) {
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    hintSet_ = true;
  }
  state_ = State::Opening;
  toDecode_.assign(pendingPreloads_.begin(), pendingPreloads_.end());
  pendingPreloads_.clear();
  thread_ = std::thread([this] { worker(); });
#endif
}

void SdlAudio::worker() {
  const bool opened = openNow();
  std::unique_lock lock(mutex_);
  state_ = opened ? State::Open : State::Failed;
  if (!opened) toDecode_.clear();
  changed_.notify_all();
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !toDecode_.empty(); });
    if (stopping_) break;
    decoding_ = toDecode_.front();
    toDecode_.pop_front();
    if (chunks_.count(decoding_) == 0) {
      lock.unlock();
      Mix_Chunk* c = load(decoding_);
      lock.lock();
      // The main thread may have loaded the same effect for a play meanwhile.
      if (!chunks_.emplace(decoding_, c).second && c) {
        std::lock_guard calls(mixerCalls_);
        mixer_->freeChunk(c);
      }
    }
    decoding_.clear();
    changed_.notify_all();
  }
  lock.unlock();
  // SDL keeps an error buffer for each thread and frees it itself only for threads it started.
  SDL_TLSCleanup();
}

void SdlAudio::waitForWorker(std::unique_lock<std::mutex>& lock, const std::string& path) {
  if (path.empty()) {
    changed_.wait(lock, [this] { return toDecode_.empty() && decoding_.empty(); });
    return;
  }
  // An effect still waiting its turn is taken over (chunk() decodes it here); one being decoded
  // is waited for.
  std::erase(toDecode_, path);
  changed_.wait(lock, [&] { return decoding_ != path; });
}

void SdlAudio::resetDriverHint(std::unique_lock<std::mutex>& /*lock*/) {
  if (!hintSet_ || state_ == State::Opening) return;
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  hintSet_ = false;
}

SdlAudio::~SdlAudio() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
  std::unique_lock lock(mutex_);
  resetDriverHint(lock);
  if (state_ != State::Open) return;
  mixer_->haltChannel(-1);
  for (auto& [path, c] : chunks_)
    if (c) mixer_->freeChunk(c);
  mixer_->closeAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::isDeviceOpen() const {
  std::lock_guard lock(mutex_);
  return state_ == State::Open;
}

bool SdlAudio::isDecoded(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = chunks_.find(path);
  return it != chunks_.end() && it->second != nullptr;
}

void SdlAudio::reportOnce(const std::string& path, const char* what) {
  std::lock_guard lock(mutex_);
  if (reported_.insert(path).second) logf("audio", "%s '%s': %s", what, path.c_str(), Mix_GetError());
}

Mix_Chunk* SdlAudio::load(const std::string& path) {
  Mix_Chunk* c = nullptr;
  {
    std::lock_guard calls(mixerCalls_);
    c = mixer_->loadWavRw(SDL_RWFromFile(path.c_str(), "rb"), 1);
  }
  if (!c) reportOnce(path, "cannot load effect");
  return c;
}

Mix_Chunk* SdlAudio::chunk(const std::string& path, std::unique_lock<std::mutex>& lock) {
  auto it = chunks_.find(path);
  if (it != chunks_.end()) return it->second;
  lock.unlock();
  Mix_Chunk* c = load(path);
  lock.lock();
  auto [at, added] = chunks_.emplace(path, c);
  if (!added && c) {
    std::lock_guard calls(mixerCalls_);
    mixer_->freeChunk(c);
  }
  return at->second;
}

void SdlAudio::deviceOpen() {
  std::unique_lock lock(mutex_);
  if (!ensureOpen(lock)) return;
  waitForWorker(lock, {});
  // Those an opening in steps left to decode.
  std::vector<std::string> preloads;
  preloads.swap(pendingPreloads_);
  for (const std::string& path : preloads) chunk(path, lock);
}

bool SdlAudio::deviceOpenStep() {
  std::unique_lock lock(mutex_);
  if (thread_.joinable()) return false;  // a device opening in the background needs no steps
  if (state_ == State::NotOpened) {
    // The opening alone: the effects asked for so far wait for the next steps.
    std::vector<std::string> preloads;
    preloads.swap(pendingPreloads_);
    ensureOpen(lock);
    if (state_ == State::Open) pendingPreloads_.insert(pendingPreloads_.begin(), preloads.begin(), preloads.end());
    return true;
  }
  if (state_ != State::Open || pendingPreloads_.empty()) return false;
  const std::string path = pendingPreloads_.front();
  pendingPreloads_.erase(pendingPreloads_.begin());
  chunk(path, lock);
  return true;
}

void SdlAudio::devicePreload(const std::string& path) {
  std::unique_lock lock(mutex_);
  resetDriverHint(lock);
  switch (state_) {
    case State::NotOpened: pendingPreloads_.push_back(path); break;
    case State::Opening:
      toDecode_.push_back(path);
      changed_.notify_all();
      break;
    case State::Open:
      if (!thread_.joinable()) {
        chunk(path, lock);
      } else if (chunks_.count(path) == 0) {
        toDecode_.push_back(path);
        changed_.notify_all();
      }
      break;
    case State::Failed: break;
  }
}

// SDL_mixer plays a chunk at its own rate, so the pitch is not applied.
void SdlAudio::devicePlay(const std::string& path, bool loop, float /*pitch*/, float pan, float gain) {
  if (!std::isfinite(gain)) gain = 1;
  if (!std::isfinite(pan)) pan = 0;
  Mix_Chunk* c = nullptr;
  {
    std::unique_lock lock(mutex_);
    if (!ensureOpen(lock)) return;
    waitForWorker(lock, path);
    c = chunk(path, lock);
  }
  if (!c) return;
  int channel = -1;
  {
    std::lock_guard calls(mixerCalls_);
    channel = mixer_->playChannelTimed(-1, c, loop ? -1 : 0, -1);
    if (channel >= 0) {
      mixer_->volume(channel, static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
      // pan -1 is the left side only, +1 the right; 0 leaves both at full level (no effect set).
      pan = std::clamp(pan, -1.0f, 1.0f);
      const auto level = [](float f) { return static_cast<Uint8>(std::lround(255 * std::clamp(f, 0.0f, 1.0f))); };
      mixer_->setPanning(channel, level(1 - pan), level(1 + pan));
    }
  }
  if (channel < 0) reportOnce(path, "cannot play effect");
}

// No music plays before the device opens, so there is nothing to pause or resume then.
void SdlAudio::devicePauseMusic() {
  if (!isDeviceOpen()) return;
  std::lock_guard calls(mixerCalls_);
  mixer_->pauseMusic();
}

void SdlAudio::deviceResumeMusic() {
  if (!isDeviceOpen()) return;
  std::lock_guard calls(mixerCalls_);
  mixer_->resumeMusic();
}

}  // namespace engine::sdl
