#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/detail/skeleton_pose.h"
#include "engine/log.h"
#include "parser_fixtures.h"

namespace {

using engine::RegionQuad;
using engine::Vec2;

// Where the fixture's region corners land, worked out by hand. In the "word" bone's space the
// attachment's box is x ∈ [-26, 34], y ∈ [-9, 11]: the 64 × 24 image centred on (5, 0) of which
// the trimmed 60 × 20 region starts 1 right and 3 up. The root bone at (100, 50) turned 90°
// maps a point (x, y) of its space to (100 - y, 50 + x).
Vec2 throughRoot(Vec2 p) { return {100 - p.y, 50 + p.x}; }

struct PoseCase {
  float time;
  bool visible;
  Vec2 bottomLeft, topRight;  // skeleton space
  float alpha;
};

// Bone "word" at time t: x = 10 + translate, rotation from the stepped key, scaleX = 1 + 2·f
// with f the Bézier fraction; the handles sit at a third and two thirds of the time, so the
// curve's parameter is the time fraction s and f = 3s(1-s)² + 3s²(1-s) + s³.
const PoseCase kPoseCases[] = {
    // t = 0.1: translate has not started (its first key is at 0.2), f(0.1) = 0.271.
    {0.1f, true, throughRoot({10 - 26 * 1.542f, 20 - 9}), throughRoot({10 + 34 * 1.542f, 20 + 11}), 0.1f},
    // t = 0.25: x = 10 + 80·0.05/0.8 = 15, still unturned, f(0.25) = 0.578125.
    {0.25f, true, throughRoot({15 - 26 * 2.15625f, 11}), throughRoot({15 + 34 * 2.15625f, 31}), 0.25f},
    // t = 0.75: x = 65, turned 90° (held after its last key), f(0.75) = 0.984375; the bone maps
    // (x, y) to (65 - y, 20 + 2.96875 x).
    {0.75f, true, throughRoot({65 + 9, 20 - 26 * 2.96875f}), throughRoot({65 - 11, 20 + 34 * 2.96875f}), 0.75f},
    // From 0.8 the slot shows no attachment.
    {0.9f, false, {}, {}, 0.9f},
    {5.0f, false, {}, {}, 1.0f},
};

class SkeletonPoseTest : public ::testing::TestWithParam<fixtures::SkeletonDialect> {
 protected:
  void SetUp() override {
    engine::setLogEnabled(false);
    data_ = engine::parseSkeletonJson(GetParam().json, "fixture.json");
    atlas_ = engine::parseSkeletonAtlas(fixtures::kAtlasOld, "fixture.atlas");
    ASSERT_TRUE(data_);
    ASSERT_TRUE(atlas_);
    regions_ = engine::bindAtlasRegions(*data_, *atlas_);
  }
  void TearDown() override { engine::setLogEnabled(true); }

  std::vector<RegionQuad> quadsAt(const engine::SkeletonAnimationData* anim, float t) {
    engine::SkeletonPose pose = engine::poseAt(*data_, anim, t);
    std::vector<RegionQuad> quads;
    engine::buildRegionQuads(*data_, pose, *atlas_, regions_, quads);
    return quads;
  }

  std::optional<engine::SkeletonData> data_;
  std::optional<engine::SkeletonAtlas> atlas_;
  std::vector<int> regions_;
};

void expectNear(Vec2 got, Vec2 want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 2e-3) << what;
  EXPECT_NEAR(got.y, want.y, 2e-3) << what;
}

TEST_P(SkeletonPoseTest, RegionCornersAndAlphaFollowTheAnimation) {
  const auto* pop = data_->findAnimation("pop");
  ASSERT_NE(pop, nullptr);
  for (const PoseCase& c : kPoseCases) {
    const std::string at = "t = " + std::to_string(c.time);
    const engine::SkeletonPose pose = engine::poseAt(*data_, pop, c.time);
    EXPECT_NEAR(pose.slots[0].color.a, c.alpha, 1e-5) << at;
    const auto quads = quadsAt(pop, c.time);
    ASSERT_EQ(quads.size(), c.visible ? 1u : 0u) << at;
    if (!c.visible) continue;
    expectNear(quads[0].corners[0], c.bottomLeft, at + " bottom-left");
    expectNear(quads[0].corners[2], c.topRight, at + " top-right");
    EXPECT_NEAR(quads[0].color.a, c.alpha, 1e-5) << at;
    EXPECT_EQ(quads[0].page, 0);
    // The "word" region: x 2..62, y 2..22 of a 128 × 64 page.
    EXPECT_FLOAT_EQ(quads[0].texCoords[0].x, 2.0f / 128);
    EXPECT_FLOAT_EQ(quads[0].texCoords[0].y, 22.0f / 64);
    EXPECT_FLOAT_EQ(quads[0].texCoords[2].x, 62.0f / 128);
    EXPECT_FLOAT_EQ(quads[0].texCoords[2].y, 2.0f / 64);
  }
}

TEST_P(SkeletonPoseTest, AfterTheLastKeyTheLastPoseHolds) {
  const auto* pop = data_->findAnimation("pop");
  for (float t : {1.0f, 1.5f, 100.0f}) {
    const engine::SkeletonPose pose = engine::poseAt(*data_, pop, t);
    const engine::BonePose& word = pose.bones[1];
    EXPECT_FLOAT_EQ(word.x, 90) << t;
    EXPECT_FLOAT_EQ(word.rotation, 90) << t;
    EXPECT_FLOAT_EQ(word.scaleX, 3) << t;
    // The bone's origin in skeleton space: (90, 20) through the root.
    expectNear(word.world.apply({0, 0}), throughRoot({90, 20}), "origin");
  }
}

TEST_P(SkeletonPoseTest, SetupPoseWithoutAnimation) {
  const auto quads = quadsAt(nullptr, 0);
  ASSERT_EQ(quads.size(), 1u);
  expectNear(quads[0].corners[0], throughRoot({10 - 26, 20 - 9}), "bottom-left");
  expectNear(quads[0].corners[1], throughRoot({10 + 34, 20 - 9}), "bottom-right");
  expectNear(quads[0].corners[3], throughRoot({10 - 26, 20 + 11}), "top-left");
  EXPECT_NEAR(quads[0].color.a, 128.0f / 255, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Dialects, SkeletonPoseTest, ::testing::ValuesIn(fixtures::kSkeletonDialects),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SkeletonPose, ChildBonesComposeScaleAndRotationOfTheirParents) {
  engine::setLogEnabled(false);
  auto data = engine::parseSkeletonJson(R"({
    "bones": [ { "name": "root", "scaleX": 2, "scaleY": 3 },
               { "name": "arm", "parent": "root", "x": 1, "y": 1, "rotation": 90, "scaleY": 0.5 },
               { "name": "hand", "parent": "arm", "x": 4 } ]
  })",
                                        "chain.json");
  engine::setLogEnabled(true);
  ASSERT_TRUE(data);
  const auto pose = engine::setupPose(*data);
  // hand's origin: (4, 0) in arm space → turned a quarter (0, 4) → +(1, 1) → (1, 5) in root
  // space → scaled (2, 15).
  expectNear(pose.bones[2].world.apply({0, 0}), {2, 15}, "hand origin");
  // A unit step along arm's y: scaled by 0.5, turned to -x, then doubled: (-1, 0).
  const Vec2 step = pose.bones[1].world.apply({0, 1}) - pose.bones[1].world.apply({0, 0});
  expectNear(step, {-1, 0}, "arm y axis");
}

// A brute-force reference: sample the curve densely and take the point nearest in time.
float bezierByBruteForce(float t0, float v0, float ct1, float cv1, float ct2, float cv2, float t1, float v1,
                         float time) {
  const auto cubic = [](double a, double b, double c, double d, double s) {
    const double u = 1 - s;
    return u * u * u * a + 3 * u * u * s * b + 3 * u * s * s * c + s * s * s * d;
  };
  double best = 0, bestDistance = 1e9;
  for (int i = 0; i <= 200000; ++i) {
    const double s = i / 200000.0;
    const double d = std::fabs(cubic(t0, ct1, ct2, t1, s) - time);
    if (d < bestDistance) bestDistance = d, best = cubic(v0, cv1, cv2, v1, s);
  }
  return static_cast<float>(best);
}

TEST(SkeletonPose, BezierSolvesTimeBeforeReadingTheValue) {
  struct Case {
    float ct1, cv1, ct2, cv2;
  };
  // Ease in, ease out, overshoot, and handles bunched at one end.
  const Case cases[] = {{0.42f, 0, 1, 1}, {0, 0, 0.58f, 1}, {0.3f, 1.6f, 0.7f, -0.4f}, {0.9f, 0.1f, 1, 0.2f}};
  for (const Case& c : cases) {
    for (float f : {0.0f, 0.1f, 0.37f, 0.5f, 0.83f, 1.0f}) {
      // The segment runs from (2, 10) to (4, 30); handles are given as fractions and mapped.
      const float t = 2 + 2 * f;
      const float got =
          engine::bezierValueAt(2, 10, 2 + 2 * c.ct1, 10 + 20 * c.cv1, 2 + 2 * c.ct2, 10 + 20 * c.cv2, 4, 30, t);
      const float want =
          bezierByBruteForce(2, 10, 2 + 2 * c.ct1, 10 + 20 * c.cv1, 2 + 2 * c.ct2, 10 + 20 * c.cv2, 4, 30, t);
      EXPECT_NEAR(got, want, 2e-3) << "handles " << c.ct1 << "," << c.cv1 << " at " << f;
    }
  }
}

}  // namespace
