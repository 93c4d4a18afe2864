// Feeds every resource parser cut-off and garbled versions of the valid fixtures: each input
// must give either no result or one whose indices and sizes can be used without checks.
// Run under the address sanitizer, this also catches reads past the input.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/detail/plist.h"
#include "engine/detail/skeleton_atlas.h"
#include "engine/detail/skeleton_data.h"
#include "engine/detail/skeleton_pose.h"
#include "engine/log.h"
#include "parser_fixtures.h"

namespace {

// A fixed seed gives the same inputs in each run with the same standard library, so a failure can
// be met again.
constexpr unsigned kSeed = 20240611;
constexpr int kGarbledPerFixture = 400;
constexpr int kRandomInputs = 200;

const std::string_view kFixtures[] = {fixtures::kPlistFormat2, fixtures::kPlistFormat3, fixtures::kAtlasOld,
                                      fixtures::kAtlasNew,     fixtures::kSkeleton38,   fixtures::kSkeleton37,
                                      fixtures::kSkeleton41};

// Bytes that matter to the formats, so that garbling also makes plausible wrong structure.
constexpr std::string_view kStructural = "{}[]<>/,:\"'\n\r\t -.e0123456789abcdefxyz";

// Makes 1 to 8 edits at random places: overwrite a byte with any value, overwrite it with a
// structural one, cut a piece out, or copy a piece elsewhere. A string emptied by cuts ends the
// loop, since size() - 1 would wrap round as the upper bound of the position.
std::string garble(std::string s, std::mt19937& rng) {
  std::uniform_int_distribution<int> edits(1, 8), kind(0, 3), byte(0, 255);
  const int n = edits(rng);
  for (int i = 0; i < n && !s.empty(); ++i) {
    // Built anew for each edit because cuts and copies change the length; both bounds are
    // inclusive.
    std::uniform_int_distribution<size_t> at(0, s.size() - 1);
    const size_t p = at(rng);
    switch (kind(rng)) {
      case 0: s[p] = static_cast<char>(byte(rng)); break;
      case 1: s[p] = kStructural[static_cast<size_t>(byte(rng)) % kStructural.size()]; break;
      case 2: s.erase(p, std::min<size_t>(s.size() - p, static_cast<size_t>(byte(rng) % 16 + 1))); break;
      default: {
        // A copy of 1 to 32 bytes, clipped at the end of the string, goes in before an existing
        // byte, so keys and brackets can turn up twice or nested.
        const size_t len = std::min<size_t>(s.size() - p, static_cast<size_t>(byte(rng) % 32 + 1));
        const std::string piece = s.substr(p, len);
        s.insert(at(rng), piece);
      }
    }
  }
  return s;
}

// One generator runs through the fixtures and then the random strings, so adding a fixture or
// changing a count also changes the inputs built after it.
std::vector<std::string> fuzzInputs() {
  std::vector<std::string> inputs;
  std::mt19937 rng(kSeed);
  for (std::string_view f : kFixtures) {
    // Stops one byte short of the whole: a fixture of 3 bytes would give cuts of 0, 1 and 2 bytes.
    for (size_t len = 0; len < f.size(); ++len) inputs.emplace_back(f.substr(0, len));
    for (int i = 0; i < kGarbledPerFixture; ++i) inputs.push_back(garble(std::string(f), rng));
  }
  std::uniform_int_distribution<int> length(0, 300), byte(0, 255);
  for (int i = 0; i < kRandomInputs; ++i) {
    std::string s(static_cast<size_t>(length(rng)), '\0');
    for (char& c : s) c = static_cast<char>(byte(rng));
    inputs.push_back(std::move(s));
  }
  return inputs;
}

// A failed ASSERT leaves just this function, so the caller has to ask HasFatalFailure afterwards.
// The same holds for the two checks below.
void checkFrames(const engine::FrameList& list, const std::string& input) {
  for (const auto& f : list.frames) {
    ASSERT_GE(f.rect.size.width, 0) << input;
    ASSERT_GE(f.rect.size.height, 0) << input;
    ASSERT_GE(f.sourceSize.width, 0) << input;
    ASSERT_TRUE(std::isfinite(f.rect.origin.x) && std::isfinite(f.offset.y)) << input;
  }
}

void checkAtlas(const engine::SkeletonAtlas& atlas, const std::string& input) {
  for (const auto& r : atlas.regions) {
    ASSERT_GE(r.page, 0) << input;
    ASSERT_LT(static_cast<size_t>(r.page), atlas.pages.size()) << input;
    ASSERT_TRUE(r.width >= 0 && r.height >= 0 && r.x >= 0 && r.y >= 0) << input;
    ASSERT_TRUE(r.degrees % 90 == 0 && r.degrees >= 0 && r.degrees < 360) << input;
    // The size of 64 by 64 does not come from the atlas, and a garbled region may be larger; the
    // coordinates must still stay within 0 to 1.
    const auto uv = engine::regionTexCoords(r, 64, 64);
    for (const auto& p : uv) ASSERT_TRUE(p.x >= 0 && p.x <= 1 && p.y >= 0 && p.y <= 1) << input;
  }
}

void checkSkeleton(const engine::SkeletonData& d, const engine::SkeletonAtlas& atlas, const std::string& input) {
  const size_t bones = d.bones.size(), slots = d.slots.size(), atts = d.attachments.size();
  // A parent must come before its child, so that one forward pass finds it already posed. Bone 0
  // therefore needs a negative parent.
  for (size_t i = 0; i < bones; ++i) ASSERT_LT(d.bones[i].parent, static_cast<int>(i)) << input;
  for (const auto& s : d.slots) {
    // The cast turns a negative index into a huge one, so this one comparison covers both ends of
    // the range.
    ASSERT_LT(static_cast<size_t>(s.bone), bones) << input;
    ASSERT_TRUE(s.attachment >= -1 && s.attachment < static_cast<int>(atts)) << input;
  }
  for (const auto& a : d.attachments) ASSERT_LT(static_cast<size_t>(a.slot), slots) << input;
  for (const auto& anim : d.animations) {
    for (const auto& t : anim.curves) {
      // Values lie flat, key after key: 3 keys of 2 channels need 6 values, 3 curve kinds and 24
      // bezier numbers.
      const size_t n = t.times.size(), ch = static_cast<size_t>(t.channels);
      ASSERT_GT(n, 0u) << input;
      ASSERT_LT(static_cast<size_t>(t.target), t.isSlotTimeline() ? slots : bones) << input;
      ASSERT_EQ(t.values.size(), n * ch) << input;
      ASSERT_EQ(t.curves.size(), n) << input;
      ASSERT_EQ(t.bezier.size(), n * ch * 4) << input;
      for (size_t k = 1; k < n; ++k) ASSERT_LE(t.times[k - 1], t.times[k]) << input;
    }
    for (const auto& t : anim.attachments) {
      ASSERT_LT(static_cast<size_t>(t.slot), slots) << input;
      ASSERT_EQ(t.times.size(), t.attachments.size()) << input;
      for (int a : t.attachments) ASSERT_TRUE(a >= -1 && a < static_cast<int>(atts)) << input;
    }
    // Posing whatever was read must stay inside its arrays.
    const auto regions = engine::bindAtlasRegions(d, atlas);
    // Reused for the four times below, so quads left over from an earlier call would also show in
    // the size check.
    std::vector<engine::RegionQuad> quads;
    // The start, a point inside, the exact end and one past it: a duration of 2 gives 0, 0.74, 2
    // and 3.
    for (float t : {0.0f, anim.duration * 0.37f, anim.duration, anim.duration + 1}) {
      const auto pose = engine::poseAt(d, &anim, t);
      engine::buildRegionQuads(d, pose, atlas, regions, quads);
      ASSERT_LE(quads.size(), slots) << input;
    }
  }
}

TEST(ParserFuzz, CutAndGarbledInputsGiveNothingOrSomethingUsable) {
  engine::setLogEnabled(false);
  const auto atlas = engine::parseSkeletonAtlas(fixtures::kAtlasOld, "fixture.atlas");
  ASSERT_TRUE(atlas);
  const auto inputs = fuzzInputs();
  size_t accepted = 0, refused = 0;
  const auto count = [&](bool ok) { ++(ok ? accepted : refused); };
  // Each input goes to all three parsers whatever format it was made from, so it adds three to the
  // counts.
  for (const std::string& input : inputs) {
    auto f = engine::parseFrameList(input, "fuzz.plist");
    count(f.has_value());
    if (f) checkFrames(*f, input);
    auto a = engine::parseSkeletonAtlas(input, "fuzz.atlas");
    count(a.has_value());
    if (a) checkAtlas(*a, input);
    auto s = engine::parseSkeletonJson(input, "fuzz.json");
    count(s.has_value());
    if (s) checkSkeleton(*s, *atlas, input);
    // Stops at the first bad input instead of reporting thousands; a break, not a return, so that
    // logging is switched on again below.
    if (HasFatalFailure()) break;
  }
  engine::setLogEnabled(true);
  // The inputs must reach both outcomes, or the checks above prove little.
  EXPECT_GT(accepted, 0u);
  EXPECT_GT(refused, 0u);
}

}  // namespace
