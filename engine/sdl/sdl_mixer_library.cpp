#include "engine/sdl/sdl_mixer_library.h"

#include <SDL.h>

#include <optional>
#include <string>

namespace engine::sdl {

namespace {

#ifdef __EMSCRIPTEN__

std::optional<MixerLibrary> load() {
  return MixerLibrary{Mix_Init,       Mix_OpenAudio,  Mix_CloseAudio,       Mix_AllocateChannels,
                      Mix_LoadWAV_RW, Mix_FreeChunk,  Mix_PlayChannelTimed, Mix_HaltChannel,
                      Mix_Volume,     Mix_SetPanning, Mix_PauseMusic,       Mix_ResumeMusic};
}

#else

// The run-time name of SDL_mixer 2's shared library (its soname).
#ifdef __ANDROID__
constexpr const char* kLibraryName = "libSDL2_mixer.so";
#else
constexpr const char* kLibraryName = "libSDL2_mixer-2.0.so.0";
#endif

template <typename Function>
bool find(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(SDL_LoadFunction(library, name));
  return function != nullptr;
}

std::optional<MixerLibrary> load() {
  void* library = SDL_LoadObject(kLibraryName);
  if (!library) return std::nullopt;
  MixerLibrary m{};
  const bool complete =
      find(library, "Mix_Init", m.init) && find(library, "Mix_OpenAudio", m.openAudio) &&
      find(library, "Mix_CloseAudio", m.closeAudio) && find(library, "Mix_AllocateChannels", m.allocateChannels) &&
      find(library, "Mix_LoadWAV_RW", m.loadWavRw) && find(library, "Mix_FreeChunk", m.freeChunk) &&
      find(library, "Mix_PlayChannelTimed", m.playChannelTimed) && find(library, "Mix_HaltChannel", m.haltChannel) &&
      find(library, "Mix_Volume", m.volume) && find(library, "Mix_SetPanning", m.setPanning) &&
      find(library, "Mix_PauseMusic", m.pauseMusic) && find(library, "Mix_ResumeMusic", m.resumeMusic);
  if (!complete) {
    SDL_UnloadObject(library);
    return std::nullopt;
  }
  return m;  // kept loaded: chunks and the device live until the process ends
}

#endif

}  // namespace

const MixerLibrary* mixerLibrary(std::string* whyNot) {
  static std::string failure;
  static const std::optional<MixerLibrary> library = [] {
    std::optional<MixerLibrary> loaded = load();
    if (!loaded) failure = SDL_GetError();
    return loaded;
  }();
  if (!library && whyNot) *whyNot = failure;
  return library ? &*library : nullptr;
}

}  // namespace engine::sdl
