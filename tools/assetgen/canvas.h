#pragma once
// A cairo image surface with its drawing context, plus the small path and colour helpers that
// every piece of artwork uses. Pixels are ARGB32 (premultiplied, as cairo keeps them).
#include <cairo.h>

#include <cstdint>
#include <string>

namespace assetgen {

// A colour with channels in 0..1.
struct Rgba {
  double r = 1.0, g = 1.0, b = 1.0, a = 1.0;
};

// From 8-bit channels, the form the game's palette is written in.
constexpr Rgba rgb255(int r, int g, int b, double a = 1.0) { return Rgba{r / 255.0, g / 255.0, b / 255.0, a}; }
// Each channel scaled towards black (f < 1) or white (f > 1 mixes towards white by f - 1).
Rgba shade(Rgba c, double f);
Rgba mix(Rgba a, Rgba b, double t);

// One pixel with straight (not premultiplied) 8-bit channels.
struct Pixel {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Pixel&) const = default;
};

class Canvas {
 public:
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  Canvas(Canvas&& other) noexcept;
  Canvas& operator=(Canvas&& other) noexcept;

  cairo_t* cr() const { return cr_; }
  cairo_surface_t* surface() const { return surface_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // Flushes pending drawing and reads one pixel, un-premultiplied.
  Pixel pixel(int x, int y) const;
  // True when no pixel has any coverage.
  bool isBlank() const;
  // Throws std::runtime_error when the file cannot be written.
  void writePng(const std::string& path) const;

 private:
  int width_ = 0, height_ = 0;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
};

void setColor(cairo_t* cr, Rgba c);
// Adds a closed rounded-rectangle sub-path; the radius is clamped to half the shorter side.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);
// Adds a closed circle sub-path.
void circle(cairo_t* cr, double cx, double cy, double radius);
// Paints src onto dst at (x, y) with the given opacity.
void blit(cairo_t* dst, cairo_surface_t* src, double x, double y, double opacity = 1.0);
// Paints src multiplied by tint (the way a sprite's colour tints its texture) at (x, y), scaled.
void blitTinted(cairo_t* dst, cairo_surface_t* src, double x, double y, Rgba tint, double scale = 1.0);
// A soft blur of the alpha channel of src (a few box passes), coloured; used for glows and shadows.
Canvas blurredShadow(const Canvas& src, int radius, Rgba color);

}  // namespace assetgen
