/*
 * Loads the lettering faces through FreeType, wraps them for cairo and turns strings into
 * measured, centred outlines. Text is measured and drawn with whatever font is current on the
 * context, so callers run useFont before inkBox or textPathCentred. sizeForWidth selects the face
 * itself and leaves its probe size set, so the size it returns still has to be applied.
 */
#include "tools/assetgen/fonts.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <stdexcept>

namespace assetgen {

std::string Fonts::fileName(Weight w) { return w == Weight::Bold ? "OpenSans-Bold.ttf" : "OpenSans-ExtraBold.ttf"; }

Fonts::Fonts(const std::string& dir) : dir_(dir) {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) throw std::runtime_error("cannot start FreeType");
  library_ = lib;
  for (Weight w : {Weight::Bold, Weight::ExtraBold}) {
    const std::string path = dir + "/" + fileName(w);
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) throw std::runtime_error("cannot load font " + path);
    ftFaces_[w] = face;
    faces_[w] = cairo_ft_font_face_create_for_ft_face(face, 0);
  }
}

Fonts::~Fonts() {
  // Released in reverse order of creation: the cairo faces refer to the FT_Face objects, which
  // belong to the library.
  for (auto& [w, f] : faces_) cairo_font_face_destroy(f);
  for (auto& [w, f] : ftFaces_) FT_Done_Face(static_cast<FT_Face>(f));
  if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

void useFont(cairo_t* cr, const Fonts& fonts, Weight w, double size) {
  cairo_set_font_face(cr, fonts.face(w));
  cairo_set_font_size(cr, size);
  cairo_font_options_t* opt = cairo_font_options_create();
  cairo_font_options_set_hint_style(opt, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(opt, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(opt, CAIRO_ANTIALIAS_GRAY);
  cairo_set_font_options(cr, opt);
  cairo_font_options_destroy(opt);
}

TextBox inkBox(cairo_t* cr, const std::string& text) {
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  return TextBox{e.x_bearing, e.y_bearing, e.width, e.height};
}

void textPathCentred(cairo_t* cr, const std::string& text, double cx, double cy) {
  const TextBox box = inkBox(cr, text);
  // Subtracting the bearing centres the ink, not the pen origin: with cx 50, box.x 2 and box.w 10
  // the pen starts at 43 and the ink spans 45 to 55.
  cairo_move_to(cr, cx - box.w / 2 - box.x, cy - box.h / 2 - box.y);
  cairo_text_path(cr, text.c_str());
}

double sizeForWidth(cairo_t* cr, const Fonts& fonts, Weight w, const std::string& text, double width) {
  constexpr double kProbe = 100.0;
  useFont(cr, fonts, w, kProbe);
  const TextBox box = inkBox(cr, text);
  // Without hinting the width grows linearly with size, so one probe is enough: ink 250 wide at
  // 100 gives 200 for a width of 500. Text without ink gets the probe size instead of a division
  // by zero.
  return box.w > 0 ? kProbe * width / box.w : kProbe;
}

}  // namespace assetgen
