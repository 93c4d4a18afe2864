#pragma once
// Posing a skeleton: the setup pose, an animation's timelines applied at a time, the bones'
// world transforms, and the quads of the visible region attachments. Plain functions of the
// data; nothing here draws or keeps time.
//
// Conventions follow the skeleton format: y up, rotations in degrees counterclockwise, a bone's
// world transform is its parent's world transform times its own local one.
#include <array>
#include <vector>

#include "engine/detail/skeleton_atlas.h"
#include "engine/detail/skeleton_data.h"
#include "engine/math.h"

namespace engine {

struct BonePose {
  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
  AffineTransform local;  // translate · rotate · scale
  AffineTransform world;  // skeleton space
};

struct SlotPose {
  SkeletonColor color;
  int attachment = -1;  // index into SkeletonData::attachments, -1: none
};

struct SkeletonPose {
  std::vector<BonePose> bones;
  std::vector<SlotPose> slots;
};

// One region attachment ready to draw.
struct RegionQuad {
  int slot = 0;
  int attachment = 0;
  int page = 0;                   // atlas page of its region
  std::array<Vec2, 4> corners;    // skeleton space: bottom-left, bottom-right, top-right, top-left
  std::array<Vec2, 4> texCoords;  // matching corners, in [0, 1]
  SkeletonColor color;            // slot colour times attachment colour
  SlotBlend blend = SlotBlend::Normal;
};

// The setup pose with its world transforms.
SkeletonPose setupPose(const SkeletonData& data);

// Resets `pose` to the setup pose, applies the animation's timelines at `time` and computes the
// world transforms. Before a timeline's first key its property keeps the setup value; from its
// last key on, the last key's value holds.
void applyAnimation(const SkeletonData& data, const SkeletonAnimationData& animation, float time, SkeletonPose& pose);

// The pose at a time (the setup pose when `animation` is null).
SkeletonPose poseAt(const SkeletonData& data, const SkeletonAnimationData* animation, float time);

void computeWorldTransforms(const SkeletonData& data, SkeletonPose& pose);

// For each attachment of the data, the index of its atlas region, -1 (logged) when missing.
std::vector<int> bindAtlasRegions(const SkeletonData& data, const SkeletonAtlas& atlas);

// The visible region attachments in slot (draw) order. `regions` comes from bindAtlasRegions
// with the same atlas; attachments without a region are left out.
void buildRegionQuads(const SkeletonData& data, const SkeletonPose& pose, const SkeletonAtlas& atlas,
                      const std::vector<int>& regions, std::vector<RegionQuad>& out);

// The value of a timeline at `time` into out[0 .. channels); false before its first key.
bool sampleCurveTimeline(const CurveTimeline& timeline, float time, float* out);

// The cubic Bézier from (t0, v0) to (t1, v1) with inner control points (ct1, cv1), (ct2, cv2),
// read as a function of time: the value where the curve passes `time` (t0 <= time <= t1).
float bezierValueAt(float t0, float v0, float ct1, float cv1, float ct2, float cv2, float t1, float v1, float time);

}  // namespace engine
