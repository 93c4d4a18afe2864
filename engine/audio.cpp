/*
 * Turns sound file names into paths, remembers them and hands playback to the device functions.
 */
#include "engine/audio.h"

#include "engine/context.h"
#include "engine/files.h"

namespace engine {

// The first answer is kept in paths_. A name that resolves to nothing, or is asked for without a
// context, is stored as itself.
const std::string& Audio::pathOf(const std::string& file) {
  auto it = paths_.find(file);
  if (it != paths_.end()) return it->second;
  Context* c = Context::current();
  std::string path = c ? c->files().fullPathForFilename(file) : std::string{};
  return paths_.emplace(file, path.empty() ? file : std::move(path)).first->second;
}

void Audio::preloadEffect(const std::string& file) { devicePreload(pathOf(file)); }

void Audio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
  // Records the name as the caller gave it, not the resolved path.
  if (Context* c = Context::current()) c->requests().sounds.push_back(file);
  devicePlay(pathOf(file), loop, pitch, pan, gain);
}

void Audio::pauseBackgroundMusic() {
  musicPaused_ = true;
  devicePauseMusic();
}

void Audio::resumeBackgroundMusic() {
  musicPaused_ = false;
  deviceResumeMusic();
}

}  // namespace engine
