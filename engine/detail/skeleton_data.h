#pragma once
// The stateless data of a skeleton read from Spine's JSON export: bones, slots, the region
// attachments of the default skin, and the animations' bone and slot timelines. Names are
// resolved to indices while reading, so posing needs no string look-ups.
//
// Read: bones (x, y, rotation, scaleX, scaleY; shear is ignored and every bone inherits its
// parent's full transform), slots (colour, setup attachment, blend), skins in the array form
// and the older object form (only the skin named "default" is kept), region attachments (other
// types are skipped), and the timelines rotate, translate, scale (also the one-axis forms of
// newer exports), color / rgba / rgb / alpha and attachment with linear, stepped and Bézier
// curves. Draw-order, event, deform and constraint timelines are ignored.
//
// A malformed file is logged with its name and gives no result at all.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct SkeletonColor {
  float r = 1, g = 1, b = 1, a = 1;  // 0..1
  bool operator==(const SkeletonColor&) const = default;
};

struct BoneData {
  std::string name;
  int parent = -1;  // always an earlier bone
  float x = 0, y = 0;
  float rotation = 0;  // degrees, counterclockwise
  float scaleX = 1, scaleY = 1;
};

enum class SlotBlend : uint8_t { Normal, Additive, Multiply, Screen };

struct SlotData {
  std::string name;
  int bone = 0;
  SkeletonColor color;
  int attachment = -1;  // index into SkeletonData::attachments of the setup attachment, -1: none
  SlotBlend blend = SlotBlend::Normal;
};

struct RegionAttachmentData {
  std::string name;        // the key it is known by in its slot
  std::string regionName;  // the atlas region it shows ("path", else "name", else the key)
  int slot = 0;
  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
  float width = 32, height = 32;
  SkeletonColor color;
};

// How the value moves from one key to the next.
enum class CurveType : uint8_t { Linear, Stepped, Bezier };

// Keys of one to four numbers over time, aimed at one property of a bone or a slot.
struct CurveTimeline {
  enum class Property : uint8_t {
    Rotate,     // 1 value, added to the setup rotation
    Translate,  // x, y, added to the setup position
    TranslateX,
    TranslateY,
    Scale,  // x, y, multiplying the setup scale
    ScaleX,
    ScaleY,
    Rgba,  // r, g, b, a, replacing the slot colour
    Rgb,
    Alpha,
  };
  Property property = Property::Rotate;
  int target = 0;                 // bone index, or slot index for the colour properties
  int channels = 1;               // numbers per key
  std::vector<float> times;       // one per key, never decreasing
  std::vector<float> values;      // `channels` per key
  std::vector<CurveType> curves;  // per key: the segment from this key to the next
  // Per key and channel, for Bézier segments: the two inner control points as absolute
  // (time, value) pairs, {t1, v1, t2, v2}; the outer points are the two keys themselves.
  std::vector<float> bezier;

  bool isSlotTimeline() const { return property >= Property::Rgba; }
};

// Which attachment a slot shows from each key on (stepped; -1 shows none).
struct AttachmentTimeline {
  int slot = 0;
  std::vector<float> times;
  std::vector<int> attachments;
};

struct SkeletonAnimationData {
  std::string name;
  float duration = 0;  // the time of the last key of any timeline
  std::vector<CurveTimeline> curves;
  std::vector<AttachmentTimeline> attachments;
};

struct SkeletonData {
  std::string version;  // the exporting editor's version, as written ("3.8.99"), may be empty
  std::vector<BoneData> bones;
  std::vector<SlotData> slots;                    // in draw order
  std::vector<RegionAttachmentData> attachments;  // the default skin's region attachments
  std::vector<SkeletonAnimationData> animations;

  int findBone(std::string_view name) const;
  int findSlot(std::string_view name) const;
  // The default skin's region attachment of that name in the slot; -1 when there is none.
  int findAttachment(int slot, std::string_view name) const;
  const SkeletonAnimationData* findAnimation(std::string_view name) const;
};

// `scale` multiplies every length (bone positions, translations, attachment offsets and
// sizes), as a loading scale does. `fileName` only names the file in log lines.
std::optional<SkeletonData> parseSkeletonJson(std::string_view json, const std::string& fileName, float scale = 1.0f);

}  // namespace engine
