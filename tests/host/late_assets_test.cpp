// The browser's late assets: the routed screen's files are fetched first, one at a time; every
// file is coming until it came or was given up; what failed is fetched again on retry.
#include "host/web/late_assets.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

struct Page {
  std::vector<std::string> asked;  // the names fetched, in order
  std::set<std::string> coming;
  LateAssets assets{[this](const std::string& name, const std::string&) { asked.push_back(name); },
                    [this](const std::string& path, bool on) {
                      if (on)
                        coming.insert(path);
                      else
                        coming.erase(path);
                    }};
};

const std::vector<std::string> kPaths = {"/assets/img4x/btn_play.png", "/assets/img4x/tutorial_2.png",
                                         "/assets/img4x/tutorial_3.png", "/assets/sfx_001.mp3", "/assets/sfx_002.mp3"};

}  // namespace

TEST(LateAssetsTest, TheRoutedScreensFilesComeFirstInTheirOrderThenTheRest) {
  struct Case {
    std::vector<std::string> first;
    std::vector<std::string> order;
  };
  const std::vector<Case> cases = {
      {{"tutorial_3.png", "tutorial_2.png"},
       {"tutorial_3.png", "tutorial_2.png", "btn_play.png", "sfx_001.mp3", "sfx_002.mp3"}},
      {{"btn_play.png"}, {"btn_play.png", "tutorial_2.png", "tutorial_3.png", "sfx_001.mp3", "sfx_002.mp3"}},
      {{}, {"btn_play.png", "tutorial_2.png", "tutorial_3.png", "sfx_001.mp3", "sfx_002.mp3"}},
  };
  for (const Case& c : cases) {
    Page page;
    page.assets.start(kPaths, c.first);
    EXPECT_EQ(page.coming.size(), kPaths.size());  // all coming before the first answer
    EXPECT_EQ(page.asked.size(), 1u);              // one at a time
    while (page.assets.fetching()) page.assets.answered(true);
    EXPECT_EQ(page.asked, c.order);
    EXPECT_TRUE(page.coming.empty());
  }
}

TEST(LateAssetsTest, AFileThatCannotBeHadIsGivenUpThenFetchedAgainOnRetry) {
  Page page;
  page.assets.start(kPaths, {"btn_play.png"});
  page.assets.answered(false);  // btn_play.png
  // Given up for now: the screen waiting for it goes on; the rest are still fetched.
  EXPECT_EQ(page.coming.count("/assets/img4x/btn_play.png"), 0u);
  while (page.assets.fetching()) page.assets.answered(true);
  EXPECT_EQ(page.assets.failed(), std::vector<std::string>{"/assets/img4x/btn_play.png"});
  page.assets.start(kPaths, {});  // started once only
  EXPECT_EQ(page.asked.size(), kPaths.size());

  page.assets.retry();
  EXPECT_EQ(page.asked.back(), "btn_play.png");
  EXPECT_EQ(page.coming.count("/assets/img4x/btn_play.png"), 1u);
  page.assets.answered(true);
  EXPECT_TRUE(page.assets.failed().empty());
  EXPECT_TRUE(page.coming.empty());
  page.assets.retry();  // nothing left to retry
  EXPECT_EQ(page.asked.size(), kPaths.size() + 1);
}
