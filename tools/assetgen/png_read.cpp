/*
 * Decodes a PNG in two steps, since the buffer can be sized only once the header is read.
 */
#include "tools/assetgen/png_read.h"

#include <png.h>

namespace assetgen {

std::optional<engine::ImageData> decodePng(std::string_view bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  // Replaces the file's own format, so the size and the decode below use four bytes a pixel.
  image.format = PNG_FORMAT_RGBA;
  engine::ImageData out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return out;
}

}  // namespace assetgen
