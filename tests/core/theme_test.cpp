#include "core/theme.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The stored theme type picks its entry; every value without one is night, as before.
TEST(ThemeTest, StoredTypePicksItsEntryAndAnyOtherIsNight) {
  struct Case {
    core::ThemeType stored;
    core::ThemeType drawn;
  };
  for (const Case c : {Case{0, core::kThemeDay}, Case{1, core::kThemeNight}, Case{2, core::kThemeNight},
                       Case{-1, core::kThemeNight}}) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(core::themeFor(c.stored).type, c.drawn);
  }
}

// Each entry is reachable by its own type at its own place, and names its art apart from the
// others (the asset generator draws one praise variant per suffix).
TEST(ThemeTest, EntriesAreDistinctAndFindThemselves) {
  std::set<std::string> suffixes, frames;
  for (const core::Theme& theme : core::kThemes) {
    SCOPED_TRACE(theme.animationSuffix);
    EXPECT_EQ(&core::themeFor(theme.type), &theme);
    EXPECT_EQ(&core::kThemes[static_cast<std::size_t>(core::themeIndex(theme))], &theme);
    suffixes.insert(theme.animationSuffix);
    frames.insert(theme.toggleFrame);
  }
  EXPECT_EQ(suffixes.size(), core::kThemes.size());
  EXPECT_EQ(frames.size(), core::kThemes.size());
}

}  // namespace
