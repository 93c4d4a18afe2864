/*
 * Checks the player's preferences and the colours and names that follow from them. Setting reads
 * the store once, when its singleton is created, so tests that prepare stored values flush them
 * and restart first. The setters work the other way, writing through to disk at once, which the
 * tests confirm by opening a second store on the same folder. Sounds are observed through the
 * context's request recorder.
 */
#include "app/setting.h"

#include <gtest/gtest.h>

#include "app/score.h"
#include "tests/app/singleton_fixture.h"

namespace {

using SettingTest = test::SingletonTest;

TEST_F(SettingTest, FirstLaunchIsNightWithSoundOn) {
  Setting* setting = Setting::getInstance();
  EXPECT_EQ(setting->getThemeType(), Setting::THEME_NIGHT);
  EXPECT_TRUE(setting->isSoundEffectEnable());
  EXPECT_FALSE(setting->isPassBestScore);
  EXPECT_EQ(setting->getColorBackground(), (core::Rgba{24, 0, 36, 255}));
  EXPECT_EQ(Setting::getInstance(), setting);
  // Reading the defaults writes nothing.
  EXPECT_TRUE(store().values().empty());
}

TEST_F(SettingTest, StoredPreferencesAreReadOnCreation) {
  store().setBoolForKey("sfx_enable", false);
  // The theme is stored as its number, 0 for day and 1 for night.
  store().setIntegerForKey("k_theme", 0);
  store().flush();
  restart();
  Setting* setting = Setting::getInstance();
  EXPECT_EQ(setting->getThemeType(), Setting::THEME_DAY);
  EXPECT_FALSE(setting->isSoundEffectEnable());
}

// The game's state belongs to its context: a new one starts from the store alone, with what was
// only held in memory (the new-best flag, the score in play) gone.
TEST_F(SettingTest, AFreshContextIsAFreshGame) {
  // Neither change is saved before the restart, so both must be gone after it.
  Setting::getInstance()->isPassBestScore = true;
  Score::getInstance()->increaseCurrentScore(40);
  restart();
  EXPECT_FALSE(Setting::getInstance()->isPassBestScore);
  EXPECT_EQ(Score::getInstance()->getCurrentScore(), 0);
}

// Changing one preference writes the other too, so the disk always holds a full pair. The theme
// was never set here, yet its default of 1 appears beside the new sound flag.
TEST_F(SettingTest, EachSetterRewritesBothKeysAndFlushes) {
  Setting* setting = Setting::getInstance();
  setting->setEnableSoundEffect(false);
  {
    const engine::Store disk = storeOnDisk();
    EXPECT_FALSE(disk.getBoolForKey("sfx_enable", true));
    ASSERT_TRUE(disk.hasKey("k_theme"));  // rewritten with its current value
    EXPECT_EQ(disk.getIntegerForKey("k_theme", -1), 1);
  }
  setting->setThemeType(Setting::THEME_DAY);
  {
    // The store is opened again because the earlier copy was read before this setter ran.
    const engine::Store disk = storeOnDisk();
    EXPECT_FALSE(disk.getBoolForKey("sfx_enable", true));
    EXPECT_EQ(disk.getIntegerForKey("k_theme", -1), 0);
  }
  restart();
  EXPECT_EQ(Setting::getInstance()->getThemeType(), Setting::THEME_DAY);
  EXPECT_FALSE(Setting::getInstance()->isSoundEffectEnable());
}

TEST_F(SettingTest, PlayEffectFollowsTheSoundFlag) {
  Setting* setting = Setting::getInstance();
  setting->playEffect("sfx_002.mp3");
  EXPECT_EQ(requests().sounds, (std::vector<std::string>{"sfx_002.mp3"}));

  setting->setEnableSoundEffect(false);
  // A snapshot of the whole store, compared below to show that a muted playEffect changes no
  // stored value either.
  const auto storedBefore = store().values();
  setting->playEffect("sfx_003.mp3");
  // With sound off, a null name is accepted and requests nothing.
  setting->playEffect(nullptr);
  EXPECT_EQ(requests().sounds, (std::vector<std::string>{"sfx_002.mp3"}));
  EXPECT_EQ(store().values(), storedBefore);

  setting->setEnableSoundEffect(true);
  setting->playEffect("sfx_004.mp3");
  EXPECT_EQ(requests().sounds, (std::vector<std::string>{"sfx_002.mp3", "sfx_004.mp3"}));
}

// The same singleton is kept through all cases, so each look must be worked out from the current
// theme and not remembered from creation. Theme 5 is no known value: it is kept as given but looks
// like night.
TEST_F(SettingTest, LookFollowsTheThemeAtEachCall) {
  struct Case {
    int storedTheme;
    core::Rgba background;
    core::Rgb label;
    core::Rgb offPaletteBlock;
    core::Rgb centreZone;
    const char* wow;
  };
  const Case cases[] = {
      {0, {249, 245, 244, 255}, {40, 40, 40}, {225, 225, 225}, {235, 235, 235}, "wow_light"},
      {1, {24, 0, 36, 255}, {240, 240, 240}, {70, 70, 70}, {70, 70, 70}, "wow_night"},
      {5, {24, 0, 36, 255}, {240, 240, 240}, {70, 70, 70}, {70, 70, 70}, "wow_night"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.storedTheme);
    Setting* setting = Setting::getInstance();
    setting->setThemeType(static_cast<Setting::THEME_TYPE>(c.storedTheme));
    EXPECT_EQ(setting->getThemeType(), c.storedTheme);
    EXPECT_EQ(setting->getColorBackground(), c.background);
    EXPECT_EQ(setting->getColorLabel(), c.label);
    // Indexes 9 and -1 both lie outside the palette and share one fallback colour, which depends
    // on the theme.
    EXPECT_EQ(setting->getBlockColor(9, false), c.offPaletteBlock);
    EXPECT_EQ(setting->getBlockColor(-1, false), c.offPaletteBlock);
    // With the flag true the fallback is the same in every case, even for day, where it would
    // otherwise be 225. Index 3, a palette colour, is also the same for all themes.
    EXPECT_EQ(setting->getBlockColor(9, true), (core::Rgb{70, 70, 70}));
    EXPECT_EQ(setting->getBlockColor(3, false), (core::Rgb{230, 131, 59}));
    EXPECT_EQ(setting->getZoneColor(4, 4, false), c.centreZone);
    EXPECT_EQ(setting->getZoneColor(0, 4, true), (core::Rgb{40, 40, 40}));
    EXPECT_EQ(setting->getAnimationName("wow"), c.wow);
  }
}

}  // namespace
