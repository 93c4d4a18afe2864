/*
 * Feeds skeleton JSON to parseSkeletonJson and checks the bones, slots, attachments and timelines
 * that come back. One parameterised test holds all fixture dialects to the same expectations, so
 * differences in spelling have to vanish inside the parser. The other tests bring a single fixture
 * or inline JSON to pin down loading scale, defaults, unresolved names and rejected input, and one
 * goes on through poseAt to see how rotation is interpolated. Parsed data links its parts by
 * index, with -1 meaning none.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/detail/skeleton_data.h"
#include "engine/detail/skeleton_pose.h"
#include "engine/log.h"
#include "parser_fixtures.h"

namespace {

using engine::CurveTimeline;
using engine::CurveType;
using engine::SkeletonData;

class SkeletonDataTest : public ::testing::TestWithParam<fixtures::SkeletonDialect> {
 protected:
  void SetUp() override { engine::setLogEnabled(false); }
  // GoogleTest runs TearDown even after a failed ASSERT in the body, so logging comes back on for
  // whatever runs next in the process.
  void TearDown() override { engine::setLogEnabled(true); }
};

// Gives the first timeline of property p without asking which bone or slot it drives, so it suits
// animations where the property occurs once. The result points into a.curves and must not outlive
// it; null means there is no such timeline.
const CurveTimeline* findTimeline(const engine::SkeletonAnimationData& a, CurveTimeline::Property p) {
  for (const auto& t : a.curves)
    if (t.property == p) return &t;
  return nullptr;
}

TEST_P(SkeletonDataTest, EveryDialectReadsToTheSameData) {
  auto data = engine::parseSkeletonJson(GetParam().json, "fixture.json");
  ASSERT_TRUE(data);
  ASSERT_EQ(data->bones.size(), 2u);
  EXPECT_EQ(data->bones[0].name, "root");
  EXPECT_EQ(data->bones[0].parent, -1);
  EXPECT_FLOAT_EQ(data->bones[0].rotation, 90);
  EXPECT_EQ(data->bones[1].parent, 0);
  EXPECT_FLOAT_EQ(data->bones[1].x, 10);
  EXPECT_FLOAT_EQ(data->bones[1].scaleX, 1);

  ASSERT_EQ(data->slots.size(), 1u);
  EXPECT_EQ(data->slots[0].bone, 1);
  // Colour bytes become fractions of 255: 128 gives about 0.502 and a full byte gives 1.
  EXPECT_FLOAT_EQ(data->slots[0].color.a, 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(data->slots[0].color.r, 1.0f);

  // The mesh is skipped and only the default skin counts.
  ASSERT_EQ(data->attachments.size(), 1u);
  EXPECT_EQ(data->slots[0].attachment, 0);
  EXPECT_EQ(data->attachments[0].regionName, "word");
  EXPECT_FLOAT_EQ(data->attachments[0].x, 5);
  EXPECT_FLOAT_EQ(data->attachments[0].width, 64);
  EXPECT_FLOAT_EQ(data->attachments[0].scaleY, 1);

  const auto* pop = data->findAnimation("pop");
  ASSERT_NE(pop, nullptr);
  EXPECT_FLOAT_EQ(pop->duration, 1.0f);
  EXPECT_EQ(pop->curves.size(), 4u);  // colour, translate, rotate, scale; shear is not kept
  ASSERT_EQ(pop->attachments.size(), 1u);
  // The first key shows attachment 0 and the second shows nothing.
  EXPECT_EQ(pop->attachments[0].attachments, (std::vector<int>{0, -1}));

  const CurveTimeline* rotate = findTimeline(*pop, CurveTimeline::Property::Rotate);
  ASSERT_NE(rotate, nullptr);
  // curves[i] describes the stretch from key i to key i + 1; a stepped one holds the value of key
  // i until the next key.
  EXPECT_EQ(rotate->curves[0], CurveType::Stepped);
  const CurveTimeline* scale = findTimeline(*pop, CurveTimeline::Property::Scale);
  ASSERT_NE(scale, nullptr);
  EXPECT_EQ(scale->curves[0], CurveType::Bezier);
  // Two values per key, x then y: (1, 1) at the first key and (3, 1) at the second.
  EXPECT_EQ(scale->values, (std::vector<float>{1, 1, 3, 1}));
  // Handles of the x channel in absolute time and value, whatever the dialect wrote.
  EXPECT_NEAR(scale->bezier[0], 1.0f / 3, 1e-6);
  // The order is time then value, first handle then second. A handle given as fractions (1/3, 1)
  // of the segment from (0, 1) to (1, 3) lands at (1/3, 1 + 2·1) = (1/3, 3).
  EXPECT_NEAR(scale->bezier[1], 3.0f, 1e-6);
  EXPECT_NEAR(scale->bezier[2], 2.0f / 3, 1e-6);
  EXPECT_NEAR(scale->bezier[3], 3.0f, 1e-6);
  const CurveTimeline* translate = findTimeline(*pop, CurveTimeline::Property::Translate);
  ASSERT_NE(translate, nullptr);
  EXPECT_EQ(translate->times, (std::vector<float>{0.2f, 1.0f}));
  EXPECT_EQ(translate->curves[0], CurveType::Linear);
}

// The dialect's name becomes the test's suffix, so names must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Dialects, SkeletonDataTest, ::testing::ValuesIn(fixtures::kSkeletonDialects),
                         [](const auto& info) { return std::string(info.param.name); });

class SkeletonJsonTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::setLogEnabled(false); }
  void TearDown() override { engine::setLogEnabled(true); }
};

TEST_F(SkeletonJsonTest, LoadingScaleMultipliesLengthsOnly) {
  auto data = engine::parseSkeletonJson(fixtures::kSkeleton38, "fixture.json", 0.5f);
  ASSERT_TRUE(data);
  // The root's x of 100 is halved, while angles and scale factors must come through unchanged.
  EXPECT_FLOAT_EQ(data->bones[0].x, 50);
  EXPECT_FLOAT_EQ(data->bones[0].rotation, 90);
  EXPECT_FLOAT_EQ(data->attachments[0].x, 2.5f);
  EXPECT_FLOAT_EQ(data->attachments[0].height, 12);
  EXPECT_FLOAT_EQ(data->attachments[0].scaleX, 1);
  const auto& pop = data->animations.at(0);
  const CurveTimeline* translate = findTimeline(pop, CurveTimeline::Property::Translate);
  ASSERT_NE(translate, nullptr);
  // Index 2 is the x of the second key: a shift of 80 becomes 40. In the scale timeline the same
  // index holds a factor, which stays 3.
  EXPECT_FLOAT_EQ(translate->values[2], 40);
  const CurveTimeline* scale = findTimeline(pop, CurveTimeline::Property::Scale);
  EXPECT_FLOAT_EQ(scale->values[2], 3);
}

TEST_F(SkeletonJsonTest, DefaultsFillWhatTheExporterLeftOut) {
  auto data = engine::parseSkeletonJson(R"({
    "bones": [ { "name": "root" } ],
    "slots": [ { "name": "s", "bone": "root", "attachment": "a" } ],
    "skins": { "default": { "s": { "a": { "path": "images/a" } } } },
    "animations": { "still": {} }
  })",
                                        "defaults.json");
  ASSERT_TRUE(data);
  const auto& bone = data->bones[0];
  // Scale has to default to 1, since 0 would collapse the bone and whatever hangs from it.
  EXPECT_EQ((std::array{bone.x, bone.y, bone.rotation, bone.scaleX, bone.scaleY}),
            (std::array{0.f, 0.f, 0.f, 1.f, 1.f}));
  EXPECT_EQ(data->slots[0].color, (engine::SkeletonColor{1, 1, 1, 1}));
  const auto& a = data->attachments.at(0);
  // A path, when given, names the region in place of the attachment's own key "a".
  EXPECT_EQ(a.regionName, "images/a");
  EXPECT_EQ((std::array{a.width, a.height, a.scaleX, a.scaleY}), (std::array{32.f, 32.f, 1.f, 1.f}));
  // An animation without timelines is still kept and can be found by name.
  EXPECT_FLOAT_EQ(data->findAnimation("still")->duration, 0);
}

// Unlike an unknown bone or slot, an unknown attachment name does not fail the parse. There are no
// skins here, so both names resolve to -1.
TEST_F(SkeletonJsonTest, AttachmentNamesThatAreNotInTheSkinShowNothing) {
  auto data = engine::parseSkeletonJson(R"({
    "bones": [ { "name": "root" } ],
    "slots": [ { "name": "s", "bone": "root", "attachment": "missing" } ],
    "animations": { "a": { "slots": { "s": { "attachment": [ { "name": "gone" } ] } } } }
  })",
                                        "names.json");
  ASSERT_TRUE(data);
  EXPECT_EQ(data->slots[0].attachment, -1);
  EXPECT_EQ(data->animations[0].attachments[0].attachments[0], -1);
}

// Keys 170° → -170° over one second, sampled half way.
float rotationHalfWay(const char* version, const char* field) {
  // The first key leaves out its time, which reads as 0. Version and field name are passed as a
  // pair because the exports differ in both.
  const std::string json = std::string(R"({"skeleton":{"spine":")") + version +
                           R"("},"bones":[{"name":"b"}],"animations":{"turn":{"bones":{"b":{"rotate":[)"
                           R"({")" +
                           field + R"(":170},{"time":1,")" + field + R"(":-170}]}}}}})";
  auto data = engine::parseSkeletonJson(json, "turn.json");
  EXPECT_TRUE(data);
  // ASSERT macros need a function returning void, so the failure is recorded above and this return
  // avoids reading an empty result.
  if (!data) return 0;
  return engine::poseAt(*data, &data->animations[0], 0.5f).bones[0].rotation;
}

TEST_F(SkeletonJsonTest, OlderExportsRotateTheShortWayNewerOnesStraight) {
  // The short way from 170° is +20°, so half way is 180°. That may come out as 180 or -180; adding
  // 360 and taking the remainder turns both into 180.
  EXPECT_NEAR(std::fmod(rotationHalfWay("3.8.99", "angle") + 360, 360), 180, 1e-3);
  // Straight interpolation passes through (170 - 170) / 2 = 0, the opposite direction.
  EXPECT_NEAR(rotationHalfWay("4.0.64", "value"), 0, 1e-3);
}

TEST_F(SkeletonJsonTest, MalformedSkeletonsGiveNoResult) {
  // The cases also record the parser's rules: a parent must precede its child, key times may not
  // go backwards, and a translate curve needs four numbers for each of its two channels, so four
  // in total are too few. 1e300 is valid JSON but exceeds a float's range of about 3.4e38.
  const struct {
    const char* what;
    const char* json;
  } cases[] = {
      {"not JSON", "{\"bones\": ["},
      {"top level array", "[]"},
      {"bones not an array", R"({"bones": {}})"},
      {"bone without name", R"({"bones": [{"x": 1}]})"},
      {"bone number as text", R"({"bones": [{"name": "a", "x": "1"}]})"},
      {"duplicate bone", R"({"bones": [{"name": "a"}, {"name": "a"}]})"},
      {"parent defined later", R"({"bones": [{"name": "a", "parent": "b"}, {"name": "b"}]})"},
      {"slot on unknown bone", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "x"}]})"},
      {"short colour", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "color": "fff"}]})"},
      {"colour not hex", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "color": "ffffffzz"}]})"},
      {"unknown blend", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "blend": "glow"}]})"},
      {"skin on unknown slot", R"({"bones": [{"name": "a"}], "skins": {"default": {"s": {"r": {}}}}})"},
      {"skins of wrong type", R"({"skins": 3})"},
      {"attachment not an object", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
          "skins": [{"name": "default", "attachments": {"s": {"r": 1}}}]})"},
      {"animation on unknown bone", R"({"bones": [{"name": "a"}], "animations": {"x": {"bones": {"b": {}}}}})"},
      {"animation on unknown slot", R"({"bones": [{"name": "a"}], "animations": {"x": {"slots": {"s": {}}}}})"},
      {"keys not an array", R"({"bones": [{"name": "a"}], "animations": {"x": {"bones": {"a": {"rotate": {}}}}}})"},
      {"keys back in time", R"({"bones": [{"name": "a"}], "animations": {"x": {"bones": {"a": {"rotate":
          [{"time": 1}, {"time": 0.5}]}}}}})"},
      {"unknown curve", R"({"bones": [{"name": "a"}], "animations": {"x": {"bones": {"a": {"rotate":
          [{"curve": "bouncy"}, {"time": 1}]}}}}})"},
      {"short curve array", R"({"skeleton": {"spine": "4.1"}, "bones": [{"name": "a"}], "animations":
          {"x": {"bones": {"a": {"translate": [{"curve": [0, 0, 1, 1]}, {"time": 1}]}}}}})"},
      {"number too large", R"({"bones": [{"name": "a", "x": 1e300}]})"},
  };
  // EXPECT lets the remaining cases run after a failure, and the label tells which one was wrongly
  // accepted.
  for (const auto& c : cases) EXPECT_FALSE(engine::parseSkeletonJson(c.json, "bad.json")) << c.what;
}

}  // namespace
