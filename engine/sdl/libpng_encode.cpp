/*
 * Encodes a picture as PNG in memory, asking a callback for one row at a time. Each row passes
 * through a single reused buffer into libpng, whose output appendBytes() collects in a string.
 * Without libpng the function is a stub that returns nullopt.
 */
#include "engine/sdl/libpng_encode.h"

#ifdef NINEFOLD_HAVE_LIBPNG
#include <png.h>

#include <memory>
#include <vector>

namespace engine::sdl {

namespace {
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
void flushNothing(png_structp) {}
}  // namespace

std::optional<std::string> encodePngRows(int width, int height, const std::function<void(int y, uint8_t* rgba)>& row) {
  if (width <= 0 || height <= 0) return std::nullopt;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Covers both creations failing, as info stays null when png is null.
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return std::nullopt;
  }
  // Kept outside the jump's reach: libpng reports a failure by jumping back below.
  auto bytes = std::make_unique<std::string>();
  // Widened before multiplying, so the byte count is not computed in int.
  auto buffer = std::make_unique<std::vector<uint8_t>>(static_cast<size_t>(width) * 4);
  // Must come before the libpng calls below, whose errors land here.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return std::nullopt;
  }
  png_set_write_fn(png, bytes.get(), appendBytes, flushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    // The callback has to fill the whole row, or pixels of the previous one remain.
    row(y, buffer->data());
    png_write_row(png, buffer->data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::move(*bytes);
}

}  // namespace engine::sdl

#else

namespace engine::sdl {
std::optional<std::string> encodePngRows(int, int, const std::function<void(int, uint8_t*)>&) { return std::nullopt; }
}  // namespace engine::sdl

#endif
