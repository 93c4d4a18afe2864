#include "engine/sdl/sdl_texture.h"

#include <SDL_image.h>

#include <cstring>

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
Sint64 sizeOfString(SDL_RWops* rw) { return static_cast<Sint64>(static_cast<std::string*>(rw->hidden.unknown.data1)->size()); }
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

std::optional<ImageData> decodeImageFile(const std::string& path) {
  releaseSdlStateAtThreadEnd();
  SDL_Surface* surface = IMG_Load(path.c_str());
  if (!surface) return std::nullopt;
  std::optional<ImageData> image = imageFromSurface(surface);
  SDL_FreeSurface(surface);
  return image;
}

std::shared_ptr<Texture> createTexture(const std::shared_ptr<RendererHandle>& owner, const ImageData& image) {
  if (!owner->renderer || image.width <= 0 || image.height <= 0 ||
      image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4)
    return nullptr;
  SDL_Texture* texture = SDL_CreateTexture(owner->renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                           image.width, image.height);
  if (!texture) {
    logf("sdl", "cannot create a %dx%d texture: %s", image.width, image.height, SDL_GetError());
    return nullptr;
  }
  if (SDL_UpdateTexture(texture, nullptr, image.rgba.data(), image.width * 4) != 0) {
    logf("sdl", "cannot fill a %dx%d texture: %s", image.width, image.height, SDL_GetError());
    SDL_DestroyTexture(texture);
    return nullptr;
  }
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  if (owner->linearFiltering) SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  return std::make_shared<SdlTexture>(owner, texture, image.width, image.height);
}

}  // namespace engine::sdl
