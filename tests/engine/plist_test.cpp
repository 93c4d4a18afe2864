/*
 * Checks that frame lists in two property-list formats read as the same frames and that malformed
 * ones give no result. The format tests parse a fixture, assert that a result came back, and hand
 * it to one shared comparison, so a difference between the formats shows up as a failed field.
 * Most refusals are made by changing one spot in the valid format 2 text, which ties the refusal
 * to that spot. The geometry strings are also tested directly, without a file around them. Tests
 * share no state but the log switch.
 */
#include "engine/detail/plist.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/log.h"
#include "parser_fixtures.h"

namespace {

using engine::FrameDef;
using engine::FrameList;
using engine::Rect;

class PlistTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::setLogEnabled(false); }
  // Sets the log to on, whatever it was before SetUp, for tests that run later in the same
  // process.
  void TearDown() override { engine::setLogEnabled(true); }
};

void expectTwoFrames(const FrameList& list) {
  EXPECT_EQ(list.textureFileName, "atlas.png");
  EXPECT_EQ(list.textureSize, (engine::Size{64, 32}));
  // Ends the comparison on any other count, because the frames are indexed next.
  ASSERT_EQ(list.frames.size(), 2u);

  const FrameDef& a = list.frames[0];
  EXPECT_EQ(a.name, "a.png");
  EXPECT_EQ(a.rect, (Rect{0, 0, 32, 32}));
  EXPECT_FALSE(a.rotated);
  EXPECT_EQ(a.offset, (engine::Vec2{0, 0}));
  EXPECT_EQ(a.sourceSize, (engine::Size{32, 32}));
  EXPECT_EQ(a.sourceColorRect, (Rect{0, 0, 32, 32}));

  // The rect keeps the unturned size; turned, the frame covers 24 by 16 pixels, and 32 + 24 = 56
  // still fits the width of 64. The offset agrees with the colour rect, measured between centres
  // with y upwards: 3 + 8 - 10 = 1 and 15 - (5 + 12) = -2.
  const FrameDef& b = list.frames[1];
  EXPECT_EQ(b.name, "b.png");
  EXPECT_EQ(b.rect, (Rect{32, 0, 16, 24}));
  EXPECT_TRUE(b.rotated);
  EXPECT_EQ(b.offset, (engine::Vec2{1, -2}));
  EXPECT_EQ(b.sourceSize, (engine::Size{20, 30}));
  EXPECT_EQ(b.sourceColorRect, (Rect{3, 5, 16, 24}));
}

TEST_F(PlistTest, ReadsFormat2FrameList) {
  auto list = engine::parseFrameList(fixtures::kPlistFormat2, "two.plist");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->format, 2);
  expectTwoFrames(*list);
}

TEST_F(PlistTest, ReadsFormat3FrameListAsTheSameFrames) {
  auto list = engine::parseFrameList(fixtures::kPlistFormat3, "two3.plist");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->format, 3);
  expectTwoFrames(*list);
  EXPECT_TRUE(list->frames[0].aliases.empty());
  EXPECT_EQ(list->frames[1].aliases, std::vector<std::string>{"b_alias.png"});
}

TEST_F(PlistTest, FramesKeepTheFileOrderNotTheNameOrder) {
  std::string xml(fixtures::kPlistFormat2);
  // Both strings are 10 characters long, so just the key changes. The first frame now sorts after
  // b.png, and a parser that kept frames in a map ordered by name would swap the two.
  xml.replace(xml.find("<key>a.png"), 10, "<key>z.png");
  auto list = engine::parseFrameList(xml, "order.plist");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->frames.size(), 2u);
  EXPECT_EQ(list->frames[0].name, "z.png");
  EXPECT_EQ(list->frames[1].name, "b.png");
}

// With neither metadata nor a format number, the list still reads as format 2. The source size
// comes from the frame's size, and the colour rect starts at 0,0, not at the frame's place 1,2 in
// the texture.
TEST_F(PlistTest, MissingOptionalKeysTakeTheFrameItself) {
  const std::string xml = R"(<plist><dict><key>frames</key><dict>
      <key>f</key><dict><key>frame</key><string>{{1,2},{3,4}}</string></dict>
    </dict></dict></plist>)";
  auto list = engine::parseFrameList(xml, "bare.plist");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->frames.size(), 1u);
  EXPECT_EQ(list->format, 2);
  EXPECT_EQ(list->textureFileName, "");
  const FrameDef& f = list->frames[0];
  EXPECT_FALSE(f.rotated);
  EXPECT_EQ(f.sourceSize, (engine::Size{3, 4}));
  EXPECT_EQ(f.sourceColorRect, (Rect{0, 0, 3, 4}));
}

// The whole text must match: spaces between the parts are allowed, but a missing bracket, an extra
// number or trailing text is not. An origin may be negative, a size may not, and 4e99 is refused
// because it exceeds the range of a float.
TEST(PlistStrings, GeometryStringsAreParsedStrictly) {
  struct Case {
    const char* text;
    bool ok;
    Rect expected;
  };
  const Case cases[] = {
      {"{{1,2},{3,4}}", true, {1, 2, 3, 4}},
      {" { {1.5, -2} , {3,4} } ", true, {1.5f, -2, 3, 4}},
      {"{{0,0},{0,0}}", true, {0, 0, 0, 0}},
      {"{{1,2},{3,4}", false, {}},
      {"{{1,2},{3,4}}x", false, {}},
      {"{{1,2},{3}}", false, {}},
      {"{{1,2,5},{3,4}}", false, {}},
      {"{{1,2}{3,4}}", false, {}},
      {"{{1,2},{3,-4}}", false, {}},
      {"{{a,2},{3,4}}", false, {}},
      {"{{1,2},{3,4e99}}", false, {}},
      {"{{1,2},{3,nan}}", false, {}},
      {"{{,},{,}}", false, {}},
      {"", false, {}},
      {"{}", false, {}},
  };
  for (const Case& c : cases) {
    auto r = engine::parsePlistRect(c.text);
    EXPECT_EQ(r.has_value(), c.ok) << c.text;
    // A refused case has no expected rect, just the default one, so nothing is compared for it.
    if (r && c.ok) {
      EXPECT_EQ(*r, c.expected) << c.text;
    }
  }
  EXPECT_EQ(engine::parsePlistPoint("{-1,2.5}"), (engine::Vec2{-1, 2.5f}));
  EXPECT_FALSE(engine::parsePlistPoint("{1,2},"));
  // The same -1 is accepted in the point above, since a position may be negative.
  EXPECT_FALSE(engine::parsePlistSize("{-1,2}"));
}

TEST_F(PlistTest, MalformedFilesGiveNoResult) {
  const std::string good(fixtures::kPlistFormat2);
  // Replaces the first match in a copy of the valid text. If the fixture changes and the text is
  // no longer found, the EXPECT_NE says so; otherwise the case would quietly test the unedited
  // file.
  const auto with = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? s : s.replace(at, from.size(), to);
  };
  struct Case {
    const char* what;
    std::string xml;
  };
  // Where a frame is moved, the sum decides: 50 + 16 = 66 already passes the 64-pixel width before
  // the turn is counted.
  const Case cases[] = {
      {"not XML", "<plist><dict>"},
      {"no plist element", "<dict/>"},
      {"no frames", "<plist><dict><key>metadata</key><dict/></dict></plist>"},
      {"malformed rect", with("{{32,0},{16,24}}", "{{32,0},{16}}")},
      {"rect as integer", with("<string>{{32,0},{16,24}}</string>", "<integer>3</integer>")},
      {"rotated as string", with("<true/>", "<string>yes</string>")},
      {"frame outside the texture", with("{{32,0},{16,24}}", "{{50,0},{16,24}}")},
      // Turned, the second frame covers 24 × 16 pixels: 41 + 24 passes the 64-pixel width.
      {"turned frame outside the texture", with("{{32,0},{16,24}}", "{{41,0},{16,24}}")},
      {"unknown format", with("<integer>2</integer>", "<integer>7</integer>")},
      {"texture outside the folder",
       with("<key>textureFileName</key><string>atlas.png", "<key>textureFileName</key><string>../atlas.png")},
      {"absolute texture path",
       with("<key>textureFileName</key><string>atlas.png", "<key>textureFileName</key><string>/etc/atlas.png")},
      {"key without value", with("<key>rotated</key><true/>", "<key>rotated</key>")},
      {"duplicate key", with("<key>rotated</key><true/>", "<key>rotated</key><true/><key>rotated</key><true/>")},
      {"frame not a dict", with("<key>a.png</key>\n      <dict>", "<key>a.png</key><string/>\n<dict>")},
  };
  for (const Case& c : cases) EXPECT_FALSE(engine::parseFrameList(c.xml, "bad.plist")) << c.what;
}

}  // namespace
