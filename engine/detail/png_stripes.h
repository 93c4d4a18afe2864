#pragma once
// A PNG whose image data can be decoded on several threads at once. The file is a standard
// 8-bit RGBA, non-interlaced PNG that every decoder reads as usual; inside, its zlib stream is
// cut into stripes of rows. Each stripe's compressed data ends with a full flush (byte-aligned,
// nothing refers back into the stripe before), each stripe's first row is filtered with None
// or Sub (which do not read the row above), and a private chunk `nfST` before the first IDAT
// lists where the stripes start: 4 bytes of stripe count, then per stripe its first row and the
// offset of its deflate data in the concatenated IDAT data, each 4 bytes big-endian.
#include <optional>
#include <string>
#include <string_view>

#include "engine/texture_cache.h"

namespace engine {

// The stripe table chunk's type.
inline constexpr char kStripeChunkType[] = "nfST";

// The image as a striped PNG at zlib `level` (0..9), its rows shared out evenly between
// `stripes` stripes (clamped to 1..height). Each row takes the filter with the smallest sum of
// absolute values, among None and Sub only for a stripe's first row. Empty when the image has
// no pixels or does not hold width × height × 4 bytes.
std::string encodeStripedPng(const ImageData& image, int stripes, int level);

// The pixels of a striped PNG, its stripes inflated and unfiltered by min(threads, stripes)
// threads, the calling one among them. nullopt when the file has no stripe table or anything in
// it does not hold together (a chunk, its CRC, the header, the table, a stripe's data or the
// checksum), so that the caller can decode the file the ordinary way.
std::optional<ImageData> decodeStripedPng(std::string_view fileBytes, int threads);
// The same, straight into `memory` (a texture's own pixels), which holds width × height pixels:
// false, with the memory holding anything, when the file is not a striped PNG of that size or
// does not hold together.
bool decodeStripedPngInto(std::string_view fileBytes, int threads, const PixelMemory& memory, int width, int height);

}  // namespace engine
