#include "engine/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/log.h"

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
  if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0) logf("audio", "no MP3 decoder: %s", Mix_GetError());
  if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kChannels, kChunkSamples) != 0) {
    logf("audio", "cannot open the audio device: %s", Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_AllocateChannels(kMixChannels);
  state_ = State::Open;
  for (const std::string& path : pendingPreloads_) chunk(path);
  pendingPreloads_.clear();
  return true;
}

SdlAudio::~SdlAudio() {
  if (state_ != State::Open) return;
  Mix_HaltChannel(-1);
  for (auto& [path, c] : chunks_)
    if (c) Mix_FreeChunk(c);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::reportOnce(const std::string& path, const char* what) {
  if (reported_.insert(path).second) logf("audio", "%s '%s': %s", what, path.c_str(), Mix_GetError());
}

Mix_Chunk* SdlAudio::chunk(const std::string& path) {
  auto it = chunks_.find(path);
  if (it != chunks_.end()) return it->second;
  Mix_Chunk* c = Mix_LoadWAV(path.c_str());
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
  const int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
  if (channel < 0) {
    reportOnce(path, "cannot play effect");
    return;
  }
  Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
  // pan -1 is the left side only, +1 the right; 0 leaves both at full level (no effect set).
  pan = std::clamp(pan, -1.0f, 1.0f);
  const auto level = [](float f) { return static_cast<Uint8>(std::lround(255 * std::clamp(f, 0.0f, 1.0f))); };
  Mix_SetPanning(channel, level(1 - pan), level(1 + pan));
}

// No music plays before the device opens, so there is nothing to pause or resume then.
void SdlAudio::devicePauseMusic() {
  if (state_ == State::Open) Mix_PauseMusic();
}

void SdlAudio::deviceResumeMusic() {
  if (state_ == State::Open) Mix_ResumeMusic();
}

}  // namespace engine::sdl
