#include "engine/sdl/libpng_decode.h"

#ifdef NINEFOLD_HAVE_LIBPNG
#include <png.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/detail/image_scale.h"
#include "engine/sdl/libpng_guard.h"

namespace engine::sdl {

namespace {
constexpr auto kMaxSide = static_cast<png_uint_32>(kMaxImageSide);

// libpng reading from file bytes in memory; a read past their end is a broken file.
struct PngBytesReader {
  std::string_view bytes;
  std::size_t at = 0;
};
void readPngBytes(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<PngBytesReader*>(png_get_io_ptr(png));
  if (length > reader->bytes.size() - reader->at) png_error(png, "file ends early");
  std::memcpy(out, reader->bytes.data() + reader->at, length);
  reader->at += length;
}
}  // namespace

namespace {

// How a decode's rows are kept: shrunk as they come, in a picture of its own, or in the memory
// given (a texture's).
struct PngTarget {
  float scale = 1;
  const PixelMemory* memory = nullptr;
  int width = 0, height = 0;  // the memory's, which the file must match
};

// What a decode keeps out of the reach of libpng's error jump, which skips the steps' own frames.
struct PngDecode {
  PngTarget target;
  png_infop info = nullptr;
  PngBytesReader reader;
  ImageData image;
  std::vector<png_bytep> rows;
  std::unique_ptr<ImageShrinker> shrinker;
  std::optional<ImageData> result;
};

// The decode's libpng calls, under its error jump (runPngSteps): on success, `result` holds the
// image.
void decodeSteps(png_structp png, void* context) {
  PngDecode& d = *static_cast<PngDecode*>(context);
  const float scale = d.target.scale;
  png_infop info = d.info;
  png_set_read_fn(png, &d.reader, readPngBytes);
  png_set_sig_bytes(png, 8);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) png_error(png, "image size");
  // Whatever the file holds, 8-bit RGBA comes out.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) png_error(png, "row size");
  if (const PixelMemory* memory = d.target.memory) {
    if (static_cast<int>(width) != d.target.width || static_cast<int>(height) != d.target.height ||
        memory->pitch < static_cast<size_t>(width) * 4)
      png_error(png, "not the size of the memory");
    d.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) d.rows[y] = memory->pixels + y * memory->pitch;
    png_read_image(png, d.rows.data());
    png_read_end(png, nullptr);
    d.image.width = static_cast<int>(width);
    d.image.height = static_cast<int>(height);
    d.result = std::move(d.image);
    return;
  }
  if (scale < 1 && png_get_interlace_type(png, info) == PNG_INTERLACE_NONE) {
    // Shrunk as the rows come: the full-size picture is never held.
    d.shrinker = std::make_unique<ImageShrinker>(static_cast<int>(width), static_cast<int>(height),
                                                 static_cast<int>(std::ceil(width * scale)),
                                                 static_cast<int>(std::ceil(height * scale)));
    d.image.rgba.resize(static_cast<size_t>(width) * 4);
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(png, d.image.rgba.data(), nullptr);
      d.shrinker->addRow(d.image.rgba.data());
    }
    png_read_end(png, nullptr);
    d.result = d.shrinker->take();
    return;
  }
  d.image.width = static_cast<int>(width);
  d.image.height = static_cast<int>(height);
  d.image.rgba.resize(static_cast<size_t>(width) * height * 4);
  d.rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) d.rows[y] = d.image.rgba.data() + static_cast<size_t>(y) * width * 4;
  png_read_image(png, d.rows.data());
  png_read_end(png, nullptr);
  if (scale < 1)
    d.result =
        shrinkImage(d.image, static_cast<int>(std::ceil(width * scale)), static_cast<int>(std::ceil(height * scale)));
  else
    d.result = std::move(d.image);
}

// Decoded straight into the image's own pixels (or the target's memory), row by row: one copy
// of the picture, where a decode through an SDL surface and its conversion makes three.
// nullopt when the file cannot be read; with a target memory the image returned holds no
// pixels (they are in the memory).
std::optional<ImageData> decodePng(std::string_view bytes, const PngTarget& target) {
  if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) return std::nullopt;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Destroyed however the decode ends: done, failed, or cut short by an exception.
  struct ReadStructs {
    png_structp& png;
    png_infop& info;
    ~ReadStructs() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
  } structs{png, info};
  if (!info) return std::nullopt;
  auto decode = std::make_unique<PngDecode>();
  decode->target = target;
  decode->info = info;
  decode->reader = PngBytesReader{bytes, 8};
  if (!runPngSteps(png, decodeSteps, decode.get())) return std::nullopt;
  return std::move(decode->result);
}

}  // namespace

std::optional<ImageData> decodePngWithLibpng(std::string_view bytes, float scale) {
  return decodePng(bytes, PngTarget{scale, nullptr, 0, 0});
}

bool decodePngWithLibpngInto(std::string_view bytes, const PixelMemory& memory, int width, int height) {
  return memory.pixels && decodePng(bytes, PngTarget{1, &memory, width, height}).has_value();
}

}  // namespace engine::sdl

#else

namespace engine::sdl {
std::optional<ImageData> decodePngWithLibpng(std::string_view /*bytes*/, float /*scale*/) { return std::nullopt; }
bool decodePngWithLibpngInto(std::string_view, const PixelMemory&, int, int) { return false; }
}  // namespace engine::sdl

#endif
