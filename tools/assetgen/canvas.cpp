/*
 * Wraps a cairo ARGB32 image surface and its drawing context in a movable owner, and adds the
 * colour, path and compositing helpers the artwork is drawn with. The path helpers only append a
 * shape; the caller sets a source and fills. Pixels are stored premultiplied by alpha, so code
 * that touches the memory directly has to convert, flush before reading and mark the surface dirty
 * after writing. Tinting and blurring work on a canvas of their own and leave their source
 * unchanged.
 */
#include "tools/assetgen/canvas.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

namespace assetgen {

// Factors up to 1 darken by scaling; above 1 the excess is the share of white mixed in, capped at
// 1. So 0.5 at factor 1.16 becomes 0.5 + 0.5 * 0.16 = 0.58. Alpha is kept, as the white carries
// the colour's own.
Rgba shade(Rgba c, double f) {
  if (f <= 1.0) return Rgba{c.r * f, c.g * f, c.b * f, c.a};
  const double t = std::min(f - 1.0, 1.0);
  return mix(c, Rgba{1, 1, 1, c.a}, t);
}

Rgba mix(Rgba a, Rgba b, double t) {
  return Rgba{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Canvas::Canvas(int width, int height) : width_(width), height_(height) {
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  // Cairo reports failure through a status and not a null pointer, so it must be asked before
  // drawing starts.
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot create a " + std::to_string(width) + "x" + std::to_string(height) + " surface");
  cr_ = cairo_create(surface_);
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GOOD);
}

Canvas::~Canvas() {
  // Both handles are null in a canvas that was moved from.
  if (cr_) cairo_destroy(cr_);
  if (surface_) cairo_surface_destroy(surface_);
}

// Takes over the handles and nulls the other's, so each is destroyed once. The source keeps its
// width and height but has no surface left: only destroy it or assign to it.
Canvas::Canvas(Canvas&& other) noexcept
    : width_(other.width_),
      height_(other.height_),
      surface_(std::exchange(other.surface_, nullptr)),
      cr_(std::exchange(other.cr_, nullptr)) {}

Canvas& Canvas::operator=(Canvas&& other) noexcept {
  // Without this test a self-assignment would destroy the very handles it is about to take.
  if (this != &other) {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
    width_ = other.width_;
    height_ = other.height_;
    surface_ = std::exchange(other.surface_, nullptr);
    cr_ = std::exchange(other.cr_, nullptr);
  }
  return *this;
}

Pixel Canvas::pixel(int x, int y) const {
  cairo_surface_flush(surface_);
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  const auto v = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
  const unsigned a = v >> 24;
  if (a == 0) return {};
  // Undoes the premultiplication, with a / 2 added to round to nearest. A stored 64 at alpha 128
  // gives (16320 + 64) / 128 = 128. Alpha 0 has returned already, so there is no division by zero.
  auto un = [a](unsigned c) { return static_cast<std::uint8_t>((c * 255 + a / 2) / a); };
  return Pixel{un((v >> 16) & 0xff), un((v >> 8) & 0xff), un(v & 0xff), static_cast<std::uint8_t>(a)};
}

// Only alpha counts: a canvas with a single faintly covered pixel is not blank, whatever its
// colour.
bool Canvas::isBlank() const {
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  for (int y = 0; y < height_; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < width_; ++x)
      if (row[x] >> 24) return false;
  }
  return true;
}

void Canvas::writePng(const std::string& path) const {
  cairo_surface_flush(surface_);
  if (cairo_surface_write_to_png(surface_, path.c_str()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot write " + path);
}

void setColor(cairo_t* cr, Rgba c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
  // Limits the radius to half the shorter side so that opposite arcs cannot overlap: a 10 x 4 box
  // asked for radius 5 gets 2. A negative radius becomes 0, giving square corners.
  const double r = std::max(0.0, std::min(radius, std::min(w, h) / 2));
  constexpr double kPi = 3.14159265358979323846;
  // Starts afresh, as cairo_arc would otherwise draw a line from the current point to the arc's
  // start.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

void circle(cairo_t* cr, double cx, double cy, double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, radius, 0, 2 * 3.14159265358979323846);
  cairo_close_path(cr);
}

void blit(cairo_t* dst, cairo_surface_t* src, double x, double y, double opacity) {
  cairo_save(dst);
  cairo_set_source_surface(dst, src, x, y);
  cairo_paint_with_alpha(dst, opacity);
  cairo_restore(dst);
}

void blitTinted(cairo_t* dst, cairo_surface_t* src, double x, double y, Rgba tint, double scale) {
  const int w = cairo_image_surface_get_width(src);
  const int h = cairo_image_surface_get_height(src);
  // Multiply the colour channels, then cut back to the source's own coverage.
  Canvas tinted(w, h);
  cairo_t* t = tinted.cr();
  cairo_set_source_surface(t, src, 0, 0);
  cairo_paint(t);
  // MULTIPLY also lays the plain tint where the copy is transparent, so the DEST_IN step that
  // follows must cut it back to the source's shape.
  cairo_set_operator(t, CAIRO_OPERATOR_MULTIPLY);
  cairo_set_source_rgb(t, tint.r, tint.g, tint.b);
  cairo_paint(t);
  cairo_set_operator(t, CAIRO_OPERATOR_DEST_IN);
  cairo_set_source_surface(t, src, 0, 0);
  cairo_paint(t);
  cairo_save(dst);
  cairo_translate(dst, x, y);
  cairo_scale(dst, scale, scale);
  cairo_set_source_surface(dst, tinted.surface(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(dst), CAIRO_FILTER_GOOD);
  // The tint's alpha plays no part in the multiply; it acts here as the opacity of the whole
  // image.
  cairo_paint_with_alpha(dst, tint.a);
  cairo_restore(dst);
}

// Uses only the alpha of the source, so its colours do not matter, and returns a canvas of the
// same size; blur that would spread past the edge is cut off.
Canvas blurredShadow(const Canvas& src, int radius, Rgba color) {
  const int w = src.width(), h = src.height();
  cairo_surface_flush(src.surface());
  const unsigned char* data = cairo_image_surface_get_data(src.surface());
  const int stride = cairo_image_surface_get_stride(src.surface());
  std::vector<double> a(static_cast<size_t>(w) * h), tmp(a.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      a[y * w + x] = (*reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4) >> 24) / 255.0;
  // Three box passes approximate a Gaussian.
  const int r = std::max(1, radius / 2);
  // Each pass averages 2r + 1 samples along the rows into tmp, then down the columns back into a.
  // A radius of 8 gives r = 4 and a window of 9.
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < h; ++y) {
      double sum = 0;
      for (int x = -r; x <= r; ++x) sum += a[y * w + std::clamp(x, 0, w - 1)];
      for (int x = 0; x < w; ++x) {
        tmp[y * w + x] = sum / (2 * r + 1);
        // Slides the window one pixel on by adding the sample that enters and dropping the one
        // that leaves, so the cost does not grow with r. Clamped indexes repeat the border pixel
        // beyond the edge.
        sum += a[y * w + std::clamp(x + r + 1, 0, w - 1)] - a[y * w + std::clamp(x - r, 0, w - 1)];
      }
    }
    for (int x = 0; x < w; ++x) {
      double sum = 0;
      for (int y = -r; y <= r; ++y) sum += tmp[std::clamp(y, 0, h - 1) * w + x];
      for (int y = 0; y < h; ++y) {
        a[y * w + x] = sum / (2 * r + 1);
        sum += tmp[std::clamp(y + r + 1, 0, h - 1) * w + x] - tmp[std::clamp(y - r, 0, h - 1) * w + x];
      }
    }
  }
  Canvas out(w, h);
  cairo_surface_flush(out.surface());
  unsigned char* od = cairo_image_surface_get_data(out.surface());
  const int os = cairo_image_surface_get_stride(out.surface());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double al = std::clamp(a[y * w + x] * color.a, 0.0, 1.0);
      // Premultiplies each channel, as ARGB32 requires. Full coverage with a colour alpha of 0.22
      // stores alpha 56, and a white channel also 56.
      auto ch = [al](double c) { return static_cast<std::uint32_t>(std::lround(c * al * 255)); };
      const std::uint32_t v = (static_cast<std::uint32_t>(std::lround(al * 255)) << 24) | (ch(color.r) << 16) |
                              (ch(color.g) << 8) | ch(color.b);
      *reinterpret_cast<std::uint32_t*>(od + y * os + x * 4) = v;
    }
  // Tells cairo that the memory was changed behind its back, so it does not go on using stale
  // contents.
  cairo_surface_mark_dirty(out.surface());
  return out;
}

}  // namespace assetgen
