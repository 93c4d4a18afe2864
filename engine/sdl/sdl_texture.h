#pragma once
// Textures of the SDL renderer and the image decoding the texture cache asks for.
#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/texture_cache.h"

namespace engine::sdl {

class SdlTexture;

// The renderer that textures were made with. The backend clears it before destroying the
// renderer (which frees every texture of it), so a texture that outlives the backend does not
// free its SDL texture a second time.
struct RendererHandle {
  SDL_Renderer* renderer = nullptr;
  bool linearFiltering = false;  // smooth scaling where the renderer does it in hardware
  // The software renderer's textures are SDL surfaces, which SDL clears when it makes them.
  bool newTexturesAreClear = false;
  // Every texture made for it that is still alive, so that a new renderer (or a reset device)
  // can make them all again behind the same objects. Main thread only, like the renderer.
  std::vector<SdlTexture*> textures;
  // They are in our memory too: a blank texture is made streaming, so that a decode can write
  // into its pixels through a lock (no picture held twice on its way to the texture).
  bool pixelsInMemory = false;
};

// A texture of the SDL renderer, freed with it unless the renderer went first.
class SdlTexture final : public Texture {
 public:
  SdlTexture(std::shared_ptr<RendererHandle> owner, SDL_Texture* texture, int w, int h);
  ~SdlTexture() override;
  SdlTexture(const SdlTexture&) = delete;
  SdlTexture& operator=(const SdlTexture&) = delete;
  SDL_Texture* get() const { return texture_; }

 private:
  friend bool remakeTextures(RendererHandle& owner, bool freeOld);
  std::shared_ptr<RendererHandle> owner_;
  SDL_Texture* texture_;
};

// Makes the SDL texture of every live texture of `owner` again in its current renderer, at the
// same size and transparent, behind the same SdlTexture objects: after the renderer was made
// anew (the old textures went with the old renderer) or its device was reset (`freeOld`: they
// still belong to it and are freed first). False when one could not be made; it draws nothing.
bool remakeTextures(RendererHandle& owner, bool freeOld);

// Copies a surface of any format into RGBA pixels; nullopt when SDL cannot convert it.
std::optional<ImageData> imageFromSurface(SDL_Surface* surface);
// Decodes an image file (PNG, and on the desktop the other formats of SDL_image); safe on a
// worker thread.
std::optional<ImageData> decodeImageFile(const std::string& path);
// The same shrunk by `scale` (below 1); a PNG is shrunk row by row as it decodes.
std::optional<ImageData> decodeImageFileAtScale(const std::string& path, float scale);
// A PNG file decoded straight into `memory`, which holds width x height pixels; false (the
// memory holding anything) when the file is no PNG of that size or cannot be decoded.
bool decodeImageFileInto(const std::string& path, const PixelMemory& memory, int width, int height);
// The file's decode in slices of rows (a PNG that is not interlaced); null otherwise.
std::unique_ptr<ImageDecodeSteps> startImageDecodeInSteps(const std::string& path, float scale, const PixelMemory* into,
                                                          int width, int height);
// The pixels of a blank texture made where the renderer keeps them in our memory, locked for
// a decode to write; empty where it does not (the decode then goes through a picture).
PixelMemory lockPixels(const RendererHandle& owner, SDL_Texture* texture);
void unlockPixels(SDL_Texture* texture);
// The surface as PNG file bytes; nullopt (SDL_GetError says why) when it cannot be encoded.
std::optional<std::string> encodePng(SDL_Surface* surface);
// A static RGBA texture with alpha blending; null (logged) when the renderer refuses it.
std::shared_ptr<Texture> createTexture(const std::shared_ptr<RendererHandle>& owner, const ImageData& image);
// The same, width x height and transparent, filled a band of rows at a time from one small
// buffer of zeros (no image of the whole size is made for it).
std::shared_ptr<Texture> createBlankTexture(const std::shared_ptr<RendererHandle>& owner, int width, int height);

}  // namespace engine::sdl
