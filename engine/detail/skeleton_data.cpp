/*
 * Turns the JSON text of a skeleton into bones, slots, region attachments and animations, with
 * names already resolved to indices. One reader object makes a single pass in a fixed order:
 * bones, slots, the default skin, then animations, because each stage looks up names that the
 * earlier ones stored. Any broken rule throws from deep inside the reader, and the public entry
 * point turns that into a log line and an empty result, so a caller never gets a half-read
 * skeleton. Lengths are multiplied by the loading scale as they are read; angles, scale factors
 * and colours are not. Older and newer curve encodings both end up as control points in absolute
 * time and value.
 */
#include "engine/detail/skeleton_data.h"

#include <nlohmann/json.hpp>

#include <cfloat>
#include <cmath>
#include <set>

#include "engine/log.h"

namespace engine {

namespace {

using nlohmann::json;
using Property = CurveTimeline::Property;

constexpr std::string_view kLogTag = "skeleton";

// Internal to this file: thrown by fail() and caught in parseSkeletonJson, so it never reaches a
// caller.
struct SkeletonError {
  std::string message;
};

[[noreturn]] void fail(std::string message) { throw SkeletonError{std::move(message)}; }

// The range is checked on the double because converting one that a float cannot hold is undefined
// behaviour; 1e39, for example, is a valid double and is rejected here.
float toFloat(const json& v, std::string_view what) {
  if (!v.is_number()) fail(std::string(what) + " is not a number");
  const double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) fail(std::string(what) + " is out of range");
  return static_cast<float>(d);
}

// A number member, or `fallback` when it is absent (the exporter leaves defaults out).
float number(const json& obj, const char* key, float fallback, std::string_view where) {
  // Only an absent key yields the fallback. A key that is present with null or a string fails in
  // toFloat, unlike optionalString, which treats null as absent.
  auto it = obj.find(key);
  if (it == obj.end()) return fallback;
  return toFloat(*it, std::string(where) + " '" + key + "'");
}

// The pointer refers into the parsed document, so it is usable only while that document lives,
// which here means until read() returns.
const json* member(const json& obj, const char* key) {
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

std::optional<std::string> optionalString(const json& obj, const char* key, std::string_view where) {
  const json* v = member(obj, key);
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_string()) fail(std::string(where) + " '" + key + "' is not a string");
  return v->get<std::string>();
}

std::string requiredString(const json& obj, const char* key, std::string_view where) {
  auto s = optionalString(obj, key, where);
  if (!s) fail(std::string(where) + " has no '" + key + "'");
  return *s;
}

const json& requireObject(const json& v, std::string_view what) {
  if (!v.is_object()) fail(std::string(what) + " is not an object");
  return v;
}

// Value 0 to 15 of a hex digit in either case, or -1 for any other character, which parseColor
// turns into a failure.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "rrggbbaa", or "rrggbb" where `digits` is 6 (alpha stays as it was).
SkeletonColor parseColor(const std::string& hex, size_t digits, std::string_view where, SkeletonColor base = {}) {
  // The exact length is required up front, so the loop below can index two characters per channel
  // without further checks.
  if (hex.size() != digits) fail(std::string(where) + " colour '" + hex + "' is malformed");
  float channel[4] = {base.r, base.g, base.b, base.a};
  // Each pair of digits is one channel: "80" gives 8 * 16 + 0 = 128, and 128 / 255 is about 0.502.
  // With 6 digits the loop stops after three channels and the fourth keeps the base's alpha.
  for (size_t i = 0; i < digits / 2; ++i) {
    const int hi = hexDigit(hex[2 * i]), lo = hexDigit(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) fail(std::string(where) + " colour '" + hex + "' is malformed");
    channel[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return {channel[0], channel[1], channel[2], channel[3]};
}

SkeletonColor colorMember(const json& obj, const char* key, std::string_view where, SkeletonColor fallback = {}) {
  auto s = optionalString(obj, key, where);
  return s ? parseColor(*s, 8, where) : fallback;
}

// A key's curve as written, before it is turned into absolute control points.
struct RawCurve {
  CurveType type = CurveType::Linear;
  bool absolute = false;      // newer exports: control points in (time, value), per channel
  std::vector<float> points;  // 4 normalised numbers, or 4 per channel when absolute
};

// Holds the state of one parse. Use an object for a single read(), since the result is moved out
// of it at the end.
class SkeletonReader {
 public:
  SkeletonReader(float scale) : scale_(scale) {}

  SkeletonData read(std::string_view text) {
    // NaN or infinity here would spread into every length, so it is refused before anything is
    // read.
    if (!std::isfinite(scale_)) fail("the loading scale is not finite");
    // With exceptions off, a syntax error comes back as a discarded value, which the next line
    // reports in the reader's own words.
    const json root = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) fail("not valid JSON");
    requireObject(root, "the top level");

    if (const json* skeleton = member(root, "skeleton"); skeleton && skeleton->is_object()) {
      if (auto v = optionalString(*skeleton, "spine", "skeleton")) data_.version = *v;
    }
    // Exports of 4.0 and later store Bézier handles in absolute time and value, and rotate
    // straight from key to key instead of the short way round.
    newerFormat_ = !data_.version.empty() && std::atoi(data_.version.c_str()) >= 4;

    // The order matters: slots look up bones, attachments look up slots, setup attachments need
    // both slots and skins, and animation keys look up all three. A section that is absent is
    // simply skipped.
    if (const json* bones = member(root, "bones")) readBones(*bones);
    if (const json* slots = member(root, "slots")) readSlots(*slots);
    if (const json* skins = member(root, "skins")) readSkins(*skins);
    resolveSetupAttachments();
    if (const json* animations = member(root, "animations")) {
      requireObject(*animations, "'animations'");
      for (const auto& [name, anim] : animations->items()) readAnimation(name, anim);
    }
    // data_ is a member, so without the move the whole skeleton would be copied.
    return std::move(data_);
  }

 private:
  // --- setup pose -------------------------------------------------------------------------

  void readBones(const json& bones) {
    if (!bones.is_array()) fail("'bones' is not an array");
    for (const json& b : bones) {
      requireObject(b, "a bone");
      BoneData bone;
      bone.name = requiredString(b, "name", "a bone");
      const std::string where = "bone '" + bone.name + "'";
      // Names are the keys of every later lookup, and findBone returns the first match, so a
      // second bone of the same name could never be reached.
      if (data_.findBone(bone.name) >= 0) fail(where + " is defined twice");
      if (auto parent = optionalString(b, "parent", where)) {
        // The bone itself is not stored yet, so a parent must come earlier in the array and a bone
        // cannot be its own parent. Every resolved parent index is therefore smaller than the
        // child's, which rules out cycles.
        bone.parent = data_.findBone(*parent);
        if (bone.parent < 0) fail(where + ": parent '" + *parent + "' is not defined before it");
      }
      bone.x = number(b, "x", 0, where) * scale_;
      bone.y = number(b, "y", 0, where) * scale_;
      bone.rotation = number(b, "rotation", 0, where);
      bone.scaleX = number(b, "scaleX", 1, where);
      bone.scaleY = number(b, "scaleY", 1, where);
      data_.bones.push_back(std::move(bone));
    }
  }

  void readSlots(const json& slots) {
    if (!slots.is_array()) fail("'slots' is not an array");
    for (const json& s : slots) {
      requireObject(s, "a slot");
      SlotData slot;
      slot.name = requiredString(s, "name", "a slot");
      const std::string where = "slot '" + slot.name + "'";
      if (data_.findSlot(slot.name) >= 0) fail(where + " is defined twice");
      const std::string bone = requiredString(s, "bone", where);
      slot.bone = data_.findBone(bone);
      if (slot.bone < 0) fail(where + ": bone '" + bone + "' does not exist");
      slot.color = colorMember(s, "color", where);
      // Only the name can be kept now, because skins are read later. An entry is pushed even when
      // there is no name, so that index i here stays the index of slot i.
      setupAttachmentNames_.push_back(optionalString(s, "attachment", where));
      if (auto blend = optionalString(s, "blend", where)) {
        if (*blend == "normal")
          slot.blend = SlotBlend::Normal;
        else if (*blend == "additive")
          slot.blend = SlotBlend::Additive;
        else if (*blend == "multiply")
          slot.blend = SlotBlend::Multiply;
        else if (*blend == "screen")
          slot.blend = SlotBlend::Screen;
        else
          fail(where + ": unknown blend '" + *blend + "'");
      }
      data_.slots.push_back(std::move(slot));
    }
  }

  void readSkins(const json& skins) {
    if (skins.is_array()) {
      // 3.8 and later: [{"name": ..., "attachments": {slot: {name: {...}}}}]
      for (const json& skin : skins) {
        requireObject(skin, "a skin");
        // Attachments of other skins are left out, though each skin must still have a name.
        if (requiredString(skin, "name", "a skin") != "default") continue;
        if (const json* attachments = member(skin, "attachments")) readSkinSlots(*attachments);
      }
    } else if (skins.is_object()) {
      // 3.7 and earlier: {"default": {slot: {name: {...}}}}
      if (const json* def = member(skins, "default")) readSkinSlots(*def);
    } else {
      fail("'skins' is neither an array nor an object");
    }
  }

  void readSkinSlots(const json& slots) {
    requireObject(slots, "the default skin");
    for (const auto& [slotName, entries] : slots.items()) {
      const int slot = data_.findSlot(slotName);
      if (slot < 0) fail("the default skin names slot '" + slotName + "', which does not exist");
      requireObject(entries, "skin slot '" + slotName + "'");
      for (const auto& [name, a] : entries.items()) readAttachment(slot, name, a);
    }
  }

  void readAttachment(int slot, const std::string& key, const json& a) {
    const std::string where = "attachment '" + key + "'";
    requireObject(a, where);
    const std::string type = optionalString(a, "type", where).value_or("region");
    // A skipped attachment is never stored, so a slot or key that names it later resolves to -1,
    // just like an unknown name.
    if (type != "region") return;  // meshes, paths, points, boxes and clips are not drawn here
    RegionAttachmentData r;
    r.name = key;
    r.slot = slot;
    const std::string name = optionalString(a, "name", where).value_or(key);
    // The region is looked for under 'path', then 'name', then the key. With key "arm", name
    // "hero/arm" and no path, the region is "hero/arm", while slots and animation keys still refer
    // to "arm".
    r.regionName = optionalString(a, "path", where).value_or(name);
    r.x = number(a, "x", 0, where) * scale_;
    r.y = number(a, "y", 0, where) * scale_;
    r.rotation = number(a, "rotation", 0, where);
    r.scaleX = number(a, "scaleX", 1, where);
    r.scaleY = number(a, "scaleY", 1, where);
    // The default of 32 is in unscaled units like a written size, so at a loading scale of 0.5 it
    // becomes 16.
    r.width = number(a, "width", 32, where) * scale_;
    r.height = number(a, "height", 32, where) * scale_;
    r.color = colorMember(a, "color", where);
    data_.attachments.push_back(std::move(r));
  }

  // Must run after readSkins, when the attachments exist. A name that matches no stored attachment
  // of that slot gives -1 and is not an error.
  void resolveSetupAttachments() {
    for (size_t i = 0; i < data_.slots.size(); ++i)
      if (setupAttachmentNames_[i])
        data_.slots[i].attachment = data_.findAttachment(static_cast<int>(i), *setupAttachmentNames_[i]);
  }

  // --- animations -------------------------------------------------------------------------

  void readAnimation(const std::string& name, const json& anim) {
    const std::string where = "animation '" + name + "'";
    requireObject(anim, where);
    // animation_ is the working copy that the timeline readers append to and whose duration
    // keyTime raises. It starts fresh for each animation so that nothing carries over from the one
    // before.
    animation_ = SkeletonAnimationData{};
    animation_.name = name;
    if (const json* bones = member(anim, "bones")) {
      requireObject(*bones, where + " 'bones'");
      for (const auto& [boneName, timelines] : bones->items()) {
        const int bone = data_.findBone(boneName);
        if (bone < 0) fail(where + " animates bone '" + boneName + "', which does not exist");
        requireObject(timelines, where + " bone '" + boneName + "'");
        for (const auto& [type, keys] : timelines.items())
          readBoneTimeline(bone, type, keys, where + " bone '" + boneName + "' " + type);
      }
    }
    if (const json* slots = member(anim, "slots")) {
      requireObject(*slots, where + " 'slots'");
      for (const auto& [slotName, timelines] : slots->items()) {
        const int slot = data_.findSlot(slotName);
        if (slot < 0) fail(where + " animates slot '" + slotName + "', which does not exist");
        requireObject(timelines, where + " slot '" + slotName + "'");
        for (const auto& [type, keys] : timelines.items())
          readSlotTimeline(slot, type, keys, where + " slot '" + slotName + "' " + type);
      }
    }
    data_.animations.push_back(std::move(animation_));
  }

  // Finds the timeline type in a table and hands its keys to readCurveTimeline. A type missing
  // from the table is ignored without looking at its keys, so it adds nothing to the animation's
  // duration.
  void readBoneTimeline(int bone, const std::string& type, const json& keys, const std::string& where) {
    struct Kind {
      const char* type;
      Property property;
      int channels;
      const char* fields[2];
      // Value of a field a key leaves out: 0 for rotation and translation, 1 for scale, so an
      // omitted field means no change.
      float fallback;
      bool lengths;  // values scale with the loading scale
    };
    static const Kind kinds[] = {
        {"rotate", Property::Rotate, 1, {"value", nullptr}, 0, false},
        {"translate", Property::Translate, 2, {"x", "y"}, 0, true},
        {"translatex", Property::TranslateX, 1, {"value", nullptr}, 0, true},
        {"translatey", Property::TranslateY, 1, {"value", nullptr}, 0, true},
        {"scale", Property::Scale, 2, {"x", "y"}, 1, false},
        {"scalex", Property::ScaleX, 1, {"value", nullptr}, 1, false},
        {"scaley", Property::ScaleY, 1, {"value", nullptr}, 1, false},
    };
    for (const Kind& k : kinds) {
      if (type != k.type) continue;
      readCurveTimeline(k.property, bone, k.channels, keys, where, k.lengths ? scale_ : 1.0f,
                        [&](const json& key, float* out) {
                          for (int c = 0; c < k.channels; ++c) {
                            // Rotation keys were "angle" before 4.0 and "value" since.
                            const char* field = k.fields[c];
                            // A rotation key with neither field also lands here and reads as 0,
                            // since "angle" is then absent too.
                            if (k.property == Property::Rotate && !member(key, "value")) field = "angle";
                            out[c] = number(key, field, k.fallback, where);
                          }
                        });
      return;
    }
    // Shear is not part of this runtime's bone transform; other types are newer additions.
  }

  // Attachment keys switch from one index to another and get their own timeline kind; colour and
  // alpha keys go through the shared curve reader with a value scale of 1. Unlisted types are
  // ignored.
  void readSlotTimeline(int slot, const std::string& type, const json& keys, const std::string& where) {
    if (type == "attachment") {
      readAttachmentTimeline(slot, keys, where);
    } else if (type == "color" || type == "rgba") {
      readCurveTimeline(Property::Rgba, slot, 4, keys, where, 1.0f, [&](const json& key, float* out) {
        const SkeletonColor c = colorMember(key, "color", where);
        out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
      });
    } else if (type == "rgb") {
      readCurveTimeline(Property::Rgb, slot, 3, keys, where, 1.0f, [&](const json& key, float* out) {
        auto s = optionalString(key, "color", where);
        // The rgb form must have exactly 6 digits, and its alpha is not stored, as the timeline
        // has three channels.
        const SkeletonColor c = s ? parseColor(*s, 6, where) : SkeletonColor{};
        out[0] = c.r, out[1] = c.g, out[2] = c.b;
      });
    } else if (type == "alpha") {
      readCurveTimeline(Property::Alpha, slot, 1, keys, where, 1.0f,
                        [&](const json& key, float* out) { out[0] = number(key, "value", 1, where); });
    }
    // Two-colour tinting timelines are not drawn by this runtime.
  }

  const json& keyArray(const json& keys, const std::string& where) {
    if (!keys.is_array()) fail(where + " is not an array of keys");
    return keys;
  }

  // Reads "time" and checks that keys never go back in time.
  float keyTime(const json& key, float previous, const std::string& where) {
    requireObject(key, where + " key");
    const float t = number(key, "time", 0, where + " key");
    if (t < previous) fail(where + ": keys are not in time order");
    if (t > animation_.duration) animation_.duration = t;
    return t;
  }

  void readAttachmentTimeline(int slot, const json& keys, const std::string& where) {
    AttachmentTimeline timeline;
    timeline.slot = slot;
    float previous = 0;
    for (const json& key : keyArray(keys, where)) {
      previous = keyTime(key, previous, where);
      timeline.times.push_back(previous);
      auto name = optionalString(key, "name", where);
      // A key with a null or absent name stores -1, meaning no attachment from that time on; a
      // name this slot does not have gives the same.
      timeline.attachments.push_back(name ? data_.findAttachment(slot, *name) : -1);
    }
    if (!timeline.times.empty()) animation_.attachments.push_back(std::move(timeline));
  }

  // Reads how the segment starting at this key is interpolated, with no 'curve' meaning linear.
  // The points stay as written, because turning them into absolute ones needs the next key, which
  // has not been read yet.
  RawCurve readCurve(const json& key, int channels, const std::string& where) {
    RawCurve curve;
    const json* c = member(key, "curve");
    if (!c) return curve;
    if (c->is_string()) {
      const std::string s = c->get<std::string>();
      if (s == "stepped")
        curve.type = CurveType::Stepped;
      else if (s != "linear")
        fail(where + ": unknown curve '" + s + "'");
    } else if (c->is_number()) {
      // 3.8: "curve": cx1, "c2": cy1, "c3": cx2, "c4": cy2, in fractions of the segment.
      curve.type = CurveType::Bezier;
      // Omitted handles default to c2 = 0, c3 = 1 and c4 = 1. These are fractions of the segment
      // whatever the file's version, so 'absolute' stays false.
      curve.points = {toFloat(*c, where + " curve"), number(key, "c2", 0, where), number(key, "c3", 1, where),
                      number(key, "c4", 1, where)};
    } else if (c->is_array()) {
      curve.type = CurveType::Bezier;
      curve.absolute = newerFormat_;
      // Newer files give each channel its own four numbers, so an rgba key needs 16; older ones
      // share four among all channels. Numbers beyond those needed are ignored.
      const size_t needed = newerFormat_ ? 4 * static_cast<size_t>(channels) : 4;
      if (c->size() < needed) fail(where + ": curve has too few numbers");
      for (size_t i = 0; i < needed; ++i) curve.points.push_back(toFloat((*c)[i], where + " curve"));
    } else {
      fail(where + ": curve is malformed");
    }
    return curve;
  }

  // Shared by every interpolated timeline. The first pass collects times, values and raw curves;
  // the second turns the curves into control points, since each segment needs the values at both
  // its ends. readValues fills up to four channels for one key.
  template <class ReadValues>
  void readCurveTimeline(Property property, int target, int channels, const json& keys, const std::string& where,
                         float valueScale, ReadValues readValues) {
    CurveTimeline t;
    t.property = property;
    t.target = target;
    t.channels = channels;
    std::vector<RawCurve> raw;
    float previous = 0;
    for (const json& key : keyArray(keys, where)) {
      previous = keyTime(key, previous, where);
      t.times.push_back(previous);
      float v[4] = {0, 0, 0, 0};
      readValues(key, v);
      // Values are stored key by key with channels side by side: channel c of key i sits at i *
      // channels + c.
      for (int c = 0; c < channels; ++c) t.values.push_back(v[c] * valueScale);
      raw.push_back(readCurve(key, channels, where));
    }
    if (t.times.empty()) return;
    if (property == Property::Rotate && !newerFormat_) {
      // Older exports turn the short way between keys; unwrapping the keys makes that a plain
      // interpolation (the same angles modulo 360).
      for (size_t i = 1; i < t.values.size(); ++i) {
        const float d = t.values[i] - t.values[i - 1];
        // Each key is compared with the already unwrapped one before it, so turns add up. For keys
        // 170, -170, -160, the first difference is -340, which becomes +20 and gives 190; the next
        // is -350, which becomes +10 and gives 200. This must happen before the control points are
        // computed from the values.
        t.values[i] = t.values[i - 1] + (d - 360.0f * std::round(d / 360.0f));
      }
    }
    const size_t n = t.times.size();
    const size_t ch = static_cast<size_t>(channels);
    t.curves.resize(n, CurveType::Linear);
    // Four numbers per key and channel, in the order time, value, time, value. Segments that are
    // not Bézier leave theirs at zero, which keeps the indexing uniform.
    t.bezier.assign(n * ch * 4, 0.0f);
    // Stops before the last key, which starts no segment; whatever curve it carries is dropped and
    // its entry stays linear.
    for (size_t i = 0; i + 1 < n; ++i) {
      t.curves[i] = raw[i].type;
      if (raw[i].type != CurveType::Bezier) continue;
      const float t0 = t.times[i], t1 = t.times[i + 1];
      for (size_t c = 0; c < ch; ++c) {
        // With two channels, key 1 and channel 1 start at (1 * 2 + 1) * 4 = 12.
        float* out = &t.bezier[(i * ch + c) * 4];
        const float v0 = t.values[i * ch + c], v1 = t.values[(i + 1) * ch + c];
        if (raw[i].absolute) {
          const float* p = &raw[i].points[c * 4];
          // These points come straight from the file, so their values need the same scale the key
          // values already received; times are never scaled.
          out[0] = p[0], out[1] = p[1] * valueScale, out[2] = p[2], out[3] = p[3] * valueScale;
        } else {
          const float* p = raw[i].points.data();
          // From time 1, value 10 to time 3, value 20, the fractions 0.25, 0, 0.75, 1 become (1.5,
          // 10) and (2.5, 20). v0 and v1 are already scaled and unwrapped, so no further scale is
          // applied.
          out[0] = t0 + p[0] * (t1 - t0), out[1] = v0 + p[1] * (v1 - v0);
          out[2] = t0 + p[2] * (t1 - t0), out[3] = v0 + p[3] * (v1 - v0);
        }
      }
    }
    animation_.curves.push_back(std::move(t));
  }

  float scale_;
  // Set once from the version before any section is read: "4.1" gives true, "3.8" or no version
  // gives false. Decides how curve arrays are read and whether rotations are unwrapped.
  bool newerFormat_ = false;
  SkeletonData data_;
  // Parallel to data_.slots, and needed only until resolveSetupAttachments has run.
  std::vector<std::optional<std::string>> setupAttachmentNames_;
  SkeletonAnimationData animation_;
};

}  // namespace

// A linear scan returning the first match, or -1. The reader calls it for every name it resolves,
// including while the list is still growing.
int SkeletonData::findBone(std::string_view name) const {
  for (size_t i = 0; i < bones.size(); ++i)
    if (bones[i].name == name) return static_cast<int>(i);
  return -1;
}

int SkeletonData::findSlot(std::string_view name) const {
  for (size_t i = 0; i < slots.size(); ++i)
    if (slots[i].name == name) return static_cast<int>(i);
  return -1;
}

// Both slot and name must match, because different slots may use the same attachment name.
int SkeletonData::findAttachment(int slot, std::string_view name) const {
  for (size_t i = 0; i < attachments.size(); ++i)
    if (attachments[i].slot == slot && attachments[i].name == name) return static_cast<int>(i);
  return -1;
}

// The pointer refers into the animations vector, so it stops being valid when that vector is
// changed or destroyed.
const SkeletonAnimationData* SkeletonData::findAnimation(std::string_view name) const {
  for (const auto& a : animations)
    if (a.name == name) return &a;
  return nullptr;
}

// The reader is a temporary, so nothing survives between calls. Both the reader's own failures and
// exceptions of the JSON library are logged under the file name and end in an empty result; other
// exceptions, such as running out of memory, pass through to the caller.
std::optional<SkeletonData> parseSkeletonJson(std::string_view json, const std::string& fileName, float scale) {
  try {
    return SkeletonReader(scale).read(json);
  } catch (const SkeletonError& e) {
    log(kLogTag, fileName + ": " + e.message);
  } catch (const nlohmann::json::exception& e) {
    log(kLogTag, fileName + ": " + e.what());
  }
  return std::nullopt;
}

}  // namespace engine
