#include "engine/sdl/libpng_decode.h"

#ifdef NINEFOLD_HAVE_LIBPNG
#include <png.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/detail/image_scale.h"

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

// Decoded straight into the image's own pixels (or the target's memory), row by row: one copy
// of the picture, where a decode through an SDL surface and its conversion makes three.
// nullopt when the file cannot be read; with a target memory the image returned holds no
// pixels (they are in the memory).
std::optional<ImageData> decodePng(std::string_view bytes, const PngTarget& target) {
  const float scale = target.scale;
  if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) return std::nullopt;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return std::nullopt;
  }
  // Kept outside the jump's reach: libpng reports a broken file by jumping back below.
  auto image = std::make_unique<ImageData>();
  auto rows = std::make_unique<std::vector<png_bytep>>();
  auto reader = std::make_unique<PngBytesReader>(PngBytesReader{bytes, 8});
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::nullopt;
  }
  png_set_read_fn(png, reader.get(), readPngBytes);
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
  if (target.memory) {
    if (static_cast<int>(width) != target.width || static_cast<int>(height) != target.height ||
        target.memory->pitch < static_cast<size_t>(width) * 4)
      png_error(png, "not the size of the memory");
    rows->resize(height);
    for (png_uint_32 y = 0; y < height; ++y) (*rows)[y] = target.memory->pixels + y * target.memory->pitch;
    png_read_image(png, rows->data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    image->width = static_cast<int>(width);
    image->height = static_cast<int>(height);
    return std::move(*image);
  }
  if (scale < 1 && png_get_interlace_type(png, info) == PNG_INTERLACE_NONE) {
    // Shrunk as the rows come: the full-size picture is never held.
    auto shrinker = std::make_unique<ImageShrinker>(static_cast<int>(width), static_cast<int>(height),
                                                    static_cast<int>(std::ceil(width * scale)),
                                                    static_cast<int>(std::ceil(height * scale)));
    image->rgba.resize(static_cast<size_t>(width) * 4);
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(png, image->rgba.data(), nullptr);
      shrinker->addRow(image->rgba.data());
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return shrinker->take();
  }
  image->width = static_cast<int>(width);
  image->height = static_cast<int>(height);
  image->rgba.resize(static_cast<size_t>(width) * height * 4);
  rows->resize(height);
  for (png_uint_32 y = 0; y < height; ++y) (*rows)[y] = image->rgba.data() + static_cast<size_t>(y) * width * 4;
  png_read_image(png, rows->data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  if (scale < 1)
    return shrinkImage(*image, static_cast<int>(std::ceil(width * scale)), static_cast<int>(std::ceil(height * scale)));
  return std::move(*image);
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
