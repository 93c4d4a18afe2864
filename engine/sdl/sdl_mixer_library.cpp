/*
 * Fills one table of SDL_mixer function pointers, from the linked symbols in the browser build and
 * by name from the shared library elsewhere. Both forms of load() have the same signature, so
 * mixerLibrary() hands either to loadOnce.
 */
#include "engine/sdl/sdl_mixer_library.h"

#include <optional>
#include <string>

#include "engine/sdl/run_time_library.h"

namespace engine::sdl {

namespace {

#ifdef __EMSCRIPTEN__

std::optional<MixerLibrary> load() {
  // The order must follow MixerLibrary's fields: Mix_PauseMusic and Mix_ResumeMusic have the same
  // type, so swapping them would still compile.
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

// Chunks and the device live until the process ends: the library stays loaded.
std::optional<MixerLibrary> load() {
  return openLibrary<MixerLibrary>(kLibraryName, [](void* library, MixerLibrary& m) {
    // The chain stops at the first name not found, so true means that every field was looked up
    // with success. The compiler cannot match a name in quotes to its field.
    return findFunction(library, "Mix_Init", m.init) && findFunction(library, "Mix_OpenAudio", m.openAudio) &&
           findFunction(library, "Mix_CloseAudio", m.closeAudio) &&
           findFunction(library, "Mix_AllocateChannels", m.allocateChannels) &&
           findFunction(library, "Mix_LoadWAV_RW", m.loadWavRw) &&
           findFunction(library, "Mix_FreeChunk", m.freeChunk) &&
           findFunction(library, "Mix_PlayChannelTimed", m.playChannelTimed) &&
           findFunction(library, "Mix_HaltChannel", m.haltChannel) && findFunction(library, "Mix_Volume", m.volume) &&
           findFunction(library, "Mix_SetPanning", m.setPanning) &&
           findFunction(library, "Mix_PauseMusic", m.pauseMusic) &&
           findFunction(library, "Mix_ResumeMusic", m.resumeMusic);
  });
}

#endif

}  // namespace

const MixerLibrary* mixerLibrary(std::string* whyNot) { return loadOnce<MixerLibrary, load>(whyNot); }

}  // namespace engine::sdl
