#pragma once
// Small, hand-checkable resource files shared by the parser, pose and fuzz tests.
#include <ostream>
#include <string_view>

namespace fixtures {

// Two frames in a 64 × 32 texture; the second is trimmed and stored turned.
inline constexpr std::string_view kPlistFormat2 = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple Computer//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
  <dict>
    <key>frames</key>
    <dict>
      <key>a.png</key>
      <dict>
        <key>frame</key><string>{{0,0},{32,32}}</string>
        <key>offset</key><string>{0,0}</string>
        <key>rotated</key><false/>
        <key>sourceColorRect</key><string>{{0,0},{32,32}}</string>
        <key>sourceSize</key><string>{32,32}</string>
      </dict>
      <key>b.png</key>
      <dict>
        <key>frame</key><string>{{32,0},{16,24}}</string>
        <key>offset</key><string>{1,-2}</string>
        <key>rotated</key><true/>
        <key>sourceColorRect</key><string>{{3,5},{16,24}}</string>
        <key>sourceSize</key><string>{20,30}</string>
      </dict>
    </dict>
    <key>metadata</key>
    <dict>
      <key>format</key><integer>2</integer>
      <key>realTextureFileName</key><string>atlas.png</string>
      <key>size</key><string>{64,32}</string>
      <key>textureFileName</key><string>atlas.png</string>
    </dict>
  </dict>
</plist>
)";

// The same frames written in format 3 (the colour rectangle follows from the offset).
inline constexpr std::string_view kPlistFormat3 = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
  <key>frames</key>
  <dict>
    <key>a.png</key>
    <dict>
      <key>aliases</key><array/>
      <key>spriteOffset</key><string>{0,0}</string>
      <key>spriteSize</key><string>{32,32}</string>
      <key>spriteSourceSize</key><string>{32,32}</string>
      <key>textureRect</key><string>{{0,0},{32,32}}</string>
      <key>textureRotated</key><false/>
    </dict>
    <key>b.png</key>
    <dict>
      <key>aliases</key><array><string>b_alias.png</string></array>
      <key>spriteOffset</key><string>{1,-2}</string>
      <key>spriteSize</key><string>{16,24}</string>
      <key>spriteSourceSize</key><string>{20,30}</string>
      <key>textureRect</key><string>{{32,0},{16,24}}</string>
      <key>textureRotated</key><true/>
    </dict>
  </dict>
  <key>metadata</key>
  <dict>
    <key>format</key><integer>3</integer>
    <key>size</key><string>{64,32}</string>
    <key>textureFileName</key><string>atlas.png</string>
  </dict>
</dict>
</plist>
)";

// Two pages: "word" is trimmed (60 × 20 of a 64 × 24 image), "star" is stored turned.
inline constexpr std::string_view kAtlasOld = R"(
effect.png
size: 128,64
format: RGBA8888
filter: Linear,Linear
repeat: none
word
  rotate: false
  xy: 2, 2
  size: 60, 20
  orig: 64, 24
  offset: 1, 3
  index: -1
star
  rotate: true
  xy: 70, 2
  size: 10, 30
  orig: 10, 30
  offset: 0, 0
  index: -1

extra.png
size: 8,8
format: RGBA8888
filter: Nearest,Nearest
repeat: none
dot
  rotate: false
  xy: 0, 0
  size: 4, 4
  orig: 4, 4
  offset: 0, 0
  index: 2
)";

inline constexpr std::string_view kAtlasNew =
    "effect.png\r\n"
    "size:128,64\r\n"
    "filter:Linear,Linear\r\n"
    "pma:false\r\n"
    "word\r\n"
    "bounds:2,2,60,20\r\n"
    "offsets:1,3,64,24\r\n"
    "star\r\n"
    "bounds:70,2,10,30\r\n"
    "rotate:90\r\n"
    "\r\n"
    "extra.png\r\n"
    "size:8,8\r\n"
    "filter:Nearest,Nearest\r\n"
    "dot\r\n"
    "bounds:0,0,4,4\r\n"
    "index:2\r\n";

// Two bones (the root turned a quarter, "word" under it), one slot, one region attachment
// showing the trimmed "word" region, and one animation "pop":
//   translate  linear   key 0.2 (0, 0)  → key 1.0 (80, 0)
//   rotate     stepped  key 0 (0) held until key 0.5 (90)
//   scale      Bézier   key 0 (1, 1) → key 1 (3, 1); handles (1/3, 1), (2/3, 1)
//   color      linear   alpha 0 → 1 over [0, 1]
//   attachment          "word" from 0, none from 0.8
// Written in three dialects of the format that must all read the same.
inline constexpr std::string_view kSkeleton38 = R"({
"skeleton": { "hash": "x", "spine": "3.8.99", "width": 64, "height": 24 },
"bones": [
  { "name": "root", "x": 100, "y": 50, "rotation": 90 },
  { "name": "word", "parent": "root", "x": 10, "y": 20, "shearX": 12 }
],
"slots": [
  { "name": "text", "bone": "word", "color": "ffffff80", "attachment": "word" }
],
"skins": [
  { "name": "default", "attachments": {
      "text": {
        "word": { "x": 5, "width": 64, "height": 24 },
        "shape": { "type": "mesh", "uvs": [0, 0], "vertices": [0, 0], "triangles": [0] }
      } } },
  { "name": "other", "attachments": { "text": { "word": { "width": 1, "height": 1 } } } }
],
"animations": {
  "pop": {
    "slots": {
      "text": {
        "color": [ { "color": "ffffff00" }, { "time": 1, "color": "ffffffff" } ],
        "attachment": [ { "name": "word" }, { "time": 0.8, "name": null } ]
      }
    },
    "bones": {
      "word": {
        "translate": [ { "time": 0.2 }, { "time": 1, "x": 80 } ],
        "rotate": [ { "angle": 0, "curve": "stepped" }, { "time": 0.5, "angle": 90 } ],
        "scale": [ { "curve": 0.3333333, "c2": 1, "c3": 0.6666667 }, { "time": 1, "x": 3 } ],
        "shear": [ { "x": 40 } ]
      }
    }
  }
}
})";

inline constexpr std::string_view kSkeleton37 = R"({
"skeleton": { "hash": "x", "spine": "3.7.94" },
"bones": [
  { "name": "root", "x": 100, "y": 50, "rotation": 90 },
  { "name": "word", "parent": "root", "x": 10, "y": 20 }
],
"slots": [
  { "name": "text", "bone": "word", "color": "ffffff80", "attachment": "word" }
],
"skins": {
  "default": {
    "text": { "word": { "x": 5, "width": 64, "height": 24 } }
  }
},
"animations": {
  "pop": {
    "slots": {
      "text": {
        "color": [ { "time": 0, "color": "ffffff00" }, { "time": 1, "color": "ffffffff" } ],
        "attachment": [ { "time": 0, "name": "word" }, { "time": 0.8, "name": null } ]
      }
    },
    "bones": {
      "word": {
        "translate": [ { "time": 0.2, "x": 0, "y": 0 }, { "time": 1, "x": 80, "y": 0 } ],
        "rotate": [ { "time": 0, "angle": 0, "curve": "stepped" }, { "time": 0.5, "angle": 90 } ],
        "scale": [ { "time": 0, "x": 1, "y": 1, "curve": [ 0.3333333, 1, 0.6666667, 1 ] },
                   { "time": 1, "x": 3, "y": 1 } ]
      }
    }
  }
}
})";

// Newer exports: "value" keys, "rgba" colours, Bézier handles in absolute time and value
// (four numbers per animated value).
inline constexpr std::string_view kSkeleton41 = R"({
"skeleton": { "hash": "x", "spine": "4.1.17" },
"bones": [
  { "name": "root", "x": 100, "y": 50, "rotation": 90 },
  { "name": "word", "parent": "root", "x": 10, "y": 20 }
],
"slots": [
  { "name": "text", "bone": "word", "color": "ffffff80", "attachment": "word" }
],
"skins": [
  { "name": "default", "attachments": { "text": { "word": { "x": 5, "width": 64, "height": 24 } } } }
],
"animations": {
  "pop": {
    "slots": {
      "text": {
        "rgba": [ { "color": "ffffff00" }, { "time": 1, "color": "ffffffff" } ],
        "attachment": [ { "name": "word" }, { "time": 0.8, "name": null } ]
      }
    },
    "bones": {
      "word": {
        "translate": [ { "time": 0.2 }, { "time": 1, "x": 80 } ],
        "rotate": [ { "curve": "stepped" }, { "time": 0.5, "value": 90 } ],
        "scale": [ { "curve": [ 0.3333333, 3, 0.6666667, 3, 0.3333333, 1, 0.6666667, 1 ] },
                   { "time": 1, "x": 3 } ]
      }
    }
  }
}
})";

// The three dialects of the skeleton fixture, for parameterised tests.
struct SkeletonDialect {
  const char* name;
  std::string_view json;
};
inline void PrintTo(const SkeletonDialect& d, std::ostream* os) { *os << d.name; }
inline constexpr SkeletonDialect kSkeletonDialects[] = {
    {"v38", kSkeleton38}, {"v37", kSkeleton37}, {"v41", kSkeleton41}};

}  // namespace fixtures
