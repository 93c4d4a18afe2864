/*
 * Checks how atlas text becomes pages and regions, and how those are then used to choose a page
 * file and to place a region on its texture. The parser tests feed it both forms of the format and
 * hold them to one shared set of expectations, then try texts it must refuse, for which it returns
 * an empty optional. The page choice and texture coordinate tests build their pages and regions by
 * hand, so a fault in the parser cannot disturb them.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/detail/skeleton_atlas.h"
#include "engine/log.h"
#include "parser_fixtures.h"

namespace {

using engine::AtlasPage;
using engine::AtlasRegion;
using engine::SkeletonAtlas;
using engine::Vec2;

// The log is silenced because refused atlases are part of these tests. The switch lies outside the
// test object, so TearDown has to turn it back on or later tests in the same process would run
// silent.
class SkeletonAtlasTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::setLogEnabled(false); }
  void TearDown() override { engine::setLogEnabled(true); }
};

// Both forms must give exactly this result. A failed ASSERT leaves only this function and not the
// calling test, but that is enough to keep the indexing below within the vectors.
void expectFixtureAtlas(const SkeletonAtlas& atlas) {
  ASSERT_EQ(atlas.pages.size(), 2u);
  EXPECT_EQ(atlas.pages[0].fileName, "effect.png");
  EXPECT_EQ(atlas.pages[0].width, 128);
  EXPECT_EQ(atlas.pages[0].height, 64);
  EXPECT_EQ(atlas.pages[1].fileName, "extra.png");
  EXPECT_EQ(atlas.pages[1].width, 8);

  ASSERT_EQ(atlas.regions.size(), 3u);
  const AtlasRegion& word = atlas.regions[0];
  EXPECT_EQ(word.name, "word");
  EXPECT_EQ(word.page, 0);
  EXPECT_EQ((std::array{word.x, word.y, word.width, word.height}), (std::array{2, 2, 60, 20}));
  EXPECT_EQ(word.degrees, 0);
  // The region is trimmed: 60 × 20 pixels are stored out of an original 64 × 24, and the offsets
  // place them inside it.
  EXPECT_EQ((std::array{word.originalWidth, word.originalHeight}), (std::array{64, 24}));
  EXPECT_EQ((std::array{word.offsetX, word.offsetY}), (std::array{1, 3}));
  EXPECT_EQ(word.index, -1);

  const AtlasRegion& star = atlas.regions[1];
  EXPECT_EQ(star.name, "star");
  EXPECT_EQ(star.degrees, 90);
  // Width and height are those of the upright image. Turned by 90 degrees, the star covers 30 × 10
  // pixels on the page.
  EXPECT_EQ((std::array{star.x, star.y, star.width, star.height}), (std::array{70, 2, 10, 30}));
  EXPECT_EQ((std::array{star.originalWidth, star.originalHeight}), (std::array{10, 30}));

  const AtlasRegion& dot = atlas.regions[2];
  EXPECT_EQ(dot.name, "dot");
  EXPECT_EQ(dot.page, 1);
  EXPECT_EQ(dot.index, 2);
  // The result is the position in regions, not the region's index field; for this region both
  // happen to be 2.
  EXPECT_EQ(atlas.findRegion("dot"), 2);
  EXPECT_EQ(atlas.findRegion("nothing"), -1);
}

TEST_F(SkeletonAtlasTest, ReadsTheOlderForm) {
  auto atlas = engine::parseSkeletonAtlas(fixtures::kAtlasOld, "old.atlas");
  ASSERT_TRUE(atlas);
  expectFixtureAtlas(*atlas);
}

// A carriage return left on a line would end up in the names and make the exact comparisons fail.
TEST_F(SkeletonAtlasTest, ReadsTheNewerFormWithWindowsLineEnds) {
  auto atlas = engine::parseSkeletonAtlas(fixtures::kAtlasNew, "new.atlas");
  ASSERT_TRUE(atlas);
  expectFixtureAtlas(*atlas);
}

// Angles are brought into the range 0 to 270, so -90 becomes 270 and 450 becomes 90. An angle that
// is no quarter turn, such as 45, makes the whole atlas fail.
TEST_F(SkeletonAtlasTest, RotateAcceptsBooleansAndQuarterTurns) {
  const struct {
    const char* value;
    int degrees;  // -1: refused
  } cases[] = {{"true", 90}, {"false", 0}, {"90", 90},  {"0", 0},   {"180", 180},
               {"270", 270}, {"-90", 270}, {"450", 90}, {"45", -1}, {"yes", -1}};
  for (const auto& c : cases) {
    const std::string text =
        std::string("p.png\nsize: 64,64\nr\n  rotate: ") + c.value + "\n  xy: 0, 0\n  size: 8, 8\n";
    auto atlas = engine::parseSkeletonAtlas(text, "rotate.atlas");
    // The sign of the expected value says whether parsing should succeed at all, so a refusal that
    // is missing and one that is unwanted both fail here.
    ASSERT_EQ(atlas.has_value(), c.degrees >= 0) << c.value;
    if (atlas) {
      EXPECT_EQ(atlas->regions.at(0).degrees, c.degrees) << c.value;
    }
  }
}

// The bounds cases work by sums: x 6 plus width 4 passes a page 8 wide, and a 2 × 6 region fits a
// 4 × 8 page upright but is 6 wide once turned. The negative position stands on a page without a
// size, so it must be refused even with no page edge to compare against.
TEST_F(SkeletonAtlasTest, MalformedAtlasesGiveNoResult) {
  const struct {
    const char* what;
    const char* text;
  } cases[] = {
      {"region without size", "p.png\nsize: 8,8\nr\n  xy: 0, 0\n"},
      {"size with one number", "p.png\nsize: 8,8\nr\n  xy: 0, 0\n  size: 4\n"},
      {"bounds with text", "p.png\nsize: 8,8\nr\nbounds: 0,0,a,4\n"},
      {"negative size", "p.png\nsize: 8,8\nr\nbounds: 0,0,-4,4\n"},
      {"region outside the page", "p.png\nsize: 8,8\nr\nbounds: 6,0,4,4\n"},
      {"turned region outside the page", "p.png\nsize: 4,8\nr\nbounds: 0,0,2,6\nrotate: 90\n"},
      {"negative position", "p.png\nr\nbounds: -1,0,2,2\n"},
      {"page size with text", "p.png\nsize: 8,x\n"},
      {"pma neither true nor false", "p.png\npma: maybe\n"},
      {"page outside the folder", "../p.png\nsize: 8,8\n"},
      {"absolute page", "/tmp/p.png\nsize: 8,8\n"},
      {"index with text", "p.png\nr\nbounds: 0,0,1,1\nindex: one\n"},
  };
  for (const auto& c : cases) EXPECT_FALSE(engine::parseSkeletonAtlas(c.text, "bad.atlas")) << c.what;
}

// The blank line after the format ends the first page, which is why q.png is read as a new page
// and not as a region. Its region at 500,500 is accepted because a page without a size sets no
// limit, and a width of 0 marks such a page.
TEST_F(SkeletonAtlasTest, PagesWithoutSizeOrRegionsAreFine) {
  auto atlas =
      engine::parseSkeletonAtlas("\n\np.png\nformat: RGBA8888\n\nq.png\nr\nbounds: 500,500,4,4\n", "sizeless.atlas");
  ASSERT_TRUE(atlas);
  ASSERT_EQ(atlas->pages.size(), 2u);
  EXPECT_EQ(atlas->pages[0].width, 0);
  ASSERT_EQ(atlas->regions.size(), 1u);
  EXPECT_EQ(atlas->regions[0].page, 1);
  // Without an original size the region is untrimmed.
  EXPECT_EQ(atlas->regions[0].originalWidth, 4);
}

// A page may list copies of itself at smaller sizes; a list that cannot be used is refused.
TEST_F(SkeletonAtlasTest, PagesListTheirSmallerCopies) {
  // The two entries differ in their spacing after the commas, and one lies in a subfolder; both
  // are allowed. The copies keep the order of the text.
  auto atlas = engine::parseSkeletonAtlas(
      "\np.png\nsize: 400,200\nsmaller: p-100.png, 100, 50\nsmaller: small/p-200.png,200,100\nr\nbounds: 0,0,4,4\n",
      "smaller.atlas");
  ASSERT_TRUE(atlas);
  ASSERT_EQ(atlas->pages.size(), 1u);
  const auto& copies = atlas->pages[0].smaller;
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0].fileName, "p-100.png");
  EXPECT_EQ((std::array{copies[0].width, copies[0].height}), (std::array{100, 50}));
  EXPECT_EQ(copies[1].fileName, "small/p-200.png");
  EXPECT_EQ((std::array{copies[1].width, copies[1].height}), (std::array{200, 100}));

  // In turn: a path that leaves the folder, an absolute path, a missing height, a width in words,
  // a zero width and one number too many. The text around the entry is valid, so the refusal comes
  // from the entry itself.
  for (const char* bad : {"smaller: ../p.png, 10, 10", "smaller: /p.png, 10, 10", "smaller: p.png, 10",
                          "smaller: p.png, ten, 10", "smaller: p.png, 0, 10", "smaller: p.png, 10, 10, 10"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(engine::parseSkeletonAtlas(std::string("\np.png\nsize: 400,200\n") + bad + "\nr\nbounds: 0,0,4,4\n",
                                            "bad.atlas"));
  }
}

// A build that holds only some of a page's files (the browser fetches one) loads the first one
// there: the smallest that holds the page at the scale, then larger ones, then the too small,
// largest first. A copy no smaller than the page is never one of them.
TEST(PageFilesFor, TheSmallestThatHoldsThePageThenLargerThenTooSmall) {
  AtlasPage page;
  page.fileName = "p.png";
  page.width = 400;
  page.height = 200;
  // Listed out of size order so that the result has to be sorted. The p-400 copy is as large as
  // the page and must not appear in any result.
  page.smaller = {{"p-300.png", 300, 150}, {"p-100.png", 100, 50}, {"p-200.png", 200, 100}, {"p-400.png", 400, 200}};
  // At 0.26 the page needs 104 × 52 pixels: p-100 is too small and drops to the end, and p-200
  // leads. At 0.9 it needs 360 × 180, which no smaller copy holds, so the page leads and the
  // copies follow from the largest down. A scale that is not a number gives the same order as full
  // size.
  const struct {
    float scale;
    std::vector<std::string> files;
  } cases[] = {
      {0.2f, {"p-100.png", "p-200.png", "p-300.png", "p.png"}},
      {0.25f, {"p-100.png", "p-200.png", "p-300.png", "p.png"}},  // exactly 100 × 50
      {0.26f, {"p-200.png", "p-300.png", "p.png", "p-100.png"}},
      {0.6f, {"p-300.png", "p.png", "p-200.png", "p-100.png"}},
      {0.9f, {"p.png", "p-300.png", "p-200.png", "p-100.png"}},
      {1.0f, {"p.png", "p-300.png", "p-200.png", "p-100.png"}},
      {2.0f, {"p.png", "p-300.png", "p-200.png", "p-100.png"}},
      {std::nanf(""), {"p.png", "p-300.png", "p-200.png", "p-100.png"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    const std::vector<std::string> files = engine::pageFilesFor(page, c.scale);
    EXPECT_EQ(files, c.files);
    // A null result means that no smaller copy will do and the page itself is meant. The two
    // functions must agree on the first choice.
    const engine::SmallerPage* best = engine::smallestPageFor(page, c.scale);
    EXPECT_EQ(files.front(), best ? best->fileName : page.fileName) << "the first is not the one a full build loads";
  }
  AtlasPage unsized = page;
  // With no stated size there is nothing to measure the copies against, so only the page is
  // offered.
  unsized.width = unsized.height = 0;
  EXPECT_EQ(engine::pageFilesFor(unsized, 0.5f), std::vector<std::string>{"p.png"});
}

// Texture coordinates, corners in the order bottom-left, bottom-right, top-right, top-left.
TEST(RegionTexCoords, FollowTheRegionAndItsTurn) {
  AtlasRegion r;
  // The region spans x 2 to 8 of 10 and y 4 to 6 of 20, which gives u from 0.2 to 0.8 and v from
  // 0.2 to 0.3.
  r.x = 2, r.y = 4, r.width = 6, r.height = 2;  // page 10 × 20
  const auto expectCorners = [](const std::array<Vec2, 4>& got, const std::array<Vec2, 4>& want) {
    for (int k = 0; k < 4; ++k) {
      EXPECT_FLOAT_EQ(got[k].x, want[k].x) << "corner " << k;
      EXPECT_FLOAT_EQ(got[k].y, want[k].y) << "corner " << k;
    }
  };
  // Upright: the bottom of the image is the larger v.
  expectCorners(engine::regionTexCoords(r, 10, 20),
                {Vec2{0.2f, 0.3f}, Vec2{0.8f, 0.3f}, Vec2{0.8f, 0.2f}, Vec2{0.2f, 0.2f}});
  // Turned counterclockwise the image covers 2 × 6 pixels; its bottom edge now runs up the
  // right side, so its bottom-left corner sits at the page's bottom-right.
  r.degrees = 90;
  // The box is now x 2 to 4 and y 4 to 10, so u runs from 0.2 to 0.4 and v from 0.2 to 0.5.
  expectCorners(engine::regionTexCoords(r, 10, 20),
                {Vec2{0.4f, 0.5f}, Vec2{0.4f, 0.2f}, Vec2{0.2f, 0.2f}, Vec2{0.2f, 0.5f}});
  r.degrees = 180;
  // A half turn keeps the upright box and swaps each corner with the one diagonally opposite.
  expectCorners(engine::regionTexCoords(r, 10, 20),
                {Vec2{0.8f, 0.2f}, Vec2{0.2f, 0.2f}, Vec2{0.2f, 0.3f}, Vec2{0.8f, 0.3f}});
  r.degrees = 270;
  // The box is the same as at 90 degrees, again with opposite corners swapped.
  expectCorners(engine::regionTexCoords(r, 10, 20),
                {Vec2{0.2f, 0.2f}, Vec2{0.2f, 0.5f}, Vec2{0.4f, 0.5f}, Vec2{0.4f, 0.2f}});
  // Coordinates never leave [0, 1], and an unknown page size gives nothing usable but no fault.
  r.degrees = 0;
  r.width = 100;
  // The right edge would be 102 / 10 = 10.2 and is held at 1.
  EXPECT_FLOAT_EQ(engine::regionTexCoords(r, 10, 20)[1].x, 1.0f);
  EXPECT_FLOAT_EQ(engine::regionTexCoords(r, 0, 0)[2].x, 0.0f);
}

}  // namespace
