/*
 * Loads sound, theme and contrast choices from the engine's store when the session's one Setting
 * is first asked for, then answers from memory and saves on each setter call. That first
 * getInstance() needs both a session and an engine context.
 */
#include "app/setting.h"
#include "app/settings_keys.h"

#include <memory>

#include "app/session.h"
#include "engine/audio.h"
#include "engine/context.h"
#include "engine/store.h"

namespace {

constexpr float kEffectPitch = 1.0f;
constexpr float kEffectPan = 0.0f;
constexpr float kEffectGain = 1.0f;

}  // namespace

Setting* Setting::getInstance() {
  // Kept until the context ends, after its scenes: a screen may ask for colours as it goes.
  return &session().state<Setting>([] { return std::unique_ptr<Setting>(new Setting()); });
}

Setting::Setting() {
  auto& store = engine::ctx().store();
  soundEffectEnabled_ = settings_keys::read(store, settings_keys::kSoundEffect);
  // The enum's fixed underlying type keeps any stored int: 5 stays 5, and a sound change writes 5
  // back.
  themeType_ = static_cast<THEME_TYPE>(settings_keys::read(store, settings_keys::kTheme));
  highContrastKey_ = settings_keys::read(store, settings_keys::kHighContrast);
}

// The host's flag is read at each call, so a change during play counts from the next call; the
// stored key is read only at construction.
bool Setting::moreContrast() const { return highContrastKey_ || session().features().moreContrast; }

void Setting::setEnableSoundEffect(bool enabled) {
  soundEffectEnabled_ = enabled;
  lazySaveSetting();
}

void Setting::setThemeType(THEME_TYPE theme) {
  themeType_ = theme;
  lazySaveSetting();
}

// Leaves out the contrast key, which this class only reads.
void Setting::lazySaveSetting() {
  auto& store = engine::ctx().store();
  store.setBoolForKey(kKeySoundEffect, soundEffectEnabled_);
  store.setIntegerForKey(kKeyTheme, static_cast<int>(themeType_));
  store.flush();
}

void Setting::playEffect(const char* file) {
  if (!soundEffectEnabled_ || file == nullptr) return;
  engine::ctx().audio().playEffect(file, false, kEffectPitch, kEffectPan, kEffectGain);
}

std::string Setting::getAnimationName(std::string base) const { return base + theme().animationSuffix; }
