#pragma once
// The pixel size a PNG file declares in its header, read without decoding anything: the
// texture cache makes an image's texture from it while the image is still being decoded.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct PixelSize {
  int width = 0, height = 0;
};

// The size from the first bytes of a PNG file (its signature and IHDR chunk); nullopt when
// they are not those of a PNG or declare a size of zero or beyond `maxSide`.
std::optional<PixelSize> pngSizeFromHeader(std::string_view bytes, int maxSide);
// The same read from the start of a file; nullopt when it cannot be read.
std::optional<PixelSize> pngSizeOfFile(const std::string& path, int maxSide);

}  // namespace engine
