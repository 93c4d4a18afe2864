#pragma once
// SDL_mixer's functions as the audio device calls them. Where the library is linked in (the
// browser build) they are its own; on the desktop the library is loaded when the first effect
// plays, since it and the codec libraries it pulls in (a dozen or so) cost every start-up
// several milliseconds of dynamic loading for sounds that come later.
#include <SDL_mixer.h>

#include <string>

namespace engine::sdl {

struct MixerLibrary {
  decltype(&Mix_Init) init;
  decltype(&Mix_OpenAudio) openAudio;
  decltype(&Mix_CloseAudio) closeAudio;
  decltype(&Mix_AllocateChannels) allocateChannels;
  decltype(&Mix_LoadWAV_RW) loadWavRw;
  decltype(&Mix_FreeChunk) freeChunk;
  decltype(&Mix_PlayChannelTimed) playChannelTimed;
  decltype(&Mix_HaltChannel) haltChannel;
  decltype(&Mix_Volume) volume;
  decltype(&Mix_SetPanning) setPanning;
  decltype(&Mix_PauseMusic) pauseMusic;
  decltype(&Mix_ResumeMusic) resumeMusic;
};

// The library, loaded by the first call and kept for the process; null when it cannot be
// loaded, with the reason in `whyNot`.
const MixerLibrary* mixerLibrary(std::string* whyNot);

}  // namespace engine::sdl
