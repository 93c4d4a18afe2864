#include "engine/sdl/libpng_encode.h"

// The page writes no PNG (it takes no screenshots): its build leaves libpng's writer and zlib's
// deflate out.
#if defined(NINEFOLD_HAVE_LIBPNG) && !defined(__EMSCRIPTEN__)
#include <png.h>

#include <memory>
#include <vector>

#include "engine/sdl/libpng_guard.h"

namespace engine::sdl {

namespace {
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
void flushNothing(png_structp) {}
}  // namespace

namespace {
// What an encode keeps out of the reach of libpng's error jump, which skips the steps' own frames.
struct PngEncode {
  int width = 0, height = 0;
  png_infop info = nullptr;
  const std::function<void(int y, uint8_t* rgba)>* row = nullptr;
  std::string bytes;
  std::vector<uint8_t> buffer;
};

// The encode's libpng calls, under its error jump (runPngSteps).
void encodeSteps(png_structp png, void* context) {
  PngEncode& e = *static_cast<PngEncode*>(context);
  png_set_write_fn(png, &e.bytes, appendBytes, flushNothing);
  png_set_IHDR(png, e.info, static_cast<png_uint_32>(e.width), static_cast<png_uint_32>(e.height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, e.info);
  for (int y = 0; y < e.height; ++y) {
    (*e.row)(y, e.buffer.data());
    png_write_row(png, e.buffer.data());
  }
  png_write_end(png, e.info);
}
}  // namespace

std::optional<std::string> encodePngRows(int width, int height, const std::function<void(int y, uint8_t* rgba)>& row) {
  if (width <= 0 || height <= 0) return std::nullopt;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Destroyed however the encode ends: done, failed, or cut short by an exception.
  struct WriteStructs {
    png_structp& png;
    png_infop& info;
    ~WriteStructs() { png_destroy_write_struct(&png, info ? &info : nullptr); }
  } structs{png, info};
  if (!info) return std::nullopt;
  auto encode = std::make_unique<PngEncode>();
  encode->width = width;
  encode->height = height;
  encode->info = info;
  encode->row = &row;
  encode->buffer.resize(static_cast<size_t>(width) * 4);
  if (!runPngSteps(png, encodeSteps, encode.get())) return std::nullopt;
  return std::move(encode->bytes);
}

}  // namespace engine::sdl

#else

namespace engine::sdl {
std::optional<std::string> encodePngRows(int, int, const std::function<void(int, uint8_t*)>&) { return std::nullopt; }
}  // namespace engine::sdl

#endif
