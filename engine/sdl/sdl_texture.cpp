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

std::optional<ImageData> decodeImageFile(const std::string& path) {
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
