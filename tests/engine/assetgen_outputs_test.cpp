// Checks the files tools/assetgen writes into the assets root: the atlas and its frame list, the
// loose images, the praise skeleton with its atlas, the sounds, the font and the app settings;
// and the web app's icons it writes beside them.
// The sizes are checked against the layouts that show them, on the narrowest screen the game
// lays out for (fixed height at a height-to-width ratio just under 2: 568 units wide).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/detail/png_stripes.h"
#include "engine/sdl/libpng_decode.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

const fs::path kAssets = NINEFOLD_TEST_ASSETS;
const fs::path kWebIcons = NINEFOLD_TEST_WEB_ICONS;
constexpr double kPixelsPerUnit = 2.0;
constexpr double kNarrowestWidth = 568;  // 1136 / 2.0
constexpr double kPhoneHeight = 1136;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct PngInfo {
  int width = 0, height = 0;
  bool rgba = false;
};

// The size from the PNG's header chunk.
std::optional<PngInfo> pngInfo(const fs::path& p) {
  const std::string d = readFile(p);
  if (d.size() < 33 || d.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || d.compare(12, 4, "IHDR") != 0) return std::nullopt;
  auto be32 = [&](size_t at) {
    return (uint32_t(uint8_t(d[at])) << 24) | (uint32_t(uint8_t(d[at + 1])) << 16) |
           (uint32_t(uint8_t(d[at + 2])) << 8) | uint32_t(uint8_t(d[at + 3]));
  };
  return PngInfo{int(be32(16)), int(be32(20)), d[24] == 8 && d[25] == 6};
}

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  bool overlaps(const Box& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

std::optional<Box> parseRect(const std::string& s) {
  Box b;
  char tail = 0;
  if (std::sscanf(s.c_str(), "{{%d,%d},{%d,%d}}%c", &b.x, &b.y, &b.w, &b.h, &tail) != 4) return std::nullopt;
  return b;
}

// A property-list dict as key -> value node.
std::map<std::string, pugi::xml_node> dictOf(pugi::xml_node dict) {
  std::map<std::string, pugi::xml_node> m;
  for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) m[k.text().get()] = k.next_sibling();
  return m;
}

struct Frame {
  Box frame;
  std::string offset, sourceColorRect, sourceSize;
  std::string rotatedTag;
};

struct AtlasList {
  std::map<std::string, Frame> frames;
  int format = 0;
  std::string texture, realTexture, size;
};

AtlasList loadAtlasList() {
  AtlasList out;
  pugi::xml_document doc;
  const std::string xml = readFile(kAssets / "img4x" / "atlas.plist");
  EXPECT_TRUE(doc.load_string(xml.c_str())) << "atlas.plist is not XML";
  auto root = dictOf(doc.child("plist").child("dict"));
  for (auto& [name, node] : dictOf(root["frames"])) {
    auto f = dictOf(node);
    Frame fr;
    fr.frame = parseRect(f["frame"].text().get()).value_or(Box{});
    fr.offset = f["offset"].text().get();
    fr.sourceColorRect = f["sourceColorRect"].text().get();
    fr.sourceSize = f["sourceSize"].text().get();
    fr.rotatedTag = f["rotated"].name();
    out.frames[name] = fr;
  }
  auto meta = dictOf(root["metadata"]);
  out.format = meta["format"].text().as_int();
  out.texture = meta["textureFileName"].text().get();
  out.realTexture = meta["realTextureFileName"].text().get();
  out.size = meta["size"].text().get();
  return out;
}

// Width and height of a frame in design units.
double unitsW(const AtlasList& a, const std::string& n) { return a.frames.at(n).frame.w / kPixelsPerUnit; }
double unitsH(const AtlasList& a, const std::string& n) { return a.frames.at(n).frame.h / kPixelsPerUnit; }

const char* const kFrames[] = {"square.png",        "square_board.png",    "shape.png",      "popup.png",
                               "btn_pause.png",     "icon_moon.png",       "icon_sun.png",   "plus.png",
                               "point.png",         "btn_leaderboard.png", "btn_rate.png",   "btn_tutorial.png",
                               "btn_home.png",      "btn_replay.png",      "btn_resume.png", "btn_sound_on.png",
                               "btn_sound_off.png", "btn_replay_big.png",  "btn_review.png", "popup_nomoves.png"};

// The atlas is decoded at start-up in stripes, side by side: it has several, and they give the
// pixels libpng reads from the same file.
TEST(AssetgenAtlas, DecodesInStripesToTheSamePixelsAsLibpng) {
  const std::string bytes = readFile(kAssets / "img4x" / "atlas.png");
  const size_t table = bytes.find(engine::kStripeChunkType);
  ASSERT_NE(table, std::string::npos) << "atlas.png has no stripe table";
  EXPECT_GE(uint8_t(bytes[table + 7]), 4) << "stripe count";
  const std::optional<engine::ImageData> libpng = engine::sdl::decodePngWithLibpng(bytes);
  ASSERT_TRUE(libpng);
  for (int threads : {1, 4}) {
    const std::optional<engine::ImageData> striped = engine::decodeStripedPng(bytes, threads);
    ASSERT_TRUE(striped) << threads << " threads";
    EXPECT_EQ(striped->width, libpng->width);
    EXPECT_EQ(striped->height, libpng->height);
    EXPECT_TRUE(striped->rgba == libpng->rgba) << threads << " threads";
  }
}

TEST(AssetgenAtlas, FrameListDescribesEveryFrameInsideTheTexture) {
  const AtlasList a = loadAtlasList();
  const auto png = pngInfo(kAssets / "img4x" / "atlas.png");
  ASSERT_TRUE(png) << "atlas.png missing or not a PNG";
  EXPECT_TRUE(png->rgba);
  EXPECT_EQ(a.format, 2);
  EXPECT_EQ(a.texture, "atlas.png");
  EXPECT_EQ(a.realTexture, "atlas.png");
  EXPECT_EQ(a.size, "{" + std::to_string(png->width) + "," + std::to_string(png->height) + "}");

  EXPECT_EQ(a.frames.size(), std::size(kFrames));
  for (const char* name : kFrames) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(a.frames.count(name));
    const Frame& f = a.frames.at(name);
    const std::string wh = std::to_string(f.frame.w) + "," + std::to_string(f.frame.h);
    EXPECT_GT(f.frame.w, 0);
    EXPECT_GT(f.frame.h, 0);
    EXPECT_GE(f.frame.x, 0);
    EXPECT_GE(f.frame.y, 0);
    EXPECT_LE(f.frame.x + f.frame.w, png->width);
    EXPECT_LE(f.frame.y + f.frame.h, png->height);
    EXPECT_EQ(f.offset, "{0,0}");
    EXPECT_EQ(f.rotatedTag, "false");
    EXPECT_EQ(f.sourceColorRect, "{{0,0},{" + wh + "}}");
    EXPECT_EQ(f.sourceSize, "{" + wh + "}");
  }
  // Frames must not bleed into each other when sampled with linear filtering.
  for (auto i = a.frames.begin(); i != a.frames.end(); ++i)
    for (auto j = std::next(i); j != a.frames.end(); ++j) {
      Box grown = i->second.frame;
      grown.x -= 1;
      grown.y -= 1;
      grown.w += 2;
      grown.h += 2;
      EXPECT_FALSE(grown.overlaps(j->second.frame)) << i->first << " touches " << j->first;
    }
}

TEST(AssetgenAtlas, FrameSizesFitTheLayoutsThatShowThem) {
  const AtlasList a = loadAtlasList();
  // A cell square shown at 58/55 fills the board's 58-unit pitch.
  for (const char* cell : {"square.png", "square_board.png"}) {
    EXPECT_EQ(unitsW(a, cell), 55) << cell;
    EXPECT_EQ(unitsH(a, cell), 55) << cell;
  }
  // Rows and grids of buttons: each group shares one size, so they line up.
  const std::vector<std::vector<std::string>> groups = {
      {"btn_leaderboard.png", "btn_rate.png", "btn_tutorial.png", "btn_review.png"},
      {"btn_home.png", "btn_replay.png", "btn_resume.png", "btn_sound_on.png", "btn_sound_off.png"},
      {"icon_moon.png", "icon_sun.png"}};
  for (const auto& g : groups)
    for (const auto& n : g) {
      EXPECT_EQ(a.frames.at(n).frame.w, a.frames.at(g[0]).frame.w) << n;
      EXPECT_EQ(a.frames.at(n).frame.h, a.frames.at(g[0]).frame.h) << n;
    }

  struct Case {
    const char* what;
    double needed, available;
  };
  const double small = unitsW(a, "btn_leaderboard.png");
  const double grid = unitsW(a, "btn_home.png");
  const double pause = unitsW(a, "btn_pause.png");
  const double moon = unitsW(a, "icon_moon.png");
  const double replayBig = unitsH(a, "btn_replay_big.png");
  // Game-over screen on a phone: the result panel's centre, the big replay 300 below it.
  const double panelBottom = 0.7 * kPhoneHeight + 63 - 175;
  const double replayY = 0.7 * kPhoneHeight + 63 - 300;
  const double smallRowTop = 220 + small / 2 + 0.75 * small / 2;
  const Case cases[] = {
      {"menu row: three buttons, 20 apart", 3 * small + 2 * 20, kNarrowestWidth},
      {"game-over row at 0.75, centres cw + 7 apart", 2 * (small + 7) + 0.75 * small, kNarrowestWidth},
      {"pause grid: two columns at 1.1, 10 apart", 2 * 1.1 * grid + 10, kNarrowestWidth},
      {"pause button at 1.5, centre w/2 + 10 from the right edge", 0.75 * pause, pause / 2 + 10},
      {"pause button at 1.5 below the top edge", kPhoneHeight / 2 + 515 + 0.75 * unitsH(a, "btn_pause.png"),
       kPhoneHeight},
      {"theme toggle at 1.25, centre w/2 + 30 from the left edge", 0.625 * moon, moon / 2 + 30},
      {"no-moves card at its largest (1.318)", 1.318 * unitsW(a, "popup_nomoves.png"), kNarrowestWidth},
      {"big replay pulsing to 1.34 stays below the result panel", replayY + 1.34 * replayBig / 2, panelBottom},
      {"big replay pulsing to 1.34 stays above the small buttons", smallRowTop, replayY - 1.34 * replayBig / 2},
  };
  for (const Case& c : cases) EXPECT_LE(c.needed, c.available) << c.what;
}

TEST(AssetgenImages, HintOverlaysLineUpWithTheBoardCells) {
  // Each overlay is placed at a cell corner plus a small offset and shown at 58/55; its cells
  // (110 px each) must then fall on the board's cells.
  struct Case {
    const char* file;
    int cells;  // the piece's bounding square, in cells
    double offsetX, offsetY;
  };
  const Case cases[] = {{"tutorial_2.png", 2, -1, -2}, {"tutorial_3.png", 3, -5, -4}};
  constexpr double kBoardScale = 58.0 / 55.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto png = pngInfo(kAssets / "img4x" / c.file);
    ASSERT_TRUE(png);
    EXPECT_TRUE(png->rgba);
    const double marginX = (png->width - c.cells * 110) / 2.0;
    const double marginY = (png->height - c.cells * 110) / 2.0;
    EXPECT_NEAR(c.offsetX + marginX / kPixelsPerUnit * kBoardScale, 0, 0.5);
    EXPECT_NEAR(c.offsetY + marginY / kPixelsPerUnit * kBoardScale, 0, 0.5);
  }
  const auto play = pngInfo(kAssets / "img4x" / "btn_play.png");
  ASSERT_TRUE(play);
  EXPECT_EQ(play->width, play->height);
  // Pulsing to 1.1 it stays narrower than the narrowest screen.
  EXPECT_LT(1.1 * play->width / kPixelsPerUnit, kNarrowestWidth);
}

struct AtlasRegion {
  int x = -1, y = -1, w = 0, h = 0;
  std::map<std::string, std::string> fields;
};

struct SpineAtlas {
  std::vector<std::string> lines;
  std::string page;
  std::map<std::string, std::string> pageFields;
  std::map<std::string, AtlasRegion> regions;
};

SpineAtlas loadSpineAtlas() {
  SpineAtlas a;
  std::istringstream in(readFile(kAssets / "img4x" / "effect.atlas"));
  for (std::string l; std::getline(in, l);) a.lines.push_back(l);
  if (a.lines.size() < 6) return a;
  a.page = a.lines[1];
  std::string current;
  for (size_t i = 2; i < a.lines.size(); ++i) {
    const std::string& l = a.lines[i];
    const auto colon = l.find(':');
    if (colon == std::string::npos) {
      current = l;
      a.regions[current];
      continue;
    }
    const bool indented = !l.empty() && l[0] == ' ';
    std::string key = l.substr(0, colon), value = l.substr(colon + 1);
    key.erase(0, key.find_first_not_of(' '));
    value.erase(0, value.find_first_not_of(' '));
    if (!indented && current.empty())
      a.pageFields[key] = value;
    else
      a.regions[current].fields[key] = value;
  }
  for (auto& [name, r] : a.regions) {
    std::sscanf(r.fields["xy"].c_str(), "%d, %d", &r.x, &r.y);
    std::sscanf(r.fields["size"].c_str(), "%d, %d", &r.w, &r.h);
  }
  return a;
}

Json loadSkeleton() { return Json::parse(readFile(kAssets / "img4x" / "effect.json"), nullptr, false); }

const char* const kAnimations[] = {"wow_light",   "wow_night",  "cool_light", "cool_night",   "great_light",
                                   "great_night", "nice_light", "nice_night", "lovely_light", "lovely_night"};

TEST(AssetgenEffect, AtlasAndSkeletonDescribeTheSameRegions) {
  const SpineAtlas atlas = loadSpineAtlas();
  ASSERT_GE(atlas.lines.size(), 6u);
  EXPECT_EQ(atlas.lines[0], "");
  EXPECT_EQ(atlas.page, "effect.png");
  const auto png = pngInfo(kAssets / "img4x" / "effect.png");
  ASSERT_TRUE(png);
  EXPECT_EQ(atlas.pageFields.at("size"), std::to_string(png->width) + "," + std::to_string(png->height));
  EXPECT_EQ(atlas.pageFields.at("format"), "RGBA8888");
  EXPECT_EQ(atlas.pageFields.at("filter"), "Linear,Linear");
  EXPECT_EQ(atlas.pageFields.at("repeat"), "none");

  const Json sk = loadSkeleton();
  ASSERT_FALSE(sk.is_discarded()) << "effect.json is not JSON";
  EXPECT_EQ(sk["skeleton"]["spine"], "3.8.99");
  ASSERT_EQ(sk["bones"].size(), 2u);
  EXPECT_EQ(sk["bones"][0], Json({{"name", "root"}}));
  EXPECT_EQ(sk["bones"][1]["parent"], "root");
  const std::string bone = sk["bones"][1]["name"];

  ASSERT_EQ(sk["slots"].size(), std::size(kAnimations));
  ASSERT_TRUE(sk["skins"].is_array());
  ASSERT_EQ(sk["skins"].size(), 1u);
  EXPECT_EQ(sk["skins"][0]["name"], "default");
  const Json& skin = sk["skins"][0]["attachments"];
  std::set<std::string> slotNames;
  for (const Json& slot : sk["slots"]) {
    const std::string name = slot["name"];
    SCOPED_TRACE(name);
    slotNames.insert(name);
    EXPECT_EQ(slot["bone"], bone);
    EXPECT_EQ(slot["color"], "ffffffff");
    // Nothing shows in the setup pose: each animation brings in its own word.
    EXPECT_TRUE(slot.contains("attachment") && slot["attachment"].is_null());
    ASSERT_TRUE(skin.contains(name));
    ASSERT_EQ(skin[name].size(), 1u);
    // The iterator of the attachment object itself: a proxy from items() would die here.
    const auto entry = skin[name].begin();
    const std::string regionName = entry.key();
    const Json& att = entry.value();
    ASSERT_TRUE(atlas.regions.count(regionName)) << regionName;
    const AtlasRegion& r = atlas.regions.at(regionName);
    // The page is drawn at two pixels per skeleton unit; the word is centred on the bone.
    EXPECT_EQ(att["width"].get<double>() * 2, r.w);
    EXPECT_EQ(att["height"].get<double>() * 2, r.h);
    EXPECT_EQ(att["x"], 0);
    EXPECT_EQ(att["y"], 0);
    EXPECT_GE(r.x, 0);
    EXPECT_GE(r.y, 0);
    EXPECT_LE(r.x + r.w, png->width);
    EXPECT_LE(r.y + r.h, png->height);
    EXPECT_EQ(r.fields.at("rotate"), "false");
    EXPECT_EQ(r.fields.at("orig"), r.fields.at("size"));
    EXPECT_EQ(r.fields.at("offset"), "0, 0");
    EXPECT_EQ(r.fields.at("index"), "-1");
  }
  EXPECT_EQ(atlas.regions.size(), slotNames.size());
  EXPECT_GE(sk["skeleton"]["width"].get<double>(), 0);
}

TEST(AssetgenEffect, EachAnimationShowsOnlyItsWordAndFadesOutCompletely) {
  const Json sk = loadSkeleton();
  ASSERT_FALSE(sk.is_discarded());
  const std::string bone = sk["bones"][1]["name"];
  auto validCurve = [](const Json& key) {
    if (!key.contains("curve")) return true;
    if (key["curve"] == "stepped") return true;
    return key["curve"].is_number() && key.contains("c2") && key.contains("c3") && key.contains("c4");
  };
  for (const char* name : kAnimations) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(sk["animations"].contains(name));
    const Json& anim = sk["animations"][name];
    double duration = 0;
    auto track = [&](const Json& keys) {
      double last = -1;
      for (const Json& k : keys) {
        const double t = k["time"];
        EXPECT_GE(t, last) << "keys out of order";
        last = t;
        duration = std::max(duration, t);
        EXPECT_TRUE(validCurve(k));
      }
    };
    for (const auto& [slot, timelines] : anim["slots"].items()) {
      const Json& keys = timelines["attachment"];
      ASSERT_FALSE(keys.empty()) << slot;
      EXPECT_EQ(keys[0]["time"], 0) << slot;
      for (const Json& k : keys) {
        if (slot == name) {
          EXPECT_EQ(k["name"], name);
        } else {
          EXPECT_TRUE(k["name"].is_null()) << slot << " shows something";
        }
      }
      if (timelines.contains("color")) track(timelines["color"]);
    }
    EXPECT_EQ(anim["slots"].size(), std::size(kAnimations));

    // Fades out: the word's colour ends fully transparent at the animation's end.
    const Json& color = anim["slots"][name]["color"];
    ASSERT_FALSE(color.empty());
    EXPECT_EQ(color.back()["color"].get<std::string>().substr(6), "00");

    // Pops in: from small, past full size, back to full size.
    const Json& scale = anim["bones"][bone]["scale"];
    ASSERT_GE(scale.size(), 3u);
    EXPECT_LT(scale[0]["x"].get<double>(), 0.5);
    double peak = 0;
    for (const Json& k : scale) peak = std::max(peak, k["x"].get<double>());
    EXPECT_GT(peak, 1.05);
    for (const char* kind : {"scale", "rotate", "translate"})
      if (anim["bones"][bone].contains(kind)) track(anim["bones"][bone][kind]);
    EXPECT_EQ(color.back()["time"], duration) << "the fade must be the last thing that happens";
    EXPECT_LT(duration, 1.6);
  }
}

TEST(AssetgenEffect, WordsAreSizedForTheScaleTheGameShowsThem) {
  // The praise is shown at 0.75: "wow" about 420 design units wide, the others about 380
  // (the regions carry a margin for the rims and the glow on top of that).
  const Json sk = loadSkeleton();
  ASSERT_FALSE(sk.is_discarded());
  const Json& skin = sk["skins"][0]["attachments"];
  for (const char* name : kAnimations) {
    SCOPED_TRACE(name);
    const double shown = skin[name][name]["width"].get<double>() * 0.75;
    const bool wow = std::string(name).rfind("wow", 0) == 0;
    EXPECT_GE(shown, wow ? 420 : 380);
    EXPECT_LE(shown, wow ? 500 : 460);
  }
}

// Frames of an MPEG-1 Layer III stream; nullopt when the bytes are not one.
struct Mp3Info {
  int frames = 0;
  bool mono = true;
  int sampleRate = 0;
};
std::optional<Mp3Info> mp3Info(const std::string& d) {
  static const int kBitrates[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
  static const int kRates[4] = {44100, 48000, 32000, 0};
  Mp3Info info;
  size_t at = 0;
  while (at + 4 <= d.size()) {
    const uint32_t h = (uint32_t(uint8_t(d[at])) << 24) | (uint32_t(uint8_t(d[at + 1])) << 16) |
                       (uint32_t(uint8_t(d[at + 2])) << 8) | uint32_t(uint8_t(d[at + 3]));
    if ((h >> 21) != 0x7ff || ((h >> 19) & 3) != 3 || ((h >> 17) & 3) != 1) return std::nullopt;
    const int bitrate = kBitrates[(h >> 12) & 15], rate = kRates[(h >> 10) & 3];
    if (!bitrate || !rate) return std::nullopt;
    info.sampleRate = rate;
    info.mono = info.mono && ((h >> 6) & 3) == 3;
    at += 144000 * bitrate / rate + ((h >> 9) & 1);
    ++info.frames;
  }
  if (at != d.size()) return std::nullopt;
  return info;
}

TEST(AssetgenSounds, SevenShortMonoMp3s) {
  for (int i = 1; i <= 7; ++i) {
    const std::string file = "sfx_00" + std::to_string(i) + ".mp3";
    SCOPED_TRACE(file);
    const auto info = mp3Info(readFile(kAssets / file));
    ASSERT_TRUE(info) << "not a whole MP3 stream";
    EXPECT_EQ(info->sampleRate, 44100);
    EXPECT_TRUE(info->mono);
    // 1152 samples a frame; the first frame is the encoder's info frame, and the encoder pads
    // the sound by up to about two frames.
    const double seconds = (info->frames - 1) * 1152.0 / info->sampleRate;
    EXPECT_GE(seconds, 0.1);
    EXPECT_LE(seconds, 1.3);
  }
}

TEST(AssetgenFiles, AppSettingsAndFont) {
  const Json app = Json::parse(readFile(kAssets / "app.json"), nullptr, false);
  EXPECT_EQ(
      app,
      Json({{"leaderboard_id", "ninefold_best_score"}, {"java_package", "org/ninefold/game"}, {"score_key", "n9F1"}}));
  const std::string font = readFile(kAssets / "fonts" / "OpenSans.ttf");
  ASSERT_GT(font.size(), 50000u);
  EXPECT_EQ(font.substr(0, 4), std::string("\x00\x01\x00\x00", 4)) << "not a TrueType font";
}

// The manifest names 192 and 512 px icons and a maskable 512 px one; the page a 32 px favicon.
// A launcher shows a maskable icon through a mask that may keep only the centred circle of 80 %
// of its side: outside it there is only the full-bleed background (the day theme's).
TEST(AssetgenWebIcons, SizesAndTheMaskableSafeZone) {
  struct Case {
    const char* file;
    int size;
    bool maskable;
  };
  const Case cases[] = {{"icon-192.png", 192, false},
                        {"icon-512.png", 512, false},
                        {"icon-maskable-512.png", 512, true},
                        {"favicon.png", 32, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto image = engine::sdl::decodePngWithLibpng(readFile(kWebIcons / c.file));
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->width, c.size);
    ASSERT_EQ(image->height, c.size);
    auto at = [&](int x, int y) { return image->rgba.data() + (static_cast<size_t>(y) * c.size + x) * 4; };
    std::set<std::uint32_t> colours;
    int outside = 0, opaque = 0;
    for (int y = 0; y < c.size; ++y)
      for (int x = 0; x < c.size; ++x) {
        const std::uint8_t* p = at(x, y);
        colours.insert(std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]);
        opaque += p[3] == 255;
        const double r = std::hypot(x + 0.5 - c.size / 2.0, y + 0.5 - c.size / 2.0);
        if (c.maskable && r > 0.4 * c.size) {
          ++outside;
          EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{249, 245, 244, 255})) << x << "," << y;
          if (HasFailure()) return;
        }
      }
    EXPECT_GT(colours.size(), 5u) << "the blocks' colours are there";
    if (c.maskable) {
      EXPECT_EQ(opaque, c.size * c.size);
      EXPECT_GT(outside, c.size * c.size * 45 / 100) << "1 - 0.16 pi of the icon lies outside the circle";
    } else {
      EXPECT_EQ(at(0, 0)[3], 0) << "a rounded tile leaves its corners clear";
      EXPECT_EQ(at(c.size / 2, c.size / 2)[3], 255);
    }
  }
  // They go with the page: the asset pack (the assets folder, packed whole) holds none of them.
  for (const auto& entry : fs::recursive_directory_iterator(kAssets)) {
    const std::string name = entry.path().filename().string();
    EXPECT_FALSE(name.rfind("icon-", 0) == 0 || name.rfind("favicon", 0) == 0) << entry.path();
  }
}

}  // namespace
