#include "tools/assetgen/smaller_pages.h"

#include <png.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <utility>

#include "engine/detail/image_scale.h"
#include "tools/assetgen/png_read.h"

namespace assetgen {

namespace {

// The pages are downloaded (the browser's data pack) and decoded while the game plays: each is
// written with the smaller of two encodings, rows unfiltered or filtered by Sub and Up only
// (whose unfiltering is the cheapest), both at zlib's smallest.
constexpr int kZlibLevel = 9;
constexpr int kRowFilters[] = {PNG_FILTER_NONE, PNG_FILTER_SUB | PNG_FILTER_UP};

engine::ImageData readPng(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) throw std::runtime_error("cannot read " + path);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("cannot read " + path);
  std::optional<engine::ImageData> image = decodePng(bytes);
  if (!image) throw std::runtime_error("cannot decode " + path);
  return std::move(*image);
}

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
void flushNothing(png_structp) {}

// The image as PNG file bytes, its rows filtered by `filters`.
std::string encodePng(const engine::ImageData& image, int filters) {
  std::string bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &bytes, appendBytes, flushNothing);
  png_set_compression_level(png, kZlibLevel);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y)
    png_write_row(png, image.rgba.data() + static_cast<size_t>(y) * image.width * 4);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

void writePng(const engine::ImageData& image, const std::string& path) {
  std::string smallest;
  for (const int filters : kRowFilters) {
    std::string bytes = encodePng(image, filters);
    if (bytes.empty()) throw std::runtime_error("cannot encode " + path);
    if (smallest.empty() || bytes.size() < smallest.size()) smallest = std::move(bytes);
  }
  std::ofstream out(path, std::ios::binary);
  out.write(smallest.data(), static_cast<std::streamsize>(smallest.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

std::vector<SmallerPage> smallerPagesOf(const std::string& pageName, int width, int height,
                                        const std::vector<float>& scales) {
  const std::filesystem::path name(pageName);
  std::vector<SmallerPage> pages;
  for (const float scale : scales) {
    if (!(scale < 1)) continue;
    // As the loader sizes a shrink: the int side times the float scale, rounded up.
    const int w = static_cast<int>(std::ceil(width * scale)), h = static_cast<int>(std::ceil(height * scale));
    bool listed = false;
    for (const SmallerPage& p : pages) listed = listed || (p.width == w && p.height == h);
    if (listed) continue;
    pages.push_back({name.stem().string() + "-" + std::to_string(w) + name.extension().string(), w, h});
  }
  return pages;
}

void writeSmallerPages(const std::string& pagePath, const std::vector<SmallerPage>& pages) {
  const engine::ImageData page = readPng(pagePath);
  // The page itself is written again the same way: the same pixels, a smaller file.
  writePng(page, pagePath);
  const std::filesystem::path folder = std::filesystem::path(pagePath).parent_path();
  for (const SmallerPage& p : pages)
    writePng(engine::shrinkImage(page, p.width, p.height), (folder / p.fileName).string());
}

}  // namespace assetgen
