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
// Effects that may sound at once; a later one waits for none and is dropped when all are busy.
constexpr int kMixChannels = 16;
}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::create(bool dummyDevice) {
  return std::unique_ptr<SdlAudio>(new SdlAudio(dummyDevice));
}

bool SdlAudio::openDevice() {
  if (state_ != State::NotOpened) return state_ == State::Open;
  state_ = State::Failed;
  if (dummyDevice_) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  const int started = SDL_InitSubSystem(SDL_INIT_AUDIO);
  // The driver is chosen at start; later devices of the process choose again.
  if (dummyDevice_) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  if (started != 0) {
    logf("audio", "no audio: %s", SDL_GetError());
    return false;
  }
  std::string whyNot;
  mixer_ = mixerLibrary(&whyNot);
  if (!mixer_) {
    logf("audio", "no audio: cannot load SDL_mixer: %s", whyNot.c_str());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  if ((mixer_->init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0) logf("audio", "no MP3 decoder: %s", Mix_GetError());
  if (mixer_->openAudio(kFrequency, MIX_DEFAULT_FORMAT, kChannels, kChunkSamples) != 0) {
    logf("audio", "cannot open the audio device: %s", Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  mixer_->allocateChannels(kMixChannels);
  state_ = State::Open;
  for (const std::string& path : pendingPreloads_) chunk(path);
  pendingPreloads_.clear();
  return true;
}

SdlAudio::~SdlAudio() {
  if (state_ != State::Open) return;
  mixer_->haltChannel(-1);
  for (auto& [path, c] : chunks_)
    if (c) mixer_->freeChunk(c);
  mixer_->closeAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::reportOnce(const std::string& path, const char* what) {
  if (reported_.insert(path).second) logf("audio", "%s '%s': %s", what, path.c_str(), Mix_GetError());
}

Mix_Chunk* SdlAudio::chunk(const std::string& path) {
  auto it = chunks_.find(path);
  if (it != chunks_.end()) return it->second;
  Mix_Chunk* c = mixer_->loadWavRw(SDL_RWFromFile(path.c_str(), "rb"), 1);
  if (!c) reportOnce(path, "cannot load effect");
  chunks_[path] = c;
  return c;
}

void SdlAudio::devicePreload(const std::string& path) {
  if (state_ == State::Open)
    chunk(path);
  else if (state_ == State::NotOpened)
    pendingPreloads_.push_back(path);
}

// SDL_mixer plays a chunk at its own rate, so the pitch is not applied.
void SdlAudio::devicePlay(const std::string& path, bool loop, float /*pitch*/, float pan, float gain) {
  if (!std::isfinite(gain)) gain = 1;
  if (!std::isfinite(pan)) pan = 0;
  if (!openDevice()) return;
  Mix_Chunk* c = chunk(path);
  if (!c) return;
  const int channel = mixer_->playChannelTimed(-1, c, loop ? -1 : 0, -1);
  if (channel < 0) {
    reportOnce(path, "cannot play effect");
    return;
  }
  mixer_->volume(channel, static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
  // pan -1 is the left side only, +1 the right; 0 leaves both at full level (no effect set).
  pan = std::clamp(pan, -1.0f, 1.0f);
  const auto level = [](float f) { return static_cast<Uint8>(std::lround(255 * std::clamp(f, 0.0f, 1.0f))); };
  mixer_->setPanning(channel, level(1 - pan), level(1 + pan));
}

// No music plays before the device opens, so there is nothing to pause or resume then.
void SdlAudio::devicePauseMusic() {
  if (state_ == State::Open) mixer_->pauseMusic();
}

void SdlAudio::deviceResumeMusic() {
  if (state_ == State::Open) mixer_->resumeMusic();
}

}  // namespace engine::sdl
