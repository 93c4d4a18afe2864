#pragma once
// The player's preferences (sound on or off, day or night theme) and every colour of the look
// derived from them. One per game, kept by the engine context; each change is written to the
// store at once.
#include <cstdint>
#include <string>

#include "app/settings_keys.h"
#include "core/palette.h"
#include "core/theme.h"

class Setting {
 public:
  enum THEME_TYPE : std::int32_t { THEME_DAY = 0, THEME_NIGHT = 1 };

  static constexpr const char* kKeySoundEffect = settings_keys::kSoundEffect.name;
  static constexpr const char* kKeyTheme = settings_keys::kTheme.name;
  // The player's own ask for more contrast (a bool, false when absent). Only read: the game has
  // no switch for it, the player sets it in the settings file.
  static constexpr const char* kKeyHighContrast = settings_keys::kHighContrast.name;

  // The context's preferences, created on first use from the store (sound on and night when
  // absent).
  static Setting* getInstance();

  // The current game has already beaten the best score; its users set and read it directly.
  bool isPassBestScore = false;

  bool isSoundEffectEnable() const { return soundEffectEnabled_; }
  void setEnableSoundEffect(bool enabled);
  // Any stored value other than THEME_DAY is drawn as night.
  THEME_TYPE getThemeType() const { return themeType_; }
  void setThemeType(THEME_TYPE theme);
  // The look the theme type picks (core/theme.h).
  const core::Theme& theme() const { return core::themeFor(themeType_); }
  // The board's high-contrast look is on: the player's stored key or the system asks for it.
  bool moreContrast() const;
  // Writes both preferences, sound flag first, and flushes the store.
  void lazySaveSetting();

  // Plays a sound effect once when sound is on; does nothing when it is off.
  void playEffect(const char* file);

  core::Rgba getColorBackground() const { return core::getColorBackground(themeType_); }
  core::Rgb getColorLabel() const { return core::getColorLabel(themeType_); }
  core::Rgb getBoardColor(bool tutorial) const { return core::getBoardColor(themeType_, tutorial); }
  core::Rgb getZoneColor(int row, int col, bool tutorial) const {
    return core::getZoneColor(themeType_, row, col, tutorial, moreContrast());
  }
  // The lines between the board's cells, drawn only in the high-contrast look.
  core::Rgb getCellEdgeColor(bool tutorial) const { return core::getCellEdgeColor(themeType_, tutorial); }
  core::Rgba getColorHighScoreEffect() const { return core::getColorHighScoreEffect(themeType_); }
  core::Rgb getBlockColor(int index, bool tutorial) const { return core::getBlockColor(themeType_, index, tutorial); }
  // base + the theme's suffix ("_light" by day, "_night" at night): its variant of an animation.
  std::string getAnimationName(std::string base) const;

 private:
  Setting();

  bool soundEffectEnabled_ = true;
  bool highContrastKey_ = false;
  THEME_TYPE themeType_ = THEME_NIGHT;
};
