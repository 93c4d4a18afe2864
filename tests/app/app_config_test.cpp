// The per-app settings of app.json: defaults, validation, and one reading per assets root.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/app_config.h"
#include "app/session.h"
#include "engine/context.h"
#include "engine/files.h"
#include "engine/log.h"

namespace {

namespace fs = std::filesystem;

// In the order leaderboardId, javaPackage, scoreKey, storeUrl. Rows below that keep one good value
// spell the other defaults out again, so a changed default has to be changed there too.
const AppConfig kDefaults{"ninefold_best_score", "org/ninefold/game", "n9F1", ""};

void expectConfig(const AppConfig& actual, const AppConfig& expected) {
  EXPECT_EQ(actual.leaderboardId, expected.leaderboardId);
  EXPECT_EQ(actual.javaPackage, expected.javaPackage);
  EXPECT_EQ(actual.scoreKey, expected.scoreKey);
  EXPECT_EQ(actual.storeUrl, expected.storeUrl);
}

// Each setting falls back on its own: with leaderboard id "L" and the two-character key "xy", the
// id is kept and the key becomes n9F1. Text that is no JSON object gives the defaults for all of
// them.
TEST(AppConfigParse, ValuesAndFallbacks) {
  struct Case {
    const char* name;
    std::string json;
    AppConfig expected;
  };
  const Case cases[] = {
      {"all keys",
       R"({"leaderboard_id":"CgkI","java_package":"com/example/app","score_key":"k3y!"})",
       {"CgkI", "com/example/app", "k3y!", ""}},
      {"empty object", "{}", kDefaults},
      {"one key, others default", R"({"score_key":"abcd"})", {"ninefold_best_score", "org/ninefold/game", "abcd", ""}},
      {"unknown keys ignored", R"({"other":1,"java_package":"a_b/C9"})", {"ninefold_best_score", "a_b/C9", "n9F1", ""}},
      {"not JSON", "leaderboard_id = x", kDefaults},
      {"empty text", "", kDefaults},
      {"JSON but not an object", R"(["org/x"])", kDefaults},
      {"wrong types", R"({"leaderboard_id":5,"java_package":true,"score_key":1234})", kDefaults},
      {"empty leaderboard id", R"({"leaderboard_id":""})", kDefaults},
      // A NUL ends the C string the Java side gets: it would submit to an empty id.
      {"leaderboard id with a NUL", R"({"leaderboard_id":"\u0000after"})", kDefaults},
      {"leaderboard id with a NUL inside", R"({"leaderboard_id":"CgkI\u0000x"})", kDefaults},
      {"leaderboard id with a newline", R"({"leaderboard_id":"CgkI\nx"})", kDefaults},
      {"leaderboard id with a space", R"({"leaderboard_id":"Cgk I"})", kDefaults},
      {"leaderboard id not ASCII", R"({"leaderboard_id":"Cgk\u00e9"})", kDefaults},
      {"leaderboard id too long", R"({"leaderboard_id":")" + std::string(257, 'a') + R"("})", kDefaults},
      {"leaderboard id of the console's form",
       R"({"leaderboard_id":"CgkIzZ-_9QEQAhAB"})",
       {"CgkIzZ-_9QEQAhAB", "org/ninefold/game", "n9F1", ""}},
      {"package with dots", R"({"java_package":"org.ninefold.game"})", kDefaults},
      {"package reaching up", R"({"java_package":"../x"})", kDefaults},
      {"package with a space", R"({"java_package":"org/nine fold"})", kDefaults},
      {"package with leading slash", R"({"java_package":"/org/x"})", kDefaults},
      {"package with trailing slash", R"({"java_package":"org/x/"})", kDefaults},
      {"package with empty segment", R"({"java_package":"org//x"})", kDefaults},
      {"empty package", R"({"java_package":""})", kDefaults},
      {"key too short", R"({"score_key":"abc"})", kDefaults},
      {"key too long", R"({"score_key":"abcde"})", kDefaults},
      {"key with control char", R"({"score_key":"ab\tc"})", kDefaults},
      {"key with non-ASCII", R"({"score_key":"ab\u00e9"})", kDefaults},  // 4 bytes, 3 characters
      {"bad key keeps good others",
       R"({"leaderboard_id":"L","score_key":"xy"})",
       {"L", "org/ninefold/game", "n9F1", ""}},
      {"store page",
       R"({"store_url":"https://store.example/app?id=9"})",
       {"ninefold_best_score", "org/ninefold/game", "n9F1", "https://store.example/app?id=9"}},
      {"store page over http",
       R"({"store_url":"http://x.example"})",
       {"ninefold_best_score", "org/ninefold/game", "n9F1", "http://x.example"}},
      {"store page as script", R"j({"store_url":"javascript:alert(1)"})j", kDefaults},
      {"store page as file", R"({"store_url":"file:///etc/passwd"})", kDefaults},
      // A scheme that merely starts with the letters of http is another scheme.
      {"store page over httpx", R"({"store_url":"httpx://x.example"})", kDefaults},
      {"store page over https-like", R"({"store_url":"httpsx://x.example"})", kDefaults},
      {"store page over http without slashes", R"({"store_url":"http:x.example"})", kDefaults},
      {"store page without host", R"({"store_url":"https:///x"})", kDefaults},
      {"store page with a space", R"({"store_url":"https://x.example/a b"})", kDefaults},
      {"store page not a string", R"({"store_url":7})", kDefaults},
  };
  // The switch outlives this test, so it is turned on again after the loop. expectConfig() uses
  // EXPECT checks, which do not leave the function, so a failed row does not skip that.
  engine::setLogEnabled(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectConfig(parseAppConfig(c.json), c.expected);
  }
  engine::setLogEnabled(true);
}

class AppConfigFile : public ::testing::Test {
 protected:
  void TearDown() override {
    // The context goes before the session, the reverse of the order they were made in, and both go
    // before the directories they read from.
    context_.reset();
    session_.reset();
    std::error_code ec;
    for (const fs::path& dir : dirs_) fs::remove_all(dir, ec);
  }
  // A fresh context whose assets root holds app.json with text (no file when text is null).
  void contextWith(const char* text) {
    // The process id keeps test processes apart, and the count keeps the roots of one test apart:
    // the second call in process 4242 gets ninefold-appconfig-4242-1. The count restarts at 0 in
    // the next test, which relies on TearDown() having removed the old directories.
    fs::path dir = fs::temp_directory_path() /
                   ("ninefold-appconfig-" + std::to_string(getpid()) + "-" + std::to_string(dirs_.size()));
    fs::create_directories(dir);
    dirs_.push_back(dir);
    if (text != nullptr) std::ofstream(dir / "app.json") << text;
    // Both old objects go first: assigning the result of make_unique alone would build the new one
    // while the old one still lived.
    context_.reset();
    session_.reset();
    session_ = std::make_unique<Session>();
    context_ = std::make_unique<engine::Context>();
    // Has to come before the first appConfig() call, because later calls return what that one
    // read.
    context_->files().setAssetsRoot(dir.string());
  }
  std::unique_ptr<Session> session_;
  std::unique_ptr<engine::Context> context_;
  std::vector<fs::path> dirs_;
};

TEST_F(AppConfigFile, MissingFileGivesDefaults) {
  contextWith(nullptr);
  expectConfig(appConfig(), kDefaults);
}

TEST_F(AppConfigFile, EachNewSessionReadsItsOwnRoot) {
  contextWith(R"({"java_package":"first/pkg"})");
  EXPECT_EQ(appConfig().javaPackage, "first/pkg");
  contextWith(R"({"java_package":"second/pkg"})");
  EXPECT_EQ(appConfig().javaPackage, "second/pkg");
}

TEST_F(AppConfigFile, ReadOncePerSession) {
  contextWith(R"({"leaderboard_id":"before"})");
  const AppConfig& first = appConfig();
  EXPECT_EQ(first.leaderboardId, "before");
  std::ofstream(dirs_.back() / "app.json") << R"({"leaderboard_id":"after"})";
  // The same address shows that no new object was built, and the old value that the changed file
  // was not read.
  EXPECT_EQ(&appConfig(), &first);
  EXPECT_EQ(appConfig().leaderboardId, "before");
  // A fresh context over the same root is a fresh game: it reads the file again.
  const std::string root = context_->files().assetsRoot();
  // contextWith() would make a new directory, so its steps are repeated by hand over the old one.
  // The root was copied to a string first, since the context it came from is destroyed here.
  context_.reset();
  session_.reset();
  session_ = std::make_unique<Session>();
  context_ = std::make_unique<engine::Context>();
  context_->files().setAssetsRoot(root);
  EXPECT_EQ(appConfig().leaderboardId, "after");
}

TEST(AppConfigFileless, NoSessionGivesDefaults) {
  // A session left over by an earlier test would make the check below prove nothing, so the test
  // stops here if there is one.
  ASSERT_EQ(Session::current(), nullptr);
  expectConfig(appConfig(), kDefaults);
}

}  // namespace
