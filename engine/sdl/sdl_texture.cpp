#include "engine/sdl/sdl_texture.h"

#include <SDL_image.h>
#ifdef NINEFOLD_HAVE_LIBPNG
#include <png.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "engine/detail/image_scale.h"
#include "engine/detail/png_stripes.h"
#include "engine/files.h"
#include "engine/log.h"

namespace engine::sdl {

SdlTexture::~SdlTexture() {
  if (owner_->renderer && texture_) SDL_DestroyTexture(texture_);
}

std::optional<ImageData> imageFromSurface(SDL_Surface* surface) {
  if (!surface) return std::nullopt;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  if (!rgba) return std::nullopt;
  ImageData image;
  image.width = rgba->w;
  image.height = rgba->h;
  image.rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
  const size_t row = static_cast<size_t>(rgba->w) * 4;
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(image.rgba.data() + y * row, static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch, row);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return image;
}

namespace {

// SDL keeps an error buffer per thread and frees it only for threads it started itself. A
// decode on the texture cache's worker thread (a std::thread) releases it when that thread
// ends, or a handled decode failure would leak it.
struct ThreadStateRelease {
  ~ThreadStateRelease() { SDL_TLSCleanup(); }
};

void releaseSdlStateAtThreadEnd() {
  static thread_local ThreadStateRelease release;
  (void)release;
}

// An SDL stream that appends whatever is written to a string.
Sint64 sizeOfString(SDL_RWops* rw) {
  return static_cast<Sint64>(static_cast<std::string*>(rw->hidden.unknown.data1)->size());
}
Sint64 seekInString(SDL_RWops* rw, Sint64 /*offset*/, int /*whence*/) { return sizeOfString(rw); }
size_t readNothing(SDL_RWops* /*rw*/, void* /*ptr*/, size_t /*size*/, size_t /*count*/) { return 0; }
size_t appendToString(SDL_RWops* rw, const void* data, size_t size, size_t count) {
  static_cast<std::string*>(rw->hidden.unknown.data1)->append(static_cast<const char*>(data), size * count);
  return count;
}
int closeStringStream(SDL_RWops* rw) {
  SDL_FreeRW(rw);
  return 0;
}

}  // namespace

std::optional<std::string> encodePng(SDL_Surface* surface) {
  std::string bytes;
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return std::nullopt;
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->size = sizeOfString;
  rw->seek = seekInString;
  rw->read = readNothing;
  rw->write = appendToString;
  rw->close = closeStringStream;
  rw->hidden.unknown.data1 = &bytes;
  if (IMG_SavePNG_RW(surface, rw, /*freedst=*/1) != 0 || bytes.empty()) return std::nullopt;
  return bytes;
}

#ifdef NINEFOLD_HAVE_LIBPNG
namespace {
// Larger images are a broken file, not artwork.
constexpr png_uint_32 kMaxImageSide = 16384;
// Far above any image the game ships; a longer file is not read.
constexpr std::size_t kMaxPngFileBytes = 64u << 20;
// A striped PNG's stripes are shared by at most this many threads (the caller among them).
constexpr unsigned kMaxStripeThreads = 4;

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

// A PNG file read through the engine's reading rules (a regular file, no blocking, capped). A
// whole-size decode of a striped PNG shares its stripes between threads; anything else, or a
// striped file that does not hold together, is decoded by libpng.
std::optional<ImageData> decodePng(const std::string& path, float scale = 1) {
  FileRead file = readFile(path, kMaxPngFileBytes);
  if (!file.ok()) return std::nullopt;
  if (scale >= 1) {
    const int threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, kMaxStripeThreads));
    if (std::optional<ImageData> striped = decodeStripedPng(file.bytes, threads)) return striped;
  }
  return decodePngWithLibpng(file.bytes, scale);
}
}  // namespace

// Decoded straight into the image's own pixels, row by row: one copy of the picture, where a
// decode through an SDL surface and its conversion makes three.
std::optional<ImageData> decodePngWithLibpng(std::string_view bytes, float scale) {
  if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0)
    return std::nullopt;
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
  if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide) png_error(png, "image size");
  // Whatever the file holds, 8-bit RGBA comes out.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) png_error(png, "row size");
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
#else
std::optional<ImageData> decodePngWithLibpng(std::string_view /*bytes*/, float /*scale*/) { return std::nullopt; }
#endif

std::optional<ImageData> decodeImageFileAtScale(const std::string& path, float scale) {
#ifdef NINEFOLD_HAVE_LIBPNG
  if (std::optional<ImageData> png = decodePng(path, scale)) return png;
#endif
  std::optional<ImageData> image = decodeImageFile(path);
  if (image && scale < 1)
    return shrinkImage(*image, static_cast<int>(std::ceil(image->width * scale)),
                       static_cast<int>(std::ceil(image->height * scale)));
  return image;
}

std::optional<ImageData> decodeImageFile(const std::string& path) {
#ifdef NINEFOLD_HAVE_LIBPNG
  if (std::optional<ImageData> png = decodePng(path)) return png;
#endif
  releaseSdlStateAtThreadEnd();
  SDL_Surface* surface = IMG_Load(path.c_str());
  if (!surface) return std::nullopt;
  std::optional<ImageData> image = imageFromSurface(surface);
  SDL_FreeSurface(surface);
  return image;
}

namespace {
// Rows zeroed by one update of a blank texture.
constexpr int kBlankBandRows = 64;

// A static RGBA texture with alpha blending and the renderer's filtering; null (logged) when
// the renderer refuses it. Its pixels are not set.
SDL_Texture* newTexture(const RendererHandle& owner, int width, int height) {
  SDL_Texture* texture =
      SDL_CreateTexture(owner.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
  if (!texture) {
    logf("sdl", "cannot create a %dx%d texture: %s", width, height, SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  if (owner.linearFiltering) SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  return texture;
}
}  // namespace

std::shared_ptr<Texture> createTexture(const std::shared_ptr<RendererHandle>& owner, const ImageData& image) {
  if (!owner->renderer || image.width <= 0 || image.height <= 0 ||
      image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4)
    return nullptr;
  SDL_Texture* texture = newTexture(*owner, image.width, image.height);
  if (!texture) return nullptr;
  if (SDL_UpdateTexture(texture, nullptr, image.rgba.data(), image.width * 4) != 0) {
    logf("sdl", "cannot fill a %dx%d texture: %s", image.width, image.height, SDL_GetError());
    SDL_DestroyTexture(texture);
    return nullptr;
  }
  return std::make_shared<SdlTexture>(owner, texture, image.width, image.height);
}

std::shared_ptr<Texture> createBlankTexture(const std::shared_ptr<RendererHandle>& owner, int width, int height) {
  if (!owner->renderer || width <= 0 || height <= 0) return nullptr;
  SDL_Texture* texture = newTexture(*owner, width, height);
  if (!texture) return nullptr;
  if (owner->newTexturesAreClear) return std::make_shared<SdlTexture>(owner, texture, width, height);
  // Elsewhere a new texture's pixels are undefined: they are cleared here.
  const std::vector<uint8_t> zeros(static_cast<size_t>(width) * 4 * std::min(height, kBlankBandRows), 0);
  for (int y = 0; y < height; y += kBlankBandRows) {
    const SDL_Rect band{0, y, width, std::min(kBlankBandRows, height - y)};
    if (SDL_UpdateTexture(texture, &band, zeros.data(), width * 4) != 0) {
      logf("sdl", "cannot clear a %dx%d texture: %s", width, height, SDL_GetError());
      SDL_DestroyTexture(texture);
      return nullptr;
    }
  }
  return std::make_shared<SdlTexture>(owner, texture, width, height);
}

}  // namespace engine::sdl
