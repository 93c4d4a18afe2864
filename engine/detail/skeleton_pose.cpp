/*
 * Turns skeleton data and a time into bone and slot values, then world matrices, then textured
 * quads. Posing starts over from the setup pose each time, so the result does not depend on what
 * the pose held before. Curve and attachment keys are written first, and the world transforms are
 * computed from them last. Building quads reads those transforms and needs region indices bound
 * beforehand to the same atlas. Nothing is kept between calls; the pose and the quad list belong
 * to the caller.
 */
#include "engine/detail/skeleton_pose.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/log.h"

namespace engine {

namespace {

using Property = CurveTimeline::Property;

// Halving the curve parameter this often pins it far below a float's resolution.
constexpr int kBezierBisections = 48;

constexpr float kRadiansPerDegree = std::numbers::pi_v<float> / 180.0f;

// Scales first, then rotates, then moves. The first two numbers are the image of the x axis, the
// next two that of the y axis: with 90 degrees and sx = 2, the point (1, 0) lands at (x, y + 2).
AffineTransform rotateScale(float x, float y, float degrees, float sx, float sy) {
  const float r = degrees * kRadiansPerDegree;
  const float cos = std::cos(r), sin = std::sin(r);
  return {cos * sx, sin * sx, -sin * sy, cos * sy, x, y};
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Bernstein form of one coordinate of the curve; s = 0 gives p0 and s = 1 gives p3.
double cubic(double p0, double p1, double p2, double p3, double s) {
  const double u = 1 - s;
  return u * u * u * p0 + 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s * p3;
}

// Values are combined with the setup data, not with what the pose holds, so two timelines on the
// same property do not add up: the later one wins. The one-axis forms leave the other axis alone.
// A setup rotation of 30 with a key of 15 gives 45.
void applyCurveTimeline(const CurveTimeline& t, float time, const SkeletonData& data, SkeletonPose& pose) {
  float v[4];
  if (!sampleCurveTimeline(t, time, v)) return;
  if (t.isSlotTimeline()) {
    SkeletonColor& c = pose.slots[static_cast<size_t>(t.target)].color;
    switch (t.property) {
      // Bézier handles may carry a value outside 0..1 between two valid keys, hence the clamping.
      case Property::Rgba: c = {clamp01(v[0]), clamp01(v[1]), clamp01(v[2]), clamp01(v[3])}; break;
      case Property::Rgb: c.r = clamp01(v[0]), c.g = clamp01(v[1]), c.b = clamp01(v[2]); break;
      case Property::Alpha: c.a = clamp01(v[0]); break;
      default: break;
    }
    return;
  }
  const BoneData& setup = data.bones[static_cast<size_t>(t.target)];
  BonePose& bone = pose.bones[static_cast<size_t>(t.target)];
  switch (t.property) {
    case Property::Rotate: bone.rotation = setup.rotation + v[0]; break;
    case Property::Translate: bone.x = setup.x + v[0], bone.y = setup.y + v[1]; break;
    case Property::TranslateX: bone.x = setup.x + v[0]; break;
    case Property::TranslateY: bone.y = setup.y + v[0]; break;
    case Property::Scale: bone.scaleX = setup.scaleX * v[0], bone.scaleY = setup.scaleY * v[1]; break;
    case Property::ScaleX: bone.scaleX = setup.scaleX * v[0]; break;
    case Property::ScaleY: bone.scaleY = setup.scaleY * v[0]; break;
    default: break;
  }
}

// The last key at or before `time`; -1 before the first key.
int keyAt(const std::vector<float>& times, float time) {
  // Among keys with equal times the last one counts: for times 0, 1, 1, 2 and time 1 the result is
  // index 2. An empty list gives -1.
  auto it = std::upper_bound(times.begin(), times.end(), time);
  return static_cast<int>(it - times.begin()) - 1;
}

// Leaves the local and world matrices as they were, so computeWorldTransforms must follow before
// they are read.
void resetToSetup(const SkeletonData& data, SkeletonPose& pose) {
  pose.bones.resize(data.bones.size());
  for (size_t i = 0; i < data.bones.size(); ++i) {
    const BoneData& b = data.bones[i];
    pose.bones[i].x = b.x;
    pose.bones[i].y = b.y;
    pose.bones[i].rotation = b.rotation;
    pose.bones[i].scaleX = b.scaleX;
    pose.bones[i].scaleY = b.scaleY;
  }
  pose.slots.resize(data.slots.size());
  for (size_t i = 0; i < data.slots.size(); ++i) pose.slots[i] = {data.slots[i].color, data.slots[i].attachment};
}

}  // namespace

float bezierValueAt(float t0, float v0, float ct1, float cv1, float ct2, float cv2, float t1, float v1, float time) {
  if (time <= t0) return v0;
  if (time >= t1) return v1;
  // Handles outside the segment would let the curve double back in time; the editor never
  // writes them, and keeping them inside makes the curve's time rise monotonically.
  const double h1 = std::clamp(ct1, t0, t1), h2 = std::clamp(ct2, t0, t1);
  // Doubles: where a handle lies on an end the curve is flat in time there, and float
  // rounding of the time would leave the parameter (and so the value) visibly off.
  double lo = 0, hi = 1;
  // Bisects for the parameter at which the curve's time reaches `time`: the target stays between
  // lo and hi, which works only because time never falls along the curve.
  for (int i = 0; i < kBezierBisections; ++i) {
    const double mid = (lo + hi) / 2;
    if (cubic(t0, h1, h2, t1, mid) < time) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  // The value handles are not clamped as the time handles are, so the result may overshoot v0 and
  // v1.
  return static_cast<float>(cubic(v0, cv1, cv2, v1, (lo + hi) / 2));
}

bool sampleCurveTimeline(const CurveTimeline& t, float time, float* out) {
  const int key = keyAt(t.times, time);
  if (key < 0) return false;
  const size_t ch = static_cast<size_t>(t.channels);
  const size_t i = static_cast<size_t>(key);
  const float* a = &t.values[i * ch];
  // The last key has no segment after it and holds its value; testing for it first also keeps the
  // reads of key i + 1 below in range.
  if (i + 1 >= t.times.size() || t.curves[i] == CurveType::Stepped) {
    std::copy(a, a + ch, out);
    return true;
  }
  const float* b = &t.values[(i + 1) * ch];
  const float t0 = t.times[i], t1 = t.times[i + 1];  // t0 <= time < t1, so t1 > t0
  if (t.curves[i] == CurveType::Linear) {
    // From value 10 at time 1 to 20 at time 3, time 1.5 gives f = 0.25 and the value 12.5.
    const float f = (time - t0) / (t1 - t0);
    for (size_t c = 0; c < ch; ++c) out[c] = a[c] + (b[c] - a[c]) * f;
    return true;
  }
  for (size_t c = 0; c < ch; ++c) {
    // Four numbers per channel, channels grouped by key. The index counts keys of every curve
    // type, so linear and stepped keys take up room too: key 2, channel 1 of 4 starts at (2 * 4 +
    // 1) * 4 = 36.
    const float* p = &t.bezier[(i * ch + c) * 4];
    out[c] = bezierValueAt(t0, a[c], p[0], p[1], p[2], p[3], t1, b[c], time);
  }
  return true;
}

SkeletonPose setupPose(const SkeletonData& data) {
  SkeletonPose pose;
  resetToSetup(data, pose);
  computeWorldTransforms(data, pose);
  return pose;
}

void applyAnimation(const SkeletonData& data, const SkeletonAnimationData& animation, float time, SkeletonPose& pose) {
  resetToSetup(data, pose);
  // Negative times show the start. There is no wrapping at the end, so a looping caller has to
  // wrap the time itself.
  time = std::max(time, 0.0f);
  for (const CurveTimeline& t : animation.curves) applyCurveTimeline(t, time, data, pose);
  for (const AttachmentTimeline& t : animation.attachments) {
    const int key = keyAt(t.times, time);
    if (key >= 0) pose.slots[static_cast<size_t>(t.slot)].attachment = t.attachments[static_cast<size_t>(key)];
  }
  computeWorldTransforms(data, pose);
}

SkeletonPose poseAt(const SkeletonData& data, const SkeletonAnimationData* animation, float time) {
  if (!animation) return setupPose(data);
  SkeletonPose pose;
  applyAnimation(data, *animation, time, pose);
  return pose;
}

// Must run again after any change to a bone's position, rotation or scale. A child at x = 5 under
// an unrotated root at x = 10 with scale 2 ends up at x = 20.
void computeWorldTransforms(const SkeletonData& data, SkeletonPose& pose) {
  for (size_t i = 0; i < pose.bones.size(); ++i) {
    BonePose& b = pose.bones[i];
    b.local = rotateScale(b.x, b.y, b.rotation, b.scaleX, b.scaleY);
    const int parent = data.bones[i].parent;  // parents come first, so theirs is up to date
    b.world = parent >= 0 ? pose.bones[static_cast<size_t>(parent)].world * b.local : b.local;
  }
}

std::vector<int> bindAtlasRegions(const SkeletonData& data, const SkeletonAtlas& atlas) {
  std::vector<int> regions;
  regions.reserve(data.attachments.size());
  for (const RegionAttachmentData& a : data.attachments) {
    // A missing region still gets its -1 entry, which keeps the list parallel to the attachments;
    // buildRegionQuads indexes it by attachment.
    regions.push_back(atlas.findRegion(a.regionName));
    if (regions.back() < 0)
      log("skeleton", "attachment '" + a.name + "': region '" + a.regionName + "' is not in the atlas");
  }
  return regions;
}

void buildRegionQuads(const SkeletonData& data, const SkeletonPose& pose, const SkeletonAtlas& atlas,
                      const std::vector<int>& regions, std::vector<RegionQuad>& out) {
  out.clear();
  for (size_t s = 0; s < pose.slots.size(); ++s) {
    const int a = pose.slots[s].attachment;
    if (a < 0 || static_cast<size_t>(a) >= regions.size()) continue;
    const int regionIndex = regions[static_cast<size_t>(a)];
    if (regionIndex < 0) continue;
    const RegionAttachmentData& att = data.attachments[static_cast<size_t>(a)];
    const AtlasRegion& r = atlas.regions[static_cast<size_t>(regionIndex)];
    const AtlasPage& page = atlas.pages[static_cast<size_t>(r.page)];

    // The attachment's box is the original image; a trimmed region fills only its part of it.
    const float origW = r.originalWidth > 0 ? static_cast<float>(r.originalWidth) : att.width;
    const float origH = r.originalHeight > 0 ? static_cast<float>(r.originalHeight) : att.height;
    // Attachment units per image pixel. With attachment width 100, original width 200 and scale 1,
    // sx is 0.5; an offset of 20 and a region width of 120 then give x0 = -50 + 10 = -40 and x1 =
    // 20.
    const float sx = origW > 0 ? att.width / origW * att.scaleX : att.scaleX;
    const float sy = origH > 0 ? att.height / origH * att.scaleY : att.scaleY;
    const float x0 = -att.width / 2 * att.scaleX + r.offsetX * sx;
    const float y0 = -att.height / 2 * att.scaleY + r.offsetY * sy;
    const float x1 = x0 + r.width * sx;
    const float y1 = y0 + r.height * sy;

    // The attachment's own scale is already in the corners, so it is passed as 1 here to avoid
    // applying it twice.
    const AffineTransform toSkeleton =
        pose.bones[static_cast<size_t>(data.slots[s].bone)].world * rotateScale(att.x, att.y, att.rotation, 1, 1);
    RegionQuad q;
    q.slot = static_cast<int>(s);
    q.attachment = a;
    q.page = r.page;
    q.corners = {toSkeleton.apply({x0, y0}), toSkeleton.apply({x1, y0}), toSkeleton.apply({x1, y1}),
                 toSkeleton.apply({x0, y1})};
    q.texCoords = regionTexCoords(r, static_cast<float>(page.width), static_cast<float>(page.height));
    const SkeletonColor& sc = pose.slots[s].color;
    q.color = {sc.r * att.color.r, sc.g * att.color.g, sc.b * att.color.b, sc.a * att.color.a};
    q.blend = data.slots[s].blend;
    out.push_back(q);
  }
}

}  // namespace engine
