#include "engine/audio.h"

#include "engine/context.h"
#include "engine/files.h"

namespace engine {

namespace {
std::string resolve(const std::string& file) {
  Context* c = Context::current();
  std::string path = c ? c->files().fullPathForFilename(file) : std::string{};
  return path.empty() ? file : path;
}
}  // namespace

void Audio::preloadEffect(const std::string& file) { devicePreload(resolve(file)); }

void Audio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
  if (Context* c = Context::current()) c->recorder().sounds.push_back(file);
  devicePlay(resolve(file), loop, pitch, pan, gain);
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
