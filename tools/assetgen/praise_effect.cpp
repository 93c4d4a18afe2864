#include "tools/assetgen/praise_effect.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/theme.h"
#include "tools/assetgen/art_sizes.h"
#include "tools/assetgen/fonts.h"

namespace assetgen {

namespace {
// Room around the ink for the rims, the drop shadow and the glow, in pixels.
constexpr int kWordPad = 44;
constexpr double kOuterRim = 20;  // px, half the stroke width
constexpr double kWhiteRim = 10;
constexpr int kPageMaxWidth = 2400;
constexpr int kPagePadding = 2;
constexpr const char* kBone = "word";

// Praise lettering is seen at scale 0.75: "wow" about 420 design units wide, the others 380.
constexpr double kShownScale = 0.75;
constexpr double kWowWidth = 420 / kShownScale;
constexpr double kWordWidth = 380 / kShownScale;

// The page is shown at the frame's scale over the artwork's (2 pixels a design unit). Copies
// are shipped at its size in the frames the game is most often seen in, as the game computes
// it: phones 960 and 1920 pixels high (laid out to a fixed height of 1136 units) and tall phones
// 1080 pixels wide (a fixed width of 640 units). A browser's frame can be any size: copies at
// every eighth of the page from a half up keep the copy it fetches at most an eighth of the
// page wider than it shows. Other frames load the smallest copy that holds the page at their
// scale; tablets show it whole.
const std::vector<float> kShownPageScales = {
    960.0f / 1136.0f / 2.0f, 1920.0f / 1136.0f / 2.0f, 1080.0f / 640.0f / 2.0f, 0.5f, 0.625f, 0.75f, 0.875f};

int even(double v) { return 2 * static_cast<int>(std::ceil(v / 2)); }
}  // namespace

const std::vector<PraiseWord>& praiseWords() {
  static const std::vector<PraiseWord> words = {
      {"wow", "WOW!", kWowWidth, rgb255(255, 236, 96), rgb255(255, 128, 24)},
      {"cool", "COOL", kWordWidth, rgb255(128, 234, 255), rgb255(36, 132, 236)},
      {"great", "GREAT", kWordWidth, rgb255(186, 246, 112), rgb255(44, 178, 84)},
      {"nice", "NICE", kWordWidth, rgb255(255, 168, 214), rgb255(232, 58, 142)},
      {"lovely", "LOVELY", kWordWidth, rgb255(226, 170, 255), rgb255(150, 72, 228)},
  };
  return words;
}

Canvas drawPraiseWord(const Fonts& fonts, const PraiseWord& word, bool night) {
  // Size the font so the lettering, rims included, is the word's width.
  Canvas probe(4, 4);
  const double inkWidth = word.widthUnits * kPixelsPerUnit - 2 * kOuterRim;
  const double size = sizeForWidth(probe.cr(), fonts, Weight::ExtraBold, word.text, inkWidth);
  useFont(probe.cr(), fonts, Weight::ExtraBold, size);
  const TextBox box = inkBox(probe.cr(), word.text);
  const int w = even(box.w + 2 * (kOuterRim + kWordPad));
  const int h = even(box.h + 2 * (kOuterRim + kWordPad));
  const double cx = w / 2.0, cy = h / 2.0;
  const Rgba rim = shade(word.deep, 0.45);

  auto textPath = [&](cairo_t* cr, double dy) {
    useFont(cr, fonts, Weight::ExtraBold, size);
    textPathCentred(cr, word.text, cx, cy + dy);
  };
  Canvas out(w, h);
  cairo_t* cr = out.cr();
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);

  if (night) {
    // A coloured glow around the letters lifts them off the dark background.
    Canvas halo(w, h);
    textPath(halo.cr(), 0);
    cairo_set_line_join(halo.cr(), CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(halo.cr(), 2 * (kOuterRim + 10));
    cairo_set_source_rgb(halo.cr(), 0, 0, 0);
    cairo_stroke(halo.cr());
    Canvas glow = blurredShadow(halo, 30, Rgba{word.deep.r, word.deep.g, word.deep.b, 0.9});
    blit(cr, glow.surface(), 0, 0);
  } else {
    // A soft drop shadow anchors the letters on the pale background.
    Canvas drop(w, h);
    textPath(drop.cr(), 12);
    cairo_set_line_join(drop.cr(), CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(drop.cr(), 2 * kOuterRim);
    cairo_set_source_rgb(drop.cr(), 0, 0, 0);
    cairo_stroke_preserve(drop.cr());
    cairo_fill(drop.cr());
    Canvas soft = blurredShadow(drop, 14, Rgba{rim.r, rim.g, rim.b, 0.45});
    blit(cr, soft.surface(), 0, 0);
  }
  // Outer rim: dark by day, the word's deep colour at night (white rim inside either way).
  textPath(cr, 0);
  cairo_set_line_width(cr, 2 * kOuterRim);
  setColor(cr, night ? shade(word.deep, 0.8) : rim);
  cairo_stroke(cr);
  // A lower band of the rim gives the letters depth.
  textPath(cr, 7);
  cairo_set_line_width(cr, 2 * kWhiteRim);
  setColor(cr, night ? shade(word.deep, 0.55) : shade(rim, 0.7));
  cairo_stroke(cr);
  textPath(cr, 0);
  cairo_set_line_width(cr, 2 * kWhiteRim);
  setColor(cr, night ? shade(word.light, 1.6) : Rgba{1, 1, 1, 1});
  cairo_stroke(cr);
  // The fill: light at the top, the deep colour at the bottom; brighter at night.
  textPath(cr, 0);
  const double top = cy - box.h / 2, bottom = cy + box.h / 2;
  cairo_pattern_t* fill = cairo_pattern_create_linear(0, top, 0, bottom);
  const Rgba a = night ? shade(word.light, 1.25) : word.light;
  const Rgba b = night ? shade(word.deep, 1.12) : word.deep;
  cairo_pattern_add_color_stop_rgb(fill, 0.0, a.r, a.g, a.b);
  cairo_pattern_add_color_stop_rgb(fill, 0.45, a.r * 0.5 + b.r * 0.5, a.g * 0.5 + b.g * 0.5, a.b * 0.5 + b.b * 0.5);
  cairo_pattern_add_color_stop_rgb(fill, 1.0, b.r, b.g, b.b);
  cairo_set_source(cr, fill);
  cairo_fill(cr);
  cairo_pattern_destroy(fill);
  // A gloss over the upper part of the letters.
  cairo_save(cr);
  textPath(cr, 0);
  cairo_clip(cr);
  cairo_rectangle(cr, 0, top, w, box.h * 0.38);
  cairo_set_source_rgba(cr, 1, 1, 1, night ? 0.3 : 0.22);
  cairo_fill(cr);
  cairo_restore(cr);
  return out;
}

namespace {
using Json = nlohmann::ordered_json;

// The 3.8 Bezier form: control points of the segment that starts at this key.
void bezier(Json& key, double cx1, double cy1, double cx2, double cy2) {
  key["curve"] = cx1;
  key["c2"] = cy1;
  key["c3"] = cx2;
  key["c4"] = cy2;
}

Json scaleKey(double t, double s) { return Json{{"time", t}, {"x", s}, {"y", s}}; }

Json animationFor(const std::string& slot, const std::vector<std::string>& allSlots) {
  // Pop: from small, overshoot, settle; hold; then drift up, grow a little and fade away.
  Json scale = Json::array();
  scale.push_back(scaleKey(0, 0.25));
  bezier(scale.back(), 0.25, 0.46, 0.45, 0.94);
  scale.push_back(scaleKey(0.2, 1.15));
  bezier(scale.back(), 0.42, 0, 0.58, 1);
  scale.push_back(scaleKey(0.32, 0.93));
  bezier(scale.back(), 0.42, 0, 0.58, 1);
  scale.push_back(scaleKey(kPraisePopEnd, 1.0));
  scale.push_back(scaleKey(kPraiseHoldEnd, 1.0));
  scale.push_back(scaleKey(kPraiseEnd, 1.12));

  Json rotate = Json::array();
  rotate.push_back(Json{{"time", 0}, {"angle", -12}});
  bezier(rotate.back(), 0.25, 0.46, 0.45, 0.94);
  rotate.push_back(Json{{"time", 0.2}, {"angle", 4}});
  rotate.push_back(Json{{"time", 0.32}, {"angle", -2}});
  rotate.push_back(Json{{"time", kPraisePopEnd}, {"angle", 0}, {"curve", "stepped"}});
  rotate.push_back(Json{{"time", kPraiseEnd}, {"angle", 0}});

  Json translate = Json::array();
  translate.push_back(Json{{"time", 0}, {"x", 0}, {"y", -24}});
  bezier(translate.back(), 0.25, 0.46, 0.45, 0.94);
  translate.push_back(Json{{"time", 0.2}, {"x", 0}, {"y", 0}});
  translate.push_back(Json{{"time", kPraiseHoldEnd}, {"x", 0}, {"y", 0}});
  bezier(translate.back(), 0.4, 0, 0.8, 0.6);
  translate.push_back(Json{{"time", kPraiseEnd}, {"x", 0}, {"y", 60}});

  Json color = Json::array();
  color.push_back(Json{{"time", 0}, {"color", "ffffff00"}});
  color.push_back(Json{{"time", 0.08}, {"color", "ffffffff"}});
  color.push_back(Json{{"time", kPraiseHoldEnd}, {"color", "ffffffff"}});
  bezier(color.back(), 0.55, 0, 0.9, 0.5);
  color.push_back(Json{{"time", kPraiseEnd}, {"color", "ffffff00"}});

  Json slots = Json::object();
  for (const auto& other : allSlots) {
    Json attachment = Json::array();
    attachment.push_back(other == slot ? Json{{"time", 0}, {"name", slot}} : Json{{"time", 0}, {"name", nullptr}});
    slots[other]["attachment"] = attachment;
  }
  slots[slot]["color"] = color;

  Json bones = Json::object();
  bones[kBone] = Json{{"scale", scale}, {"rotate", rotate}, {"translate", translate}};
  return Json{{"bones", bones}, {"slots", slots}};
}
}  // namespace

PraiseEffect buildPraiseEffect(const Fonts& fonts) {
  PraiseEffect fx;
  std::vector<PackInput> inputs;
  for (const auto& w : praiseWords())
    for (const core::Theme& theme : core::kThemes) {  // the game's themes, each with its variant
      const std::string name = w.word + theme.animationSuffix;
      fx.regions.push_back(NamedImage{name, drawPraiseWord(fonts, w, theme.dark)});
      inputs.push_back(PackInput{name, fx.regions.back().canvas.width(), fx.regions.back().canvas.height()});
    }
  fx.page = packShelves(inputs, kPageMaxWidth, kPagePadding);
  fx.pageImage = composeAtlas(fx.page, fx.regions);

  fx.smallerPages = smallerPagesOf("effect.png", fx.page.width, fx.page.height, kShownPageScales);
  std::ostringstream atlas;
  atlas << "\neffect.png\n"
        << "size: " << fx.page.width << "," << fx.page.height << "\n"
        << "format: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
  for (const SmallerPage& p : fx.smallerPages)
    atlas << "smaller: " << p.fileName << ", " << p.width << ", " << p.height << "\n";
  for (const auto& r : fx.page.rects)
    atlas << r.name << "\n  rotate: false\n  xy: " << r.x << ", " << r.y << "\n  size: " << r.w << ", " << r.h
          << "\n  orig: " << r.w << ", " << r.h << "\n  offset: 0, 0\n  index: -1\n";
  fx.atlas = atlas.str();

  // Skeleton units are half the page's pixels; the origin is the word's centre.
  std::vector<std::string> slotNames;
  double maxW = 0, maxH = 0;
  Json attachments = Json::object();
  for (const auto& r : fx.page.rects) {
    slotNames.push_back(r.name);
    const double w = r.w / double(kPixelsPerUnit), h = r.h / double(kPixelsPerUnit);
    maxW = std::max(maxW, w);
    maxH = std::max(maxH, h);
    attachments[r.name][r.name] =
        Json{{"x", 0}, {"y", 0}, {"rotation", 0}, {"scaleX", 1}, {"scaleY", 1}, {"width", w}, {"height", h}};
  }
  Json root;
  root["skeleton"] = Json{{"spine", "3.8.99"}, {"width", maxW}, {"height", maxH}};
  root["bones"] = Json::array(
      {Json{{"name", "root"}},
       Json{{"name", kBone}, {"parent", "root"}, {"x", 0}, {"y", 0}, {"rotation", 0}, {"scaleX", 1}, {"scaleY", 1}}});
  Json slots = Json::array();
  for (const auto& s : slotNames)
    slots.push_back(Json{{"name", s}, {"bone", kBone}, {"color", "ffffffff"}, {"attachment", nullptr}});
  root["slots"] = slots;
  root["skins"] = Json::array({Json{{"name", "default"}, {"attachments", attachments}}});
  Json animations = Json::object();
  for (const auto& s : slotNames) animations[s] = animationFor(s, slotNames);
  root["animations"] = animations;
  fx.json = root.dump(1, '\t') + "\n";
  return fx;
}

}  // namespace assetgen
