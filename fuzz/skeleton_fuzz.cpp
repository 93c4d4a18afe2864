// The skeleton JSON from any text, then posed: data is whole or absent, every index in it points
// inside its array, timelines have matching key counts and times that never decrease, colours are
// in [0, 1]; posing it at any time gives quads of real slots and attachments, with texture
// coordinates in [0, 1] and colours in [0, 1].
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/detail/skeleton_atlas.h"
#include "engine/detail/skeleton_data.h"
#include "engine/detail/skeleton_pose.h"
#include "engine/log.h"
#include "fuzz/fuzz_check.h"

namespace {

constexpr int kPageSide = 64;
constexpr int kRegionSide = 8;

// Both comparisons are false for NaN, so it fails here as well as values outside the range.
bool unit(float v) { return v >= 0 && v <= 1; }
bool unit(const engine::SkeletonColor& c) { return unit(c.r) && unit(c.g) && unit(c.b) && unit(c.a); }

// An atlas with a region for every region name the skeleton asks for, so that posing builds quads.
engine::SkeletonAtlas atlasFor(const engine::SkeletonData& data) {
  engine::SkeletonAtlas atlas;
  atlas.pages.push_back({"page.png", kPageSide, kPageSide, false});
  std::set<std::string> names;
  for (const auto& a : data.attachments) {
    // Attachments may share a region name; insert() reports a repeat through second, so each name
    // gets one region.
    if (!names.insert(a.regionName).second) continue;
    engine::AtlasRegion r;
    r.name = a.regionName;
    // The region is square, so it needs the same 8 by 8 pixels whichever way it is turned.
    r.width = r.height = r.originalWidth = r.originalHeight = kRegionSide;
    // The size already includes the name just inserted: the first region gets 0 degrees, the
    // second 90, the third 0. Two or more names therefore exercise both the upright and the turned
    // path.
    r.degrees = names.size() % 2 ? 0 : 90;
    atlas.regions.push_back(r);
  }
  return atlas;
}

void checkData(const engine::SkeletonData& d) {
  const std::size_t bones = d.bones.size(), slots = d.slots.size(), atts = d.attachments.size();
  // A parent must come before its child, with -1 for none. This rules out cycles, lets one forward
  // pass resolve the bones, and forces bone 0 to have no parent.
  for (std::size_t i = 0; i < bones; ++i)
    FUZZ_CHECK(d.bones[i].parent >= -1 && d.bones[i].parent < static_cast<int>(i));
  for (const auto& s : d.slots) {
    FUZZ_CHECK(s.bone >= 0 && static_cast<std::size_t>(s.bone) < bones);
    // Here -1 is valid and means the slot starts with no attachment.
    FUZZ_CHECK(s.attachment >= -1 && s.attachment < static_cast<int>(atts));
    FUZZ_CHECK(unit(s.color));
  }
  for (const auto& a : d.attachments) {
    FUZZ_CHECK(a.slot >= 0 && static_cast<std::size_t>(a.slot) < slots);
    FUZZ_CHECK(unit(a.color));
  }
  for (const auto& anim : d.animations) {
    FUZZ_CHECK(std::isfinite(anim.duration) && anim.duration >= 0);
    for (const auto& t : anim.curves) {
      const std::size_t n = t.times.size(), ch = static_cast<std::size_t>(t.channels);
      // At least one key is required, which also makes the times.back() call below valid.
      FUZZ_CHECK(n > 0 && ch >= 1 && ch <= 4);
      // The same target field indexes slots or bones, depending on the kind of timeline.
      FUZZ_CHECK(t.target >= 0 && static_cast<std::size_t>(t.target) < (t.isSlotTimeline() ? slots : bones));
      // Values are held per key and channel, curves per key, and bezier has four numbers per key
      // and channel. With 3 keys and 2 channels that is 6 values, 3 curves and 24 bezier numbers.
      FUZZ_CHECK(t.values.size() == n * ch && t.curves.size() == n && t.bezier.size() == n * ch * 4);
      // Equal neighbouring times are allowed, so code that divides by the gap between two keys
      // must expect zero.
      for (std::size_t k = 1; k < n; ++k) FUZZ_CHECK(t.times[k - 1] <= t.times[k]);
      FUZZ_CHECK(t.times.back() <= anim.duration);
    }
    for (const auto& t : anim.attachments) {
      FUZZ_CHECK(t.slot >= 0 && static_cast<std::size_t>(t.slot) < slots);
      FUZZ_CHECK(t.times.size() == t.attachments.size());
      // A key may hold -1, which leaves the slot without an attachment from that time.
      for (int a : t.attachments) FUZZ_CHECK(a >= -1 && a < static_cast<int>(atts));
    }
  }
}

void checkQuads(const engine::SkeletonData& d, const engine::SkeletonAtlas& atlas,
                const std::vector<engine::RegionQuad>& quads) {
  // A slot gives at most one quad, so the slot count is the upper limit.
  FUZZ_CHECK(quads.size() <= d.slots.size());
  for (const engine::RegionQuad& q : quads) {
    FUZZ_CHECK(q.slot >= 0 && static_cast<std::size_t>(q.slot) < d.slots.size());
    // Unlike in the slot data, -1 is not allowed: a slot showing nothing must produce no quad at
    // all.
    FUZZ_CHECK(q.attachment >= 0 && static_cast<std::size_t>(q.attachment) < d.attachments.size());
    FUZZ_CHECK(q.page >= 0 && static_cast<std::size_t>(q.page) < atlas.pages.size());
    for (const engine::Vec2& uv : q.texCoords) FUZZ_CHECK(unit(uv.x) && unit(uv.y));
    FUZZ_CHECK(unit(q.color));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::setLogEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view json(reinterpret_cast<const char*>(data), size);
  const auto skeleton = engine::parseSkeletonJson(json, "fuzz.json");
  if (!skeleton) return 0;
  // Runs before posing, so a bad index is reported here as a broken rule and not later as a stray
  // memory access.
  checkData(*skeleton);
  const engine::SkeletonAtlas atlas = atlasFor(*skeleton);
  const std::vector<int> regions = engine::bindAtlasRegions(*skeleton, atlas);
  // The list runs parallel to the attachments: entry i belongs to attachment i.
  FUZZ_CHECK(regions.size() == skeleton->attachments.size());
  // Shared by all the poses below. buildRegionQuads must replace its contents, since appended
  // quads would soon exceed the slot count.
  std::vector<engine::RegionQuad> quads;
  // Posing without an animation also covers a skeleton that has none.
  engine::buildRegionQuads(*skeleton, engine::setupPose(*skeleton), atlas, regions, quads);
  checkQuads(*skeleton, atlas, quads);
  for (const auto& anim : skeleton->animations) {
    // Takes times before the start, at it, inside, at the exact end and past it: a duration of 2
    // gives -1, 0, 0.74, 1, 2 and 3. With a duration of 0 the middle four all fall on 0.
    for (float t : {-1.0f, 0.0f, anim.duration * 0.37f, anim.duration * 0.5f, anim.duration, anim.duration + 1}) {
      engine::buildRegionQuads(*skeleton, engine::poseAt(*skeleton, &anim, t), atlas, regions, quads);
      checkQuads(*skeleton, atlas, quads);
    }
  }
  return 0;
}
