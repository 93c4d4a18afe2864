#pragma once
// Sound effects and background music. The base class records every effect asked for and plays
// nothing; a backend's audio device (engine::Backend::createAudio) overrides the device side.
// A sound's file is looked up on the search paths once per name (they are set at launch, before
// any sound), not at every play.
#include <map>
#include <string>

namespace engine {

class Audio {
 public:
  virtual ~Audio() = default;

  // Opens the device now, and decodes the effects preloaded so far, where that has not been
  // done yet, so that no later play waits for it (a device opening in the background is waited
  // for). The browser host calls it from the handler of a user gesture, the first moment a page
  // may start sound; the silent base class has nothing to open.
  void openDevice() { deviceOpen(); }
  // The same a piece at a time, for a host without threads that opens it in frames with nothing
  // else to do: the device first, then one preloaded effect's decode a call; false once there
  // is nothing left to do (or nothing to open).
  bool openDeviceStep() { return deviceOpenStep(); }
  void preloadEffect(const std::string& file);
  // Records the file in the run's recorder, then plays it once (or looping) on the device; a
  // sound whose file is still on its way (Files::isComing) is skipped and counted instead.
  void playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f, float gain = 1.0f);
  void pauseBackgroundMusic();
  void resumeBackgroundMusic();
  bool isBackgroundMusicPaused() const { return musicPaused_; }
  int skippedEffects() const { return skippedEffects_; }

 protected:
  virtual void deviceOpen() {}
  virtual bool deviceOpenStep() { return false; }
  virtual void devicePreload(const std::string& /*path*/) {}
  virtual void devicePlay(const std::string& /*path*/, bool /*loop*/, float /*pitch*/, float /*pan*/, float /*gain*/) {}
  virtual void devicePauseMusic() {}
  virtual void deviceResumeMusic() {}

 private:
  // The file's path on the search paths, or the name itself where it is nowhere (the device
  // then reports it once).
  const std::string& pathOf(const std::string& file);

  std::map<std::string, std::string> paths_;
  bool musicPaused_ = false;
  int skippedEffects_ = 0;
};

}  // namespace engine
