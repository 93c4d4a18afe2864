// The striped PNG decoder from any file: it never crashes, and whatever image it returns is
// the one libpng reads from the same bytes, on one thread or several. Chunk CRCs are set right
// before decoding (where the chunk lengths allow), so that a mutation reaches the header, the
// stripe table and the image data instead of stopping at a CRC.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/detail/png_stripes.h"
#include "engine/sdl/libpng_decode.h"
#include "fuzz/fuzz_check.h"

namespace {

uint32_t be32(const std::string& s, size_t at) {
  return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) | (uint32_t(uint8_t(s[at + 2])) << 8) |
         uint32_t(uint8_t(s[at + 3]));
}

void fixCrcs(std::string& file) {
  for (size_t at = 8; at + 12 <= file.size();) {
    const uint32_t length = be32(file, at);
    if (length > file.size() - at - 12) return;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(file.data() + at + 4), uInt(length + 4));
    for (int i = 0; i < 4; ++i) file[at + 8 + length + i] = char(crc >> (24 - 8 * i));
    at += 12 + size_t{length};
  }
}

bool same(const engine::ImageData& a, const engine::ImageData& b) {
  return a.width == b.width && a.height == b.height && a.rgba == b.rgba;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string file(reinterpret_cast<const char*>(data), size);
  fixCrcs(file);
  const std::optional<engine::ImageData> one = engine::decodeStripedPng(file, 1);
  const std::optional<engine::ImageData> three = engine::decodeStripedPng(file, 3);
  FUZZ_CHECK(one.has_value() == three.has_value());
  if (!one) return 0;
  FUZZ_CHECK(same(*one, *three));
  FUZZ_CHECK(one->rgba.size() == size_t(one->width) * size_t(one->height) * 4);
  const std::optional<engine::ImageData> libpng = engine::sdl::decodePngWithLibpng(file);
  FUZZ_CHECK(libpng.has_value());
  FUZZ_CHECK(same(*one, *libpng));
  return 0;
}
