/*
 * Checks the score over several starts of the game: counted in memory, stored in protected form,
 * and announced when it passes the best. The tests act on the Score singleton and look for effects
 * in two places, the sounds, events and Java calls recorded by the fixture and the settings file
 * on disk. The usual order is to fill and flush the store, call restart() so that the singletons
 * load it anew, and then play. Score::getInstance() is called again after each restart() rather
 * than keeping the old pointer.
 */
#include "app/score.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/rn_cryptor_helper.h"
#include "app/setting.h"
#include "core/protected_integer.h"
#include "tests/app/singleton_fixture.h"

namespace {

class ScoreTest : public test::SingletonTest {
 protected:
  const std::string& key() { return appConfig().scoreKey; }

  // Leaves a best score in the store as an earlier game would have.
  void storeBest(int best) {
    // storeInteger() does not flush, so this has to. The first-opened flag is set as well, because
    // without it the next game would count as the first one, which never announces.
    RNCryptorHelper::storeInteger(best, key(), Score::kKeyBestScore);
    store().setBoolForKey(Score::kKeyFirstOpened, true);
    store().flush();
  }

  int submissions() {
    int n = 0;
    for (const auto& call : requests().javaCalls) n += call.method == "submitScore";
    return n;
  }
  std::string lastSubmission() {
    // Searches from the newest call back. The score is the last argument, as text; an empty result
    // means that no score was submitted or that the call had no arguments.
    for (auto it = requests().javaCalls.rbegin(); it != requests().javaCalls.rend(); ++it) {
      if (it->method == "submitScore") return it->args.empty() ? "" : it->args.back();
    }
    return "";
  }
};

TEST_F(ScoreTest, FirstRunStartsAtZeroAndItsFirstGameNeverAnnounces) {
  Score* score = Score::getInstance();
  EXPECT_EQ(score->getCurrentScore(), 0);
  EXPECT_EQ(score->getBestScore(), 0);
  score->resetCurrentScore();
  score->increaseCurrentScore(5);
  score->increaseCurrentScore(495);
  EXPECT_EQ(score->getCurrentScore(), 500);
  // 5 + 495 = 500 is above the best of 0, so only the first-game rule keeps this quiet.
  score->checkPassHighScore();
  EXPECT_TRUE(requests().sounds.empty());
  EXPECT_TRUE(requests().events.empty());
  EXPECT_EQ(submissions(), 0);
}

TEST_F(ScoreTest, FirstNewGameMarksFirstOpened) {
  Score* score = Score::getInstance();
  score->resetCurrentScore();
  EXPECT_TRUE(Setting::getInstance()->isPassBestScore);
  // The test does not flush, so resetCurrentScore() has to bring the flag to disk itself. The
  // second reset then finds it set and starts an ordinary game.
  EXPECT_TRUE(storeOnDisk().getBoolForKey(Score::kKeyFirstOpened, false));
  score->resetCurrentScore();
  EXPECT_FALSE(Setting::getInstance()->isPassBestScore);
}

TEST_F(ScoreTest, NewBestIsAnnouncedOncePerGame) {
  storeBest(100);
  restart();
  Score* score = Score::getInstance();
  EXPECT_EQ(score->getBestScore(), 100);
  score->resetCurrentScore();
  EXPECT_FALSE(Setting::getInstance()->isPassBestScore);

  score->increaseCurrentScore(100);
  score->checkPassHighScore();  // equal is not passing
  EXPECT_TRUE(requests().events.empty());

  score->increaseCurrentScore(1);
  score->checkPassHighScore();
  EXPECT_EQ(requests().sounds, (std::vector<std::string>{"sfx_005.mp3"}));
  EXPECT_EQ(requests().events, (std::vector<std::string>{"event_pass_best_score"}));
  EXPECT_EQ(submissions(), 1);
  EXPECT_EQ(lastSubmission(), "101");
  EXPECT_EQ(score->getBestScore(), 100);  // raised only when saved

  score->increaseCurrentScore(49);
  score->checkPassHighScore();
  EXPECT_EQ(requests().events.size(), 1u);
  EXPECT_EQ(requests().sounds.size(), 1u);
  EXPECT_EQ(submissions(), 1);

  // The next game may announce again.
  score->resetCurrentScore();
  // Nothing was saved in the game before, so the best is still 100 and 101 passes it again.
  score->increaseCurrentScore(101);
  score->checkPassHighScore();
  EXPECT_EQ(requests().events.size(), 2u);
}

TEST_F(ScoreTest, AnnouncementWithSoundOffStillSendsEventAndScore) {
  storeBest(10);
  restart();
  Setting::getInstance()->setEnableSoundEffect(false);
  Score* score = Score::getInstance();
  score->resetCurrentScore();
  score->increaseCurrentScore(11);
  score->checkPassHighScore();
  EXPECT_TRUE(requests().sounds.empty());
  EXPECT_EQ(requests().events, (std::vector<std::string>{"event_pass_best_score"}));
  EXPECT_EQ(submissions(), 1);
}

TEST_F(ScoreTest, ContinuedGameInAFreshProcessCanAnnounceOnce) {
  storeBest(100);
  RNCryptorHelper::storeInteger(90, key(), Score::kKeyCurrentScore);
  store().flush();
  restart();
  Score* score = Score::getInstance();
  EXPECT_EQ(score->getCurrentScore(), 90);
  // No resetCurrentScore() here, as the game is continued: 90 + 20 = 110 passes 100. The
  // announcement must therefore be open right after a start, and the second check must find it
  // used up.
  score->increaseCurrentScore(20);
  score->checkPassHighScore();
  score->checkPassHighScore();
  EXPECT_EQ(requests().events.size(), 1u);
}

TEST_F(ScoreTest, SaveRaisesBestAndStoresBothProtected) {
  storeBest(100);
  restart();
  Score* score = Score::getInstance();
  score->resetCurrentScore();
  score->increaseCurrentScore(150);
  score->saveScore();
  EXPECT_EQ(score->getBestScore(), 150);

  // Read from disk without a flush by the test, so saveScore() has to write the file itself.
  const engine::Store disk = storeOnDisk();
  const std::string current = disk.getStringForKey(Score::kKeyCurrentScore);
  const std::string best = disk.getStringForKey(Score::kKeyBestScore);
  EXPECT_EQ(current.size(), 12u);
  EXPECT_EQ(current.find("150"), std::string::npos);
  EXPECT_EQ(core::unprotectInteger(current, key()), 150);
  EXPECT_EQ(core::unprotectInteger(best, key()), 150);

  // The game-over save comes first, so the delayed check that follows announces nothing.
  score->checkPassHighScore();
  // Best and current are both 150 by now, and equal is not passing.
  EXPECT_TRUE(requests().events.empty());

  // A lower score keeps the best.
  score->resetCurrentScore();
  score->increaseCurrentScore(30);
  score->saveScore();
  restart();
  EXPECT_EQ(Score::getInstance()->getCurrentScore(), 30);
  EXPECT_EQ(Score::getInstance()->getBestScore(), 150);
}

// A stored score that is there but unusable is damage, like a settings file that cannot be
// parsed: the file as it was is kept as settings.json.bad, the player is told once, the other
// settings stay, and the next start finds a sound file (nothing told again).
TEST_F(ScoreTest, ADamagedStoredScoreIsKeptAsideAndTold) {
  const std::string best = core::protectInteger(1401, key());
  const std::string current = core::protectInteger(250, key());
  // One character changed for another of the Base64 alphabet: it decodes, but deciphers to nothing.
  const auto changed = [](std::string text, size_t at) {
    // Picks B when the character is already A, so the text really changes whatever stood there.
    text[at] = text[at] == 'A' ? 'B' : 'A';
    return text;
  };
  struct Case {
    const char* what;
    const char* key;
    nlohmann::json stored;
  };
  // The values are JSON, so a row can hold a number or null as well as text. The plain "1401" is
  // four characters of the Base64 alphabet and thus decodes, but is no protected score. The -399
  // is protected correctly and still counts as damage, since a score cannot be negative.
  const Case cases[] = {
      {"one character changed", Score::kKeyBestScore, changed(best, 3)},
      {"an int", Score::kKeyBestScore, 1401},
      {"bad Base64", Score::kKeyBestScore, "@@@@" + best.substr(4)},
      {"empty", Score::kKeyBestScore, ""},
      {"negative", Score::kKeyBestScore, core::protectInteger(-399, key())},
      {"a plain number", Score::kKeyBestScore, "1401"},
      {"a fraction", Score::kKeyBestScore, 1401.5},
      {"null", Score::kKeyBestScore, nullptr},
      {"the current score, changed", Score::kKeyCurrentScore, changed(current, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    nlohmann::json settings = {{Score::kKeyBestScore, best},
                               {Score::kKeyCurrentScore, current},
                               {Setting::kKeyTheme, 0},
                               {Score::kKeyFirstOpened, true}};
    settings[c.key] = c.stored;
    const std::string text = settings.dump();
    // Removes the copy kept by the case before, so that the one compared below is this case's own.
    std::filesystem::remove(dir() + "settings.json.bad");
    std::ofstream(dir() + "settings.json") << text;
    restart();
    // The capture spans just the first getInstance() after the restart, where the scores are
    // loaded and the damage is told.
    testing::internal::CaptureStderr();
    Score* score = Score::getInstance();
    const std::string told = testing::internal::GetCapturedStderr();
    const bool bestDamaged = std::string(c.key) == Score::kKeyBestScore;
    // Only the damaged score drops to 0; the other one keeps its stored value, 1401 or 250.
    EXPECT_EQ(score->getBestScore(), bestDamaged ? 0 : 1401);
    EXPECT_EQ(score->getCurrentScore(), bestDamaged ? 250 : 0);
    EXPECT_NE(told.find(std::string(c.key) + ") is damaged"), std::string::npos) << told;
    EXPECT_NE(told.find("settings.json.bad"), std::string::npos) << told;
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
    std::ifstream kept(dir() + "settings.json.bad");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), text);
    // The rest of the settings stay; the damaged value is gone from the file.
    const engine::Store disk = storeOnDisk();
    // The fallback of 1 differs from the stored 0, so a lost theme would show.
    EXPECT_EQ(disk.getIntegerForKey(Setting::kKeyTheme, 1), 0);
    EXPECT_FALSE(disk.hasKey(c.key));
    EXPECT_FALSE(disk.hadUnsupportedValue(c.key));
    // Played on, the game stores its scores as usual, and the next start is a quiet one.
    score->increaseCurrentScore(7);
    score->saveScore();
    restart();
    testing::internal::CaptureStderr();
    // With a damaged best, 250 + 7 = 257 beats 0 and becomes the best. With a damaged current
    // score, 0 + 7 = 7 leaves 1401 standing.
    EXPECT_EQ(Score::getInstance()->getBestScore(), bestDamaged ? 257 : 1401);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(std::filesystem::exists(dir() + "settings.json.bad.1"));
  }
}

TEST_F(ScoreTest, AbsentOrSoundScoresAreNoDamage) {
  for (const bool stored : {false, true}) {
    SCOPED_TRACE(stored ? "stored" : "a first run");
    if (stored) {
      // A protected 0 is a sound score and must not be mistaken for the 0 that an unreadable value
      // gives. storeBest() comes second because its flush writes this value out too.
      RNCryptorHelper::storeInteger(0, key(), Score::kKeyCurrentScore);
      storeBest(1401);
    }
    restart();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Score::getInstance()->getBestScore(), stored ? 1401 : 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(std::filesystem::exists(dir() + "settings.json.bad"));
  }
}

TEST_F(ScoreTest, CryptorHelperReadsOnlyWhatItStored) {
  RNCryptorHelper::storeInteger(-77, "abcd", "some_key");
  EXPECT_EQ(RNCryptorHelper::getInteger("abcd", "some_key"), -77);
  EXPECT_EQ(RNCryptorHelper::getInteger("abce", "some_key"), 0);
  EXPECT_EQ(RNCryptorHelper::getInteger("abcd", "absent_key"), 0);
  store().setIntegerForKey("int_key", 5);  // not a string
  EXPECT_EQ(RNCryptorHelper::getInteger("abcd", "int_key"), 0);
  // Storing leaves flushing to the caller.
  EXPECT_FALSE(storeOnDisk().hasKey("some_key"));
}

}  // namespace
