/*
 * Encodes a canvas twice, first plainly through cairo and then in stripes, and writes the striped
 * bytes only after two decoders have given back the plain version's pixels. Everything stays in
 * memory until then, so a failed check leaves an existing file at the path untouched.
 */
#include "tools/assetgen/striped_png.h"

#include <fstream>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "engine/detail/png_stripes.h"
#include "tools/assetgen/png_read.h"

namespace assetgen {

namespace {

// Compression of the written file: the smallest; decoding is not slower for it.
constexpr int kZlibLevel = 9;
// Threads for the check decode: more than one, so that stripes are decoded side by side.
constexpr int kCheckThreads = 4;

cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// An empty `a`, from a failed decode, counts as different.
bool samePixels(const std::optional<engine::ImageData>& a, const engine::ImageData& b) {
  return a && a->width == b.width && a->height == b.height && a->rgba == b.rgba;
}

}  // namespace

void writeStripedPng(const Canvas& canvas, const std::string& path, int stripes) {
  cairo_surface_flush(canvas.surface());
  std::string plain;
  if (cairo_surface_write_to_png_stream(canvas.surface(), appendToString, &plain) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot encode " + path);
  // Cairo's ARGB surfaces hold premultiplied colour, so the reference pixels for both checks come
  // from its PNG, which stores them unpremultiplied.
  const std::optional<engine::ImageData> pixels = decodePng(plain);
  if (!pixels) throw std::runtime_error("libpng cannot read cairo's PNG of " + path);

  const std::string striped = engine::encodeStripedPng(*pixels, stripes, kZlibLevel);
  if (striped.empty()) throw std::runtime_error("cannot encode " + path + " in stripes");
  if (!samePixels(decodePng(striped), *pixels))
    throw std::runtime_error("libpng reads other pixels from the striped " + path);
  if (!samePixels(engine::decodeStripedPng(striped, kCheckThreads), *pixels))
    throw std::runtime_error("the striped decoder reads other pixels from " + path);

  std::ofstream out(path, std::ios::binary);
  out.write(striped.data(), static_cast<std::streamsize>(striped.size()));
  // Closing flushes the buffered bytes, so the test below also sees a late failure such as a full
  // disk.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace assetgen
