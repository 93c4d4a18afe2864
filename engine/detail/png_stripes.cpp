#include "engine/detail/png_stripes.h"

#ifdef NINEFOLD_HAVE_ZLIB
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr auto kMaxSide = static_cast<uint32_t>(kMaxImageSide);
// libpng refuses longer chunks (its default chunk allocation limit); so does this reader.
constexpr uint32_t kMaxChunkLength = 8000000;
// Deflate cannot expand one byte into more than 1032 (a 258-byte match in two 1-bit codes):
// a header promising more pixels than the data can hold is refused before any allocation.
constexpr uint64_t kMaxDeflateRatio = 1032;
// Stored chunk size of the image data the encoder writes.
constexpr size_t kIdatChunkBytes = 1u << 20;
constexpr int kBytesPerPixel = 4;

enum Filter : uint8_t { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };

uint32_t readBe32(const unsigned char* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void appendBe32(std::string& out, uint32_t v) {
  const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  out.append(bytes, 4);
}

uint32_t chunkCrc(std::string_view type, std::string_view data) {
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4);
  // A null buffer would make crc32 start over. zlib's length is 32-bit; chunks are far below
  // that (kMaxChunkLength).
  if (!data.empty()) crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
  return static_cast<uint32_t>(crc);
}

void appendChunk(std::string& out, std::string_view type, std::string_view data) {
  appendBe32(out, static_cast<uint32_t>(data.size()));
  out.append(type);
  out.append(data);
  appendBe32(out, chunkCrc(type, data));
}

// --- Unfiltering, 4 bytes a pixel: `in` is the filtered row without its filter byte, `prev`
// the unfiltered row above (only read by Up, Average and Paeth), `out` the row to fill.

void unfilterSub(const uint8_t* in, uint8_t* out, size_t n) {
#if defined(__SSE2__)
  __m128i left = _mm_setzero_si128();
  for (size_t i = 0; i < n; i += 4) {
    int32_t v;
    std::memcpy(&v, in + i, 4);
    left = _mm_add_epi8(left, _mm_cvtsi32_si128(v));
    v = _mm_cvtsi128_si32(left);
    std::memcpy(out + i, &v, 4);
  }
#else
  for (size_t i = 0; i < 4; ++i) out[i] = in[i];
  for (size_t i = 4; i < n; ++i) out[i] = static_cast<uint8_t>(in[i] + out[i - 4]);
#endif
}

void unfilterUp(const uint8_t* in, const uint8_t* prev, uint8_t* out, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  // No byte depends on another: 16 at a time (the compiler does not, as the rows may overlap).
  for (; i + 16 <= n; i += 16) {
    const __m128i sum = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)),
                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + i)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), sum);
  }
#endif
  for (; i < n; ++i) out[i] = static_cast<uint8_t>(in[i] + prev[i]);
}

#if defined(__SSE2__)
// Four bytes at p widened to 16-bit lanes.
__m128i loadPixel16(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return _mm_unpacklo_epi8(_mm_cvtsi32_si128(v), _mm_setzero_si128());
}
void storePixel16(uint8_t* p, __m128i pixel) {
  const int32_t v = _mm_cvtsi128_si32(_mm_packus_epi16(pixel, pixel));
  std::memcpy(p, &v, 4);
}
__m128i absolute16(__m128i x) { return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x)); }
#endif

void unfilterAverage(const uint8_t* in, const uint8_t* prev, uint8_t* out, size_t n) {
#if defined(__SSE2__)
  const __m128i low = _mm_set1_epi16(0xff);
  __m128i left = _mm_setzero_si128();
  for (size_t i = 0; i < n; i += 4) {
    const __m128i mean = _mm_srli_epi16(_mm_add_epi16(left, loadPixel16(prev + i)), 1);
    left = _mm_and_si128(_mm_add_epi16(loadPixel16(in + i), mean), low);
    storePixel16(out + i, left);
  }
#else
  for (size_t i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(in[i] + (prev[i] >> 1));
  for (size_t i = 4; i < n; ++i) out[i] = static_cast<uint8_t>(in[i] + ((out[i - 4] + prev[i]) >> 1));
#endif
}

void unfilterPaeth(const uint8_t* in, const uint8_t* prev, uint8_t* out, size_t n) {
#if defined(__SSE2__)
  // All four channels of a pixel at once in 16-bit lanes; the choice between left, above and
  // above-left is made with masks, so the loop has no branch that depends on the pixels.
  const __m128i low = _mm_set1_epi16(0xff);
  __m128i a = _mm_setzero_si128(), c = _mm_setzero_si128();
  for (size_t i = 0; i < n; i += 4) {
    const __m128i b = loadPixel16(prev + i);
    const __m128i towardA = _mm_sub_epi16(b, c), towardB = _mm_sub_epi16(a, c);
    const __m128i pa = absolute16(towardA), pb = absolute16(towardB), pc = absolute16(_mm_add_epi16(towardA, towardB));
    const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
    const __m128i useC = _mm_cmpgt_epi16(pb, pc);
    const __m128i bOrC = _mm_or_si128(_mm_and_si128(useC, c), _mm_andnot_si128(useC, b));
    const __m128i predictor = _mm_or_si128(_mm_and_si128(notA, bOrC), _mm_andnot_si128(notA, a));
    a = _mm_and_si128(_mm_add_epi16(loadPixel16(in + i), predictor), low);
    storePixel16(out + i, a);
    c = b;
  }
#else
  for (size_t i = 0; i < n; ++i) {
    const int a = i >= 4 ? out[i - 4] : 0, b = prev[i], c = i >= 4 ? prev[i - 4] : 0;
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    const int predictor = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
    out[i] = static_cast<uint8_t>(in[i] + predictor);
  }
#endif
}

void unfilterRow(uint8_t filter, const uint8_t* in, const uint8_t* prev, uint8_t* out, size_t n) {
  switch (filter) {
    case kNone: std::memcpy(out, in, n); break;
    case kSub: unfilterSub(in, out, n); break;
    case kUp: unfilterUp(in, prev, out, n); break;
    case kAverage: unfilterAverage(in, prev, out, n); break;
    default: unfilterPaeth(in, prev, out, n); break;
  }
}

// --- Filtering for the encoder: the row filtered one way, into out (filter byte first).

uint8_t paethPredictor(int a, int b, int c) {
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  return static_cast<uint8_t>((pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c));
}

void filterRow(Filter filter, const uint8_t* row, const uint8_t* prev, uint8_t* out, size_t n) {
  out[0] = filter;
  for (size_t i = 0; i < n; ++i) {
    const int a = i >= kBytesPerPixel ? row[i - kBytesPerPixel] : 0;
    const int b = prev ? prev[i] : 0;
    const int c = prev && i >= kBytesPerPixel ? prev[i - kBytesPerPixel] : 0;
    int predictor = 0;
    switch (filter) {
      case kNone: break;
      case kSub: predictor = a; break;
      case kUp: predictor = b; break;
      case kAverage: predictor = (a + b) >> 1; break;
      case kPaeth: predictor = paethPredictor(a, b, c); break;
    }
    out[1 + i] = static_cast<uint8_t>(row[i] - predictor);
  }
}

// The usual heuristic: the bytes read as signed, the smaller their absolute sum the better.
uint64_t filteredCost(const uint8_t* filtered, size_t n) {
  uint64_t sum = 0;
  for (size_t i = 1; i <= n; ++i) sum += filtered[i] < 128 ? filtered[i] : 256 - filtered[i];
  return sum;
}

// --- The file's layout as read from its chunks.

struct Stripe {
  uint32_t firstRow = 0;
  size_t begin = 0;  // of its deflate data in the image data
};

struct Layout {
  uint32_t width = 0, height = 0;
  std::vector<Stripe> stripes;
  std::string_view data;  // the concatenated IDAT data
};

bool isChunkTypeName(std::string_view type) {
  return std::all_of(type.begin(), type.end(),
                     [](char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); });
}

bool readHeader(std::string_view data, Layout& layout) {
  if (data.size() != 13) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  layout.width = readBe32(p);
  layout.height = readBe32(p + 4);
  const bool sizeOk = layout.width >= 1 && layout.width <= kMaxSide && layout.height >= 1 && layout.height <= kMaxSide;
  // 8 bits, RGBA, deflate, the one filter method, not interlaced.
  return sizeOk && p[8] == 8 && p[9] == 6 && p[10] == 0 && p[11] == 0 && p[12] == 0;
}

bool readStripeTable(std::string_view data, Layout& layout) {
  if (data.size() < 4) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  const uint32_t count = readBe32(p);
  if (count == 0 || count > layout.height || data.size() != 4 + uint64_t{count} * 8) return false;
  layout.stripes.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    Stripe& s = layout.stripes[i];
    s.firstRow = readBe32(p + 4 + i * 8);
    s.begin = readBe32(p + 8 + i * 8);
    if (i == 0 ? (s.firstRow != 0 || s.begin != 2)
               : (s.firstRow <= layout.stripes[i - 1].firstRow || s.begin <= layout.stripes[i - 1].begin))
      return false;
  }
  return layout.stripes.back().firstRow < layout.height;
}

// The layout of a striped PNG; false when the file is not one or does not hold together.
// `joined` keeps the image data when it is split over several IDAT chunks.
bool readLayout(std::string_view file, Layout& layout, std::string& joined) {
  if (file.size() < sizeof kSignature || std::memcmp(file.data(), kSignature, sizeof kSignature) != 0) return false;
  enum class IdatRun { Before, Inside, After } idat = IdatRun::Before;
  bool header = false, table = false, end = false;
  std::vector<std::string_view> pieces;
  size_t pos = sizeof kSignature;
  while (pos < file.size() && !end) {
    if (file.size() - pos < 12) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(file.data() + pos);
    const uint32_t length = readBe32(p);
    if (length > kMaxChunkLength || length > file.size() - pos - 12) return false;
    const std::string_view type = file.substr(pos + 4, 4), data = file.substr(pos + 8, length);
    if (!isChunkTypeName(type) || readBe32(p + 8 + length) != chunkCrc(type, data)) return false;
    pos += 12 + size_t{length};
    if (!header) {
      if (type != "IHDR" || !readHeader(data, layout)) return false;
      header = true;
    } else if (type == "IDAT") {
      if (idat == IdatRun::After) return false;  // the image data must be one run of chunks
      idat = IdatRun::Inside;
      pieces.push_back(data);
    } else if (type == "IEND") {
      end = length == 0;
      if (!end) return false;
    } else {
      if (idat == IdatRun::Inside) idat = IdatRun::After;
      if (type == kStripeChunkType) {
        if (table || idat != IdatRun::Before || !readStripeTable(data, layout)) return false;
        table = true;
      } else if (!(type[0] & 0x20)) {
        return false;  // a critical chunk this reader does not know (a palette, IHDR again)
      }
    }
  }
  if (!end || pos != file.size() || !table || pieces.empty()) return false;
  if (pieces.size() == 1) {
    layout.data = pieces[0];
  } else {
    for (std::string_view piece : pieces) joined.append(piece);
    layout.data = joined;
  }
  const std::string_view data = layout.data;
  // Each stripe holds at least one byte, and the 4-byte checksum follows the last one.
  if (data.size() > UINT32_MAX || data.size() < 4 || layout.stripes.back().begin >= data.size() - 4) return false;
  // The zlib header: deflate with a 32K window, no preset dictionary, a valid check value.
  const auto cmf = static_cast<unsigned char>(data[0]), flg = static_cast<unsigned char>(data[1]);
  if (cmf != 0x78 || (cmf * 256 + flg) % 31 != 0 || (flg & 0x20)) return false;
  const uint64_t filtered = uint64_t{layout.height} * (1 + uint64_t{layout.width} * kBytesPerPixel);
  return filtered <= data.size() * kMaxDeflateRatio;
}

// One stripe inflated row by row and unfiltered into the image; its data's Adler-32 in *adler.
// False when the stripe does not inflate to exactly its rows, ending where the next one starts
// on a byte boundary between blocks (or, for the last one, with the stream's end and checksum).
bool decodeStripe(z_stream& z, const Layout& layout, size_t index, uint8_t* rgba, size_t pitch,
                  std::vector<uint8_t>& row, uLong* adler) {
  const bool last = index + 1 == layout.stripes.size();
  const Stripe& stripe = layout.stripes[index];
  const size_t end = last ? layout.data.size() : layout.stripes[index + 1].begin;
  const uint32_t rowsEnd = last ? layout.height : layout.stripes[index + 1].firstRow;
  const size_t pixelBytes = size_t{layout.width} * kBytesPerPixel, rowBytes = pixelBytes + 1;
  if (inflateReset(&z) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(layout.data.data() + stripe.begin));
  z.avail_in = static_cast<uInt>(end - stripe.begin);
  *adler = adler32(0, nullptr, 0);
  int status = Z_OK;
  for (uint32_t y = stripe.firstRow; y < rowsEnd; ++y) {
    if (status == Z_STREAM_END) return false;  // the stream ended before the image did
    z.next_out = row.data();
    z.avail_out = static_cast<uInt>(rowBytes);
    status = inflate(&z, Z_NO_FLUSH);
    if ((status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) || z.avail_out != 0) return false;
    *adler = adler32(*adler, row.data(), static_cast<uInt>(rowBytes));
    const uint8_t filter = row[0];
    if (filter > kPaeth || (y == stripe.firstRow && filter > kSub)) return false;
    uint8_t* out = rgba + size_t{y} * pitch;
    unfilterRow(filter, row.data() + 1, y == stripe.firstRow ? nullptr : out - pitch, out, pixelBytes);
  }
  // Blocks that hold no more bytes (a flush's empty stored block, the last block's end) may
  // still be ahead; anything that would write a byte stops here for want of room.
  if (status != Z_STREAM_END && z.avail_in > 0) {
    z.next_out = row.data();
    z.avail_out = 0;
    status = inflate(&z, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) return false;
  }
  if (last) return status == Z_STREAM_END && z.avail_in == 4;
  // The next stripe starts a new block at a byte boundary, as the whole stream read in one go
  // would have it: no bits left over, not inside a block, no final block seen.
  const int state = z.data_type;
  return status != Z_STREAM_END && z.avail_in == 0 && (state & 128) && !(state & 64) && (state & 63) == 0;
}

}  // namespace

std::string encodeStripedPng(const ImageData& image, int stripes, int level) {
  if (image.width <= 0 || image.height <= 0 || image.width > int{kMaxSide} || image.height > int{kMaxSide} ||
      image.rgba.size() < size_t(image.width) * size_t(image.height) * kBytesPerPixel)
    return {};
  const uint32_t width = static_cast<uint32_t>(image.width), height = static_cast<uint32_t>(image.height);
  stripes = std::clamp(stripes, 1, image.height);
  z_stream z{};
  if (deflateInit2(&z, std::clamp(level, 0, 9), Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};

  std::string data;
  bool ok = true;
  // Feeds bytes to the compressor and appends what it gives, until a flush is complete.
  auto compress = [&](const uint8_t* bytes, size_t n, int flush) {
    z.next_in = const_cast<Bytef*>(bytes);
    z.avail_in = static_cast<uInt>(n);
    unsigned char buffer[64 * 1024];
    do {
      z.next_out = buffer;
      z.avail_out = sizeof buffer;
      if (deflate(&z, flush) == Z_STREAM_ERROR) ok = false;
      data.append(reinterpret_cast<const char*>(buffer), sizeof buffer - z.avail_out);
    } while (ok && (z.avail_out == 0 || z.avail_in > 0));
  };

  const size_t pixelBytes = size_t{width} * kBytesPerPixel;
  std::vector<uint8_t> candidate(pixelBytes + 1), best(pixelBytes + 1);
  std::string table;
  appendBe32(table, static_cast<uint32_t>(stripes));
  for (int s = 0; s < stripes && ok; ++s) {
    const uint32_t first = static_cast<uint32_t>(uint64_t{height} * s / stripes);
    const uint32_t end = static_cast<uint32_t>(uint64_t{height} * (s + 1) / stripes);
    appendBe32(table, first);
    appendBe32(table, s == 0 ? 2 : static_cast<uint32_t>(z.total_out));  // stripe 0 follows the zlib header
    for (uint32_t y = first; y < end; ++y) {
      const uint8_t* row = image.rgba.data() + size_t{y} * pixelBytes;
      const uint8_t* prev = y == first ? nullptr : row - pixelBytes;
      uint64_t bestCost = UINT64_MAX;
      for (Filter f : {kNone, kSub, kUp, kAverage, kPaeth}) {
        if (!prev && f > kSub) break;
        filterRow(f, row, prev, candidate.data(), pixelBytes);
        const uint64_t cost = filteredCost(candidate.data(), pixelBytes);
        if (cost < bestCost) {
          bestCost = cost;
          best.swap(candidate);
        }
      }
      compress(best.data(), best.size(), Z_NO_FLUSH);
    }
    compress(nullptr, 0, s + 1 == stripes ? Z_FINISH : Z_FULL_FLUSH);
  }
  deflateEnd(&z);
  if (!ok) return {};

  std::string file(reinterpret_cast<const char*>(kSignature), sizeof kSignature);
  std::string header;
  appendBe32(header, width);
  appendBe32(header, height);
  header += std::string("\x08\x06\x00\x00\x00", 5);
  appendChunk(file, "IHDR", header);
  appendChunk(file, kStripeChunkType, table);
  for (size_t at = 0; at < data.size(); at += kIdatChunkBytes)
    appendChunk(file, "IDAT", std::string_view(data).substr(at, kIdatChunkBytes));
  appendChunk(file, "IEND", {});
  return file;
}

namespace {

// The stripes of a file whose layout was read, decoded into rows `pitch` bytes apart.
bool decodeStripes(const Layout& layout, int threads, uint8_t* pixels, size_t pitch) {
  const size_t count = layout.stripes.size();
  std::vector<uLong> sums(count);
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  auto work = [&] {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) {
      failed = true;
      return;
    }
    std::vector<uint8_t> row(size_t{layout.width} * kBytesPerPixel + 1);
    while (!failed) {
      const size_t i = next++;
      if (i >= count) break;
      if (!decodeStripe(z, layout, i, pixels, pitch, row, &sums[i])) failed = true;
    }
    inflateEnd(&z);
  };
  const size_t helpers = std::min(count, size_t(std::max(threads, 1))) - 1;
  std::vector<std::thread> pool;
  pool.reserve(helpers);
  for (size_t t = 0; t < helpers; ++t) {
    try {
      pool.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones running share the rest
    }
  }
  work();
  for (std::thread& t : pool) t.join();
  if (failed) return false;

  const uLong rowBytes = uLong{layout.width} * kBytesPerPixel + 1;
  uLong sum = sums[0];
  for (size_t i = 1; i < count; ++i) {
    const uint32_t rowsEnd = i + 1 < count ? layout.stripes[i + 1].firstRow : layout.height;
    sum = adler32_combine(sum, sums[i], static_cast<z_off_t>(rowBytes * (rowsEnd - layout.stripes[i].firstRow)));
  }
  const auto* trailer = reinterpret_cast<const unsigned char*>(layout.data.data() + layout.data.size() - 4);
  return readBe32(trailer) == static_cast<uint32_t>(sum);
}

}  // namespace

std::optional<ImageData> decodeStripedPng(std::string_view fileBytes, int threads) {
  Layout layout;
  std::string joined;
  if (!readLayout(fileBytes, layout, joined)) return std::nullopt;
  ImageData image;
  image.width = static_cast<int>(layout.width);
  image.height = static_cast<int>(layout.height);
  image.rgba.resize(size_t{layout.width} * layout.height * kBytesPerPixel);
  if (!decodeStripes(layout, threads, image.rgba.data(), size_t{layout.width} * kBytesPerPixel)) return std::nullopt;
  return image;
}

bool decodeStripedPngInto(std::string_view fileBytes, int threads, const PixelMemory& memory, int width, int height) {
  Layout layout;
  std::string joined;
  if (!memory.pixels || !readLayout(fileBytes, layout, joined)) return false;
  if (layout.width != static_cast<uint32_t>(width) || layout.height != static_cast<uint32_t>(height) ||
      memory.pitch < size_t{layout.width} * kBytesPerPixel)
    return false;
  return decodeStripes(layout, threads, memory.pixels, memory.pitch);
}

}  // namespace engine

#else

namespace engine {

// Without zlib there is no striped decode: callers decode the file the ordinary way.
std::string encodeStripedPng(const ImageData&, int, int) { return {}; }
std::optional<ImageData> decodeStripedPng(std::string_view, int) { return std::nullopt; }
bool decodeStripedPngInto(std::string_view, int, const PixelMemory&, int, int) { return false; }

}  // namespace engine

#endif
