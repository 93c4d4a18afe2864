#pragma once
// The Open Sans faces the artwork letters with, loaded straight from their TTF files through
// FreeType so that the lettering never depends on what fontconfig happens to pick.
#include <cairo.h>

#include <map>
#include <string>

namespace assetgen {

enum class Weight { Bold, ExtraBold };

class Fonts {
 public:
  // dir holds OpenSans-Bold.ttf and OpenSans-ExtraBold.ttf; throws when one cannot be loaded.
  explicit Fonts(const std::string& dir);
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  cairo_font_face_t* face(Weight w) const { return faces_.at(w); }
  const std::string& dir() const { return dir_; }
  static std::string fileName(Weight w);

 private:
  std::string dir_;
  void* library_ = nullptr;  // FT_Library
  std::map<Weight, void*> ftFaces_;
  std::map<Weight, cairo_font_face_t*> faces_;
};

// Ink bounds of a piece of text as a path: x, y of the top-left corner and the size.
struct TextBox {
  double x = 0, y = 0, w = 0, h = 0;
};

// Selects face and size on cr with outline-friendly options (no hinting, grey antialiasing).
void useFont(cairo_t* cr, const Fonts& fonts, Weight w, double size);
TextBox inkBox(cairo_t* cr, const std::string& text);
// Adds the text's outline as a path whose ink box is centred on (cx, cy).
void textPathCentred(cairo_t* cr, const std::string& text, double cx, double cy);
// The font size at which the text's ink is `width` wide.
double sizeForWidth(cairo_t* cr, const Fonts& fonts, Weight w, const std::string& text, double width);

}  // namespace assetgen
