// The settings table names each key once: two entries under one name would be read with two
// types or two defaults.
#include "app/settings_keys.h"

#include <set>
#include <string_view>

#include <gtest/gtest.h>

TEST(SettingsKeysTest, EveryKeyIsNamedOnce) {
  std::set<std::string_view> seen;
  for (std::string_view name : settings_keys::kAllNames) {
    EXPECT_FALSE(name.empty());
    EXPECT_TRUE(seen.insert(name).second) << name << " is in the table twice";
  }
}
