#include "engine/sdl/sdl_texture.h"

// The page decodes every image with libpng and writes none: it is built without SDL_image.
#ifdef NINEFOLD_HAVE_SDL_IMAGE
#include <SDL_image.h>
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
#include "engine/sdl/libpng_decode.h"
#include "engine/sdl/libpng_encode.h"
#include "engine/sdl/libpng_steps.h"

namespace engine::sdl {

SdlTexture::SdlTexture(std::shared_ptr<RendererHandle> owner, SDL_Texture* texture, int w, int h)
    : Texture(w, h), owner_(std::move(owner)), texture_(texture) {
  owner_->textures.push_back(this);
}

SdlTexture::~SdlTexture() {
  if (owner_->renderer && texture_) SDL_DestroyTexture(texture_);
  std::vector<SdlTexture*>& live = owner_->textures;
  live.erase(std::find(live.begin(), live.end(), this));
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
  // The frame's own layouts are encoded a row at a time (the frame is not copied whole first,
  // as SDL_image does to bring it to RGBA).
  if (surface && !SDL_MUSTLOCK(surface) &&
      (surface->format->format == SDL_PIXELFORMAT_ARGB8888 || surface->format->format == SDL_PIXELFORMAT_RGBA32)) {
    const bool argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888;
    const auto* pixels = static_cast<const uint8_t*>(surface->pixels);
    const int width = surface->w, pitch = surface->pitch;
    std::optional<std::string> png = encodePngRows(width, surface->h, [&](int y, uint8_t* rgba) {
      const uint8_t* from = pixels + static_cast<size_t>(y) * pitch;
      if (!argb) {
        std::memcpy(rgba, from, static_cast<size_t>(width) * 4);
        return;
      }
      for (int x = 0; x < width; ++x) {
        Uint32 p;
        std::memcpy(&p, from + x * 4, 4);
        rgba[x * 4] = static_cast<uint8_t>(p >> 16);
        rgba[x * 4 + 1] = static_cast<uint8_t>(p >> 8);
        rgba[x * 4 + 2] = static_cast<uint8_t>(p);
        rgba[x * 4 + 3] = static_cast<uint8_t>(p >> 24);
      }
    });
    if (png) return png;
  }
#ifdef NINEFOLD_HAVE_SDL_IMAGE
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
#else
  SDL_SetError("this build writes no PNG");
  return std::nullopt;
#endif
}

#ifdef NINEFOLD_HAVE_LIBPNG
namespace {
// Far above any image the game ships; a longer file is not read.
constexpr std::size_t kMaxPngFileBytes = 64u << 20;

// A PNG file read through the engine's reading rules (a regular file, no blocking, capped). A
// whole-size decode of a striped PNG shares its stripes between threads; anything else, or a
// striped file that does not hold together, is decoded by libpng.
int stripeThreads() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  return 1;  // a page without SharedArrayBuffer has no threads to share them with
#else
  // A striped PNG's stripes are shared by at most this many threads (the caller among them).
  constexpr unsigned kMaxStripeThreads = 4;
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, kMaxStripeThreads));
#endif
}

std::optional<ImageData> decodePng(const std::string& path, float scale = 1) {
  FileRead file = readFile(path, kMaxPngFileBytes);
  if (!file.ok()) return std::nullopt;
  if (scale >= 1) {
    if (std::optional<ImageData> striped = decodeStripedPng(file.bytes, stripeThreads())) return striped;
  }
  return decodePngWithLibpng(file.bytes, scale);
}
}  // namespace
#endif

bool decodeImageFileInto(const std::string& path, const PixelMemory& memory, int width, int height) {
#ifdef NINEFOLD_HAVE_LIBPNG
  FileRead file = readFile(path, kMaxPngFileBytes);
  if (!file.ok()) return false;
  return decodeStripedPngInto(file.bytes, stripeThreads(), memory, width, height) ||
         decodePngWithLibpngInto(file.bytes, memory, width, height);
#else
  (void)path, (void)memory, (void)width, (void)height;
  return false;
#endif
}

std::unique_ptr<ImageDecodeSteps> startImageDecodeInSteps(const std::string& path, float scale, const PixelMemory* into,
                                                          int width, int height) {
#ifdef NINEFOLD_HAVE_LIBPNG
  FileRead file = readFile(path, kMaxPngFileBytes);
  if (!file.ok()) return nullptr;
  return startPngDecodeInSteps(std::move(file.bytes), scale, into, width, height);
#else
  (void)path, (void)scale, (void)into, (void)width, (void)height;
  return nullptr;
#endif
}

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
#ifdef NINEFOLD_HAVE_SDL_IMAGE
  releaseSdlStateAtThreadEnd();
  SDL_Surface* surface = IMG_Load(path.c_str());
  if (!surface) return std::nullopt;
  std::optional<ImageData> image = imageFromSurface(surface);
  SDL_FreeSurface(surface);
  return image;
#else
  return std::nullopt;
#endif
}

namespace {
// Rows zeroed by one update of a blank texture.
constexpr int kBlankBandRows = 64;

// A static RGBA texture with alpha blending and the renderer's filtering; null (logged) when
// the renderer refuses it. Its pixels are not set.
SDL_Texture* newTexture(const RendererHandle& owner, int width, int height,
                        SDL_TextureAccess access = SDL_TEXTUREACCESS_STATIC) {
  SDL_Texture* texture = SDL_CreateTexture(owner.renderer, SDL_PIXELFORMAT_RGBA32, access, width, height);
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

namespace {
// newTexture() with its pixels transparent; streaming where the pixels are in our memory, so
// that a decode can write into them through a lock.
SDL_Texture* newBlankTexture(const RendererHandle& owner, int width, int height) {
  SDL_Texture* texture =
      newTexture(owner, width, height, owner.pixelsInMemory ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC);
  if (!texture || owner.newTexturesAreClear) return texture;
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
  return texture;
}
}  // namespace

std::shared_ptr<Texture> createBlankTexture(const std::shared_ptr<RendererHandle>& owner, int width, int height) {
  if (!owner->renderer || width <= 0 || height <= 0) return nullptr;
  SDL_Texture* texture = newBlankTexture(*owner, width, height);
  if (!texture) return nullptr;
  return std::make_shared<SdlTexture>(owner, texture, width, height);
}

bool remakeTextures(RendererHandle& owner, bool freeOld) {
  bool all = true;
  for (SdlTexture* texture : owner.textures) {
    if (freeOld && owner.renderer && texture->texture_) SDL_DestroyTexture(texture->texture_);
    texture->texture_ = owner.renderer ? newBlankTexture(owner, texture->pixelsWide(), texture->pixelsHigh()) : nullptr;
    all = all && texture->texture_;
  }
  return all;
}

PixelMemory lockPixels(const RendererHandle& owner, SDL_Texture* texture) {
  void* pixels = nullptr;
  int pitch = 0;
  // Only a streaming texture locks, and only the software renderer's lock hands out the
  // texture's own memory (elsewhere it is a buffer copied in at the unlock).
  if (!owner.pixelsInMemory || !texture || SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0 || pitch <= 0)
    return {};
  return {static_cast<uint8_t*>(pixels), static_cast<size_t>(pitch)};
}

void unlockPixels(SDL_Texture* texture) {
  if (texture) SDL_UnlockTexture(texture);
}

}  // namespace engine::sdl
