#include "engine/audio.h"

#include "engine/context.h"
#include "engine/files.h"

namespace engine {

namespace {
bool isComing(const std::string& file) {
  Context* c = Context::current();
  return c && c->files().isComing(file);
}
}  // namespace

// The first answer is kept in paths_. A name that resolves to nothing, or is asked for without a
// context, is stored as itself.
const std::string& Audio::pathOf(const std::string& file) {
  auto it = paths_.find(file);
  if (it != paths_.end()) return it->second;
  Context* c = Context::current();
  std::string path = c ? c->files().fullPathForFilename(file) : std::string{};
  return paths_.emplace(file, path.empty() ? file : std::move(path)).first->second;
}

// A sound whose file is still coming is decoded once it has come (its path is looked up then).
void Audio::preloadEffect(const std::string& file) {
  if (isComing(file)) {
    Context::current()->files().whenArrived({file}, [file] {
      if (Context* c = Context::current()) c->audio().preloadEffect(file);
    });
    return;
  }
  devicePreload(pathOf(file));
}

// A sound whose file has not come yet is skipped: played late it would answer a move the player
// has already left behind.
void Audio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
  if (isComing(file)) {
    ++skippedEffects_;
    return;
  }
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
