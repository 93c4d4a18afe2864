// assetgen: draws, synthesises and writes every asset the game ships.
//
//   assetgen --out ASSETS_DIR --fonts OPEN_SANS_DIR --wav WAV_DIR
//   assetgen --sheet DIR --fonts OPEN_SANS_DIR
//   assetgen --icons DIR
//   assetgen --desktop-icons THEME_DIR
//
// The first form writes the assets (the sounds as WAV files, which the build then encodes to
// MP3); the second writes contact sheets for looking at the artwork; the third writes the web
// app's icons and favicon, which the page links and the asset pack leaves out; the fourth the
// desktop launcher's icon at the sizes of the hicolor icon theme. Output depends
// on nothing but this program and the font files, so two runs give identical files.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/command_line.h"
#include "tools/assetgen/app_icons.h"
#include "tools/assetgen/art_sizes.h"
#include "tools/assetgen/atlas_packer.h"
#include "tools/assetgen/cards.h"
#include "tools/assetgen/contact_sheet.h"
#include "tools/assetgen/fonts.h"
#include "tools/assetgen/frames.h"
#include "tools/assetgen/praise_effect.h"
#include "tools/assetgen/striped_png.h"
#include "tools/assetgen/synth.h"

namespace fs = std::filesystem;
using namespace assetgen;

namespace {

constexpr int kAtlasMaxWidth = 2048;
constexpr int kAtlasPadding = 2;
// The atlas is decoded at start-up, its stripes on several threads.
constexpr int kAtlasStripes = 8;
// Bold reads best for the big score digits and the titles.
constexpr Weight kGameFont = Weight::Bold;
constexpr double kMinSoundSeconds = 0.1, kMaxSoundSeconds = 1.2;
constexpr float kMaxSoundPeak = 0.7f;  // leaves head-room for the MP3 encoder's overshoot

void writeText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void generate(const fs::path& out, const fs::path& fontDir, const fs::path& wavDir) {
  const Fonts fonts(fontDir.string());
  const fs::path img = out / "img4x";
  for (const fs::path& d : {img, out / "fonts", out / "9patch", wavDir}) fs::create_directories(d);

  // The atlas.
  std::vector<NamedImage> frames = drawAtlasFrames(fonts);
  checkFrames(frames);
  std::vector<PackInput> inputs;
  for (const auto& f : frames) inputs.push_back({f.name, f.canvas.width(), f.canvas.height()});
  const Packing packing = packShelves(inputs, kAtlasMaxWidth, kAtlasPadding);
  writeStripedPng(composeAtlas(packing, frames), (img / "atlas.png").string(), kAtlasStripes);
  writeText(img / "atlas.plist", plistFor(packing, "atlas.png"));

  // Loose images.
  drawPlayButton().writePng((img / "btn_play.png").string());
  drawTutorialHint(tutorialHintStep1()).writePng((img / "tutorial_2.png").string());
  drawTutorialHint(tutorialHintStep2()).writePng((img / "tutorial_3.png").string());

  // The praise skeleton.
  const PraiseEffect fx = buildPraiseEffect(fonts);
  fx.pageImage.writePng((img / "effect.png").string());
  writeSmallerPages((img / "effect.png").string(), fx.smallerPages);
  writeText(img / "effect.atlas", fx.atlas);
  writeText(img / "effect.json", fx.json);

  // The font, copied as it is.
  fs::copy_file(fontDir / Fonts::fileName(kGameFont), out / "fonts" / "OpenSans.ttf",
                fs::copy_options::overwrite_existing);

  // Per-app settings.
  nlohmann::ordered_json app;
  app["leaderboard_id"] = "ninefold_best_score";
  app["java_package"] = "org/ninefold/game";
  app["score_key"] = "n9F1";
  writeText(out / "app.json", app.dump(2) + "\n");

  // Sounds.
  for (const Sound& s : synthesiseSounds()) {
    if (s.seconds() < kMinSoundSeconds || s.seconds() > kMaxSoundSeconds)
      throw std::runtime_error(s.name + " is " + std::to_string(s.seconds()) + " s long");
    if (peakOf(s.samples) > kMaxSoundPeak) throw std::runtime_error(s.name + " is too loud");
    writeWav((wavDir / (s.name + ".wav")).string(), s.samples);
  }
}

void writeIcons(const fs::path& dir) {
  const std::vector<AppIcon> icons = drawAppIcons();
  checkAppIcons(icons);
  fs::create_directories(dir);
  for (const AppIcon& icon : icons) icon.canvas.writePng((dir / icon.file).string());
}

void writeDesktopIcons(const fs::path& theme) {
  const std::vector<AppIcon> icons = drawDesktopIcons();
  checkDesktopIcons(icons);
  for (const AppIcon& icon : icons) {
    const fs::path path = theme / icon.file;
    fs::create_directories(path.parent_path());
    icon.canvas.writePng(path.string());
  }
}

int usage() {
  std::fprintf(stderr,
               "usage: assetgen --out ASSETS_DIR --fonts FONT_DIR --wav WAV_DIR\n"
               "       assetgen --sheet DIR --fonts FONT_DIR\n"
               "       assetgen --icons DIR\n"
               "       assetgen --desktop-icons THEME_DIR\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  static constexpr engine::CommandLineOption kOptions[] = {
      {"--out", "a directory"},   {"--fonts", "a directory"}, {"--wav", "a directory"},
      {"--sheet", "a directory"}, {"--icons", "a directory"}, {"--desktop-icons", "a directory"},
  };
  const auto parsed = engine::parseCommandLine(argc, argv, kOptions);
  if (const auto* refused = std::get_if<std::string>(&parsed)) {
    std::fprintf(stderr, "assetgen: %s\n", refused->c_str());
    return usage();
  }
  fs::path out, fonts, wav, sheet, icons, desktopIcons;
  const std::pair<std::string_view, fs::path*> paths[] = {{"--out", &out},     {"--fonts", &fonts},
                                                          {"--wav", &wav},     {"--sheet", &sheet},
                                                          {"--icons", &icons}, {"--desktop-icons", &desktopIcons}};
  for (const engine::CommandLineArgument& a : std::get<std::vector<engine::CommandLineArgument>>(parsed))
    for (const auto& [name, path] : paths)
      if (a.name == name) *path = a.value;
  if (!icons.empty() || !desktopIcons.empty()) {
    if (!out.empty() || !sheet.empty() || !fonts.empty() || !wav.empty()) return usage();
    try {
      if (!icons.empty()) writeIcons(icons);
      if (!desktopIcons.empty()) writeDesktopIcons(desktopIcons);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "assetgen: %s\n", e.what());
      return 1;
    }
    return 0;
  }
  if (fonts.empty() || (sheet.empty() && (out.empty() || wav.empty()))) return usage();
  try {
    if (!sheet.empty()) {
      fs::create_directories(sheet);
      const Fonts f(fonts.string());
      writeContactSheets(sheet.string(), f);
    } else {
      generate(out, fonts, wav);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "assetgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
