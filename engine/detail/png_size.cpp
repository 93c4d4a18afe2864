/*
 * Reads a PNG's declared size from fixed offsets in its first 24 bytes. The file variant fetches
 * those bytes and leaves all checking of their content to the header variant.
 */
#include "engine/detail/png_size.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

namespace engine {

namespace {
constexpr std::string_view kSignature{"\x89PNG\r\n\x1a\n", 8};
// Signature, chunk length, "IHDR", width, height.
constexpr std::size_t kHeaderBytes = 8 + 4 + 4 + 4 + 4;

// The caller must ensure that at + 3 is inside bytes. Going through unsigned char keeps a byte
// such as 0x80 from being sign-extended over the higher ones.
uint32_t bigEndian32(std::string_view bytes, std::size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}
}  // namespace

std::optional<PixelSize> pngSizeFromHeader(std::string_view bytes, int maxSide) {
  if (bytes.size() < kHeaderBytes || bytes.substr(0, 8) != kSignature) return std::nullopt;
  // IHDR is always first and always 13 bytes long.
  if (bigEndian32(bytes, 8) != 13 || bytes.substr(12, 4) != "IHDR") return std::nullopt;
  const uint32_t width = bigEndian32(bytes, 16), height = bigEndian32(bytes, 20);
  // A maxSide of zero or less refuses every size. Comparing unsigned, before the casts to int,
  // keeps huge values from turning negative.
  const auto limit = static_cast<uint32_t>(maxSide > 0 ? maxSide : 0);
  if (width == 0 || height == 0 || width > limit || height > limit) return std::nullopt;
  return PixelSize{static_cast<int>(width), static_cast<int>(height)};
}

std::optional<PixelSize> pngSizeOfFile(const std::string& path, int maxSide) {
  // Like every reader of the engine: what is not a regular file is refused without blocking.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  char header[kHeaderBytes];
  ssize_t got = -1;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) got = ::read(fd, header, sizeof header);
  ::close(fd);
  // A failed read must stop here, before -1 is cast to a huge length; a short one is refused by
  // the header's length check.
  if (got <= 0) return std::nullopt;
  return pngSizeFromHeader(std::string_view(header, static_cast<std::size_t>(got)), maxSide);
}

}  // namespace engine
