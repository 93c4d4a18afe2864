#include "app/settings_merge.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/score.h"
#include "core/protected_integer.h"

namespace {

constexpr const char* kKey = "k3y!";

// A settings file as the store writes it, with a best score (none when absent) and a current
// score and a flag that tell whose file the result's other keys come from.
std::string settings(std::optional<int> best, int current, bool continued) {
  nlohmann::json doc = {{Score::kKeyCurrentScore, core::protectInteger(current, kKey)}, {"iscontinue", continued}};
  if (best) doc[Score::kKeyBestScore] = core::protectInteger(*best, kKey);
  return doc.dump(2) + "\n";
}

int bestOf(const nlohmann::json& doc) {
  return doc.contains(Score::kKeyBestScore) ? core::unprotectInteger(doc[Score::kKeyBestScore].get<std::string>(), kKey)
                                            : -1;
}

TEST(SettingsMergeTest, TheStoredBestNeverFallsAndEverythingElseIsTheNewFiles) {
  const std::string damagedBest = R"({"key_score_best_encrypt": "not base64!", "iscontinue": false})";
  struct Case {
    const char* what;
    std::string stored;
    std::string incoming;
    int best;             // the best score of the result
    bool keptAsItStands;  // the result is `incoming`, byte for byte
  };
  const Case cases[] = {
      {"a stale writer with a lower best", settings(62, 62, false), settings(12, 12, true), 62, false},
      {"a writer without a best", settings(40, 3, false), settings(std::nullopt, 5, true), 40, false},
      {"a higher new best", settings(12, 12, false), settings(62, 62, true), 62, true},
      {"the same best", settings(62, 0, false), settings(62, 9, true), 62, true},
      {"nothing stored", "", settings(7, 7, true), 7, true},
      {"stored settings without a best", settings(std::nullopt, 4, false), settings(7, 7, true), 7, true},
      {"stored settings that are not JSON", "{\"key_score_best_e", settings(7, 7, true), 7, true},
      {"stored settings that are not an object", "[1, 2]", settings(7, 7, true), 7, true},
      {"a stored best that cannot be read", damagedBest, settings(7, 7, true), 7, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string merged = mergeStoredSettings(c.stored, c.incoming, kKey);
    if (c.keptAsItStands) {
      EXPECT_EQ(merged, c.incoming);
    }
    const nlohmann::json doc = nlohmann::json::parse(merged);
    EXPECT_EQ(bestOf(doc), c.best);
    // Every other key is the new file's: its current score and its flag.
    nlohmann::json others = doc, expected = nlohmann::json::parse(c.incoming);
    others.erase(Score::kKeyBestScore);
    expected.erase(Score::kKeyBestScore);
    EXPECT_EQ(others, expected);
    EXPECT_EQ(merged.back(), '\n');
  }
}

TEST(SettingsMergeTest, NewSettingsThatAreNotJsonAreStoredAsTheyStand) {
  EXPECT_EQ(mergeStoredSettings(settings(62, 0, false), "{\"trunc", kKey), "{\"trunc");
}

}  // namespace
