#include "engine/sdl/sdl_backend.h"

#include <SDL.h>
#ifdef NINEFOLD_HAVE_SDL_IMAGE
#include <SDL_image.h>
#endif

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <span>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/sdl/sdl_audio.h"
#include "engine/sdl/sdl_fonts.h"
#include "engine/sdl/sdl_keys.h"
#include "engine/sdl/sdl_texture.h"

namespace engine {

// The queue's vertices are handed to SDL as they are.
static_assert(sizeof(Vertex) == sizeof(SDL_Vertex));
static_assert(offsetof(Vertex, x) == offsetof(SDL_Vertex, position));
static_assert(offsetof(Vertex, color) == offsetof(SDL_Vertex, color));
static_assert(offsetof(Vertex, u) == offsetof(SDL_Vertex, tex_coord));
static_assert(sizeof(Color4B) == sizeof(SDL_Color));

SdlBackend::~SdlBackend() = default;

namespace {

// Larger frames are a mistake on the command line, not a screen.
constexpr int kMaxFrameSide = 16384;

bool hasAcceleratedDriver() {
  for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n; ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && !(info.flags & SDL_RENDERER_SOFTWARE) &&
        std::strcmp(info.name, "software") != 0)
      return true;
  }
  return false;
}

bool isSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return true;
  return (info.flags & SDL_RENDERER_SOFTWARE) || std::strcmp(info.name, "software") == 0;
}

bool hasTexCoordsInRange(const Vertex& v) { return v.u >= 0 && v.u <= 1 && v.v >= 0 && v.v <= 1; }

// SDL refuses a whole call when a texture coordinate leaves [0, 1].
void clampTexCoords(Vertex& v) {
  v.u = std::isnan(v.u) ? 0 : std::clamp(v.u, 0.0f, 1.0f);
  v.v = std::isnan(v.v) ? 0 : std::clamp(v.v, 0.0f, 1.0f);
}

// Readies the queue's quads for SDL's software renderer, which draws an axis-aligned quad of
// one colour as a fast, exact rectangle copy only when the quad's two triangles share the
// diagonal from its top-left to its bottom-right corner on screen; any other quad goes to a
// triangle rasteriser that is several times slower and samples less exactly. That copy cannot
// turn the image by 90°, so a quad whose texture runs across it (a rotated atlas frame) is kept
// off it. Positions are rounded, as the renderer truncates them and would open seams.
void prepareForSoftware(std::vector<Vertex>& vertices) {
  // Every quad is four vertices triangulated as (0, 1, 2) and (0, 2, 3).
  assert(vertices.size() % 4 == 0);
  for (size_t q = 0; q + 4 <= vertices.size(); q += 4) {
    Vertex* v = &vertices[q];
    for (int i = 0; i < 4; ++i) {
      clampTexCoords(v[i]);
      v[i].x = std::floor(v[i].x + 0.5f);
      v[i].y = std::floor(v[i].y + 0.5f);
    }
    bool axisAligned = true;
    for (int i = 0; i < 4; ++i) {
      const Vertex& a = v[i];
      const Vertex& b = v[(i + 1) % 4];
      if (a.x != b.x && a.y != b.y) axisAligned = false;
    }
    if (!axisAligned) continue;
    const Vertex& a = v[0];
    const Vertex& b = v[1];
    const bool transposed = a.y == b.y ? a.u == b.u && a.v != b.v : a.v == b.v && a.u != b.u;
    int topLeft = 0;
    for (int i = 1; i < 4; ++i)
      if (v[i].x + v[i].y < v[topLeft].x + v[topLeft].y) topLeft = i;
    // Starting at a corner next to the top-left one puts the other diagonal in the middle.
    const int first = transposed ? (topLeft + 1) % 4 : topLeft;
    if (first != 0) std::rotate(v, v + first, v + 4);
  }
}

// The SDL backend: a software renderer on a surface (headless) or a window with the default
// renderer drawing into a frame texture; it also decodes images and rasterises text.
class SdlBackendImpl final : public SdlBackend {
 public:
  SdlBackendImpl(bool headless, int w, int h) : headless_(headless), width_(w), height_(h) {}
  ~SdlBackendImpl() override;

  bool start(const BackendOptions& options, std::string* error);

  // Images
  std::optional<ImageData> decodeFile(const std::string& path) const override { return sdl::decodeImageFile(path); }
  std::optional<ImageData> decodeFileAtScale(const std::string& path, float scale) const override {
    return sdl::decodeImageFileAtScale(path, scale);
  }
  std::shared_ptr<Texture> createTexture(const ImageData& image) override;
  std::shared_ptr<Texture> createBlankTexture(int width, int height) override {
    ++textureChanges_;
    return sdl::createBlankTexture(handle_, width, height);
  }
  bool updateTexture(Texture& texture, int x, int y, const ImageData& image) override;
  bool decodesIntoTextures() const override { return handle_->pixelsInMemory; }
  PixelMemory lockPixels(Texture& texture) override { return sdl::lockPixels(*handle_, sdlTexture(&texture)); }
  void unlockPixels(Texture& texture) override {
    ++textureChanges_;
    sdl::unlockPixels(sdlTexture(&texture));
  }
  bool decodeFileInto(const std::string& path, const PixelMemory& memory, int width, int height) const override {
    return sdl::decodeImageFileInto(path, memory, width, height);
  }
  std::unique_ptr<ImageDecodeSteps> startDecodeInSteps(const std::string& path, float scale, const PixelMemory* into,
                                                       int width, int height) const override {
    return sdl::startImageDecodeInSteps(path, scale, into, width, height);
  }

  // Window
  Size frameSize() const override { return {static_cast<float>(width_), static_cast<float>(height_)}; }
  bool resizeFrame(Size frame) override;
  std::vector<WindowEvent> pollEvents() override;
  std::vector<WindowEvent> waitEvents(int timeoutMs) override;

  // Renderer
  RenderStats renderFrame(const RenderQueue& queue) override;
  void present() override;
  bool saveScreenshot(const std::string& path, std::string* why) override;
  Color4B pixelAt(int x, int y) override;
  unsigned long textureChanges() const override { return textureChanges_; }
  RenderStats renderRaw(Color4B clear, const std::vector<Vertex>& vertices, const std::vector<int>& indices,
                        const Texture* texture) override;
  bool recreateRenderer(std::string* error) override;
  Size outputSize() const override;
  std::optional<WindowPlacement> windowPlacement() override;

  // Audio
  std::unique_ptr<Audio> createAudio(bool mute) override;

  // Haptics: the gamepads rumble.
  void vibrate(const std::vector<int>& patternMs) override { gamepads_.rumble(patternMs); }

  // Fonts
  std::optional<FontFace> fontFace(const std::string& fontPath, int pixelSize) override {
    return fonts_.fontFace(fontPath, pixelSize);
  }
  std::optional<GlyphImage> rasterizeGlyph(const std::string& fontPath, int pixelSize, char32_t codePoint) override {
    return fonts_.rasterizeGlyph(fontPath, pixelSize, codePoint);
  }
  int kerning(const std::string& fontPath, int pixelSize, char32_t left, char32_t right) override {
    return fonts_.kerning(fontPath, pixelSize, left, right);
  }
  int lineWidth(const std::string& fontPath, int pixelSize, const std::string& line) override {
    return fonts_.lineWidth(fontPath, pixelSize, line);
  }

 private:
  SDL_Renderer* renderer() const { return handle_->renderer; }
  // The frame's renderer: on the surface headless, else the window's, of the kinds allowed
  // (accelerated first); false, with *error set, when it cannot be made.
  bool createRenderer(bool accelerated, bool software, std::string* error);
  // The old textures are gone or unusable: each is made again, transparent.
  void remakeTextures(bool freeOld);
  static SDL_Texture* sdlTexture(const Texture* texture);
  // An opaque untextured quad over the whole frame at the start of the queue (a screen's
  // background) is the clear colour, which saves filling every pixel twice.
  bool leadingBackground(const RenderQueue& queue, Color4B* colour) const;
  // Where the frame lands in the window's output, letterboxed.
  SDL_Rect presentRect() const;
  Vec2 windowToFrame(int x, int y) const;
  Vec2 outputToFrame(float x, float y) const;
  // Adds the window event `e` stands for, if any, to `out`.
  void translate(const SDL_Event& e, std::vector<WindowEvent>& out);
  // The last frame as an RGBA surface (the caller frees it); null on failure.
  SDL_Surface* readFrame();
  // Opens the desktop window (hidden until it has its size and place).
  bool openDesktopWindow(const BackendOptions& options);
  // Notes the window's size and place while it is in its normal state.
  void noteNormalPlacement();

  const bool headless_;
  int width_, height_;
  bool videoStarted_ = false;
  bool fingers_ = false;
  bool software_ = true;
  bool fullscreen_ = false;
  bool desktopWindow_ = false;
  WindowPlacement normalPlacement_;  // the desktop window's, see windowPlacement()
  bool graphicsReset_ = false;       // GraphicsReset is still to be reported
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // headless: the frame itself
  std::shared_ptr<sdl::RendererHandle> handle_ = std::make_shared<sdl::RendererHandle>();
  std::vector<Vertex> scratch_;
  unsigned long textureChanges_ = 0;
  sdl::SdlFonts fonts_;
  sdl::Gamepads gamepads_;
};

bool SdlBackendImpl::start(const BackendOptions& options, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = what + ": " + SDL_GetError();
    return false;
  };
#ifdef NINEFOLD_HAVE_SDL_IMAGE
  static const bool imageReady = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
  if (!imageReady) log("sdl", std::string("PNG support missing: ") + IMG_GetError());
#endif

  if (headless_) {
    // No video driver: a software renderer drawing straight into a surface. SDL's blitters are
    // fastest into its native ARGB layout (a third faster for tinted, scaled copies than RGBA).
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) return fail("cannot create the frame surface");
    return createRenderer(false, true, error);
  }

  if (options.desktopWindow && !options.appId.empty()) {
    // Read when the video driver starts; a value the player set is kept.
    setenv("SDL_VIDEO_X11_WMCLASS", options.appId.c_str(), 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", options.appId.c_str(), 0);
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("cannot start SDL video");
  videoStarted_ = true;
  fingers_ = options.fingers;
  if (options.gamepads) gamepads_.start();
  if (options.desktopWindow) {
    if (!openDesktopWindow(options)) return fail("cannot open a window");
    return createRenderer(true, true, error);
  }
  Uint32 flags = SDL_WINDOW_SHOWN;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  window_ =
      SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width_, height_, flags);
  if (!window_) return fail("cannot open a window");
  return createRenderer(true, true, error);
}

bool SdlBackendImpl::openDesktopWindow(const BackendOptions& options) {
  desktopWindow_ = true;
  std::vector<ScreenRect> usable;
  for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(i, &r) == 0) usable.push_back({r.x, r.y, r.w, r.h});
  }
  const Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  window_ =
      SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width_, height_, flags);
  if (!window_) return false;
  WindowPlacement placement;
  if (options.placement) {
    placement = *options.placement;
  } else {
    // As many pixels as the frame: smaller in screen coordinates on a high-density screen.
    int ww = width_, wh = height_, pw = width_, ph = height_;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetWindowSizeInPixels(window_, &pw, &ph);
    placement.width = pw > 0 ? static_cast<int>(std::lround(static_cast<double>(width_) * ww / pw)) : width_;
    placement.height = ph > 0 ? static_cast<int>(std::lround(static_cast<double>(height_) * wh / ph)) : height_;
  }
  // A window sized for the frame asked for keeps its size; a remembered one is fitted to the
  // displays there are now.
  if (!options.placement) usable.clear();
  placement = fitToDisplays(placement, usable);
  SDL_SetWindowSize(window_, std::max(placement.width, 1), std::max(placement.height, 1));
  if (placement.centred)
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  else
    SDL_SetWindowPosition(window_, placement.x, placement.y);
  SDL_ShowWindow(window_);
  if (placement.maximized) SDL_MaximizeWindow(window_);
  normalPlacement_ = placement;
  normalPlacement_.maximized = false;
  noteNormalPlacement();
  return true;
}

void SdlBackendImpl::noteNormalPlacement() {
  if (!desktopWindow_ || !window_) return;
  const Uint32 flags = SDL_GetWindowFlags(window_);
  if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))
    return;
  WindowPlacement p;
  SDL_GetWindowPosition(window_, &p.x, &p.y);
  SDL_GetWindowSize(window_, &p.width, &p.height);
  if (p.width < kMinWindowSide || p.height < kMinWindowSide) return;
  p.centred = false;
  normalPlacement_ = p;
}

std::optional<WindowPlacement> SdlBackendImpl::windowPlacement() {
  if (!desktopWindow_ || !window_) return std::nullopt;
  noteNormalPlacement();
  WindowPlacement p = normalPlacement_;
  p.maximized = (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0;
  return p;
}

Size SdlBackendImpl::outputSize() const {
  int ow = width_, oh = height_;
  if (!headless_ && renderer()) SDL_GetRendererOutputSize(renderer(), &ow, &oh);
  return {static_cast<float>(ow), static_cast<float>(oh)};
}

bool SdlBackendImpl::createRenderer(bool accelerated, bool software, std::string* error) {
  if (headless_) {
    handle_->renderer = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer()) {
      if (error) *error = std::string("cannot create the software renderer: ") + SDL_GetError();
      return false;
    }
    software_ = true;
    handle_->newTexturesAreClear = true;
    handle_->pixelsInMemory = true;
    return true;
  }
  // The frame is drawn straight into the window's back buffer; presenting waits for the
  // display's refresh where the renderer can.
  if (accelerated && hasAcceleratedDriver())
    handle_->renderer = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer() && software) {
    // Presenting a software frame through an accelerated framebuffer costs more than it saves.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    handle_->renderer = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer()) {
    if (error) *error = std::string("cannot create a renderer: ") + SDL_GetError();
    return false;
  }
  software_ = isSoftware(renderer());
  handle_->linearFiltering = !software_;
  handle_->newTexturesAreClear = software_;
  handle_->pixelsInMemory = software_;
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer(), &info) == 0)
    logf("sdl", "window renderer: %s%s", info.name, (info.flags & SDL_RENDERER_PRESENTVSYNC) ? ", vsync" : "");
  return true;
}

bool SdlBackendImpl::recreateRenderer(std::string* error) {
  if (SDL_Renderer* old = renderer()) {
    handle_->renderer = nullptr;
    SDL_DestroyRenderer(old);  // frees every SDL texture of it
  }
  // Of the same kind as before: in a browser, a canvas that had WebGL gives no 2D context.
  const bool made = createRenderer(!software_, software_, error);
  if (made) {
    remakeTextures(false);
  } else {
    sdl::remakeTextures(*handle_, false);  // no renderer: the textures forget the freed ones
  }
  graphicsReset_ = made;
  return made;
}

void SdlBackendImpl::remakeTextures(bool freeOld) {
  if (!sdl::remakeTextures(*handle_, freeOld)) log("sdl", "some textures could not be made again");
}

SdlBackendImpl::~SdlBackendImpl() {
  if (SDL_Renderer* r = renderer()) {
    // Destroying the renderer frees its textures; the ones still held elsewhere must not.
    handle_->renderer = nullptr;
    SDL_DestroyRenderer(r);
  }
  if (surface_) SDL_FreeSurface(surface_);
  if (window_) SDL_DestroyWindow(window_);
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::shared_ptr<Texture> SdlBackendImpl::createTexture(const ImageData& image) {
  ++textureChanges_;
  return sdl::createTexture(handle_, image);
}

bool SdlBackendImpl::updateTexture(Texture& texture, int x, int y, const ImageData& image) {
  SDL_Texture* own = sdlTexture(&texture);
  if (!own || x < 0 || y < 0 || image.width <= 0 || image.height <= 0 || x + image.width > texture.pixelsWide() ||
      y + image.height > texture.pixelsHigh() ||
      image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4)
    return false;
  const SDL_Rect rect{x, y, image.width, image.height};
  ++textureChanges_;
  return SDL_UpdateTexture(own, &rect, image.rgba.data(), image.width * 4) == 0;
}

SDL_Texture* SdlBackendImpl::sdlTexture(const Texture* texture) {
  auto* own = dynamic_cast<const sdl::SdlTexture*>(texture);
  return own ? own->get() : nullptr;
}

bool SdlBackendImpl::leadingBackground(const RenderQueue& queue, Color4B* colour) const {
  if (queue.batches().empty() || queue.vertices().size() < 4) return false;
  const RenderBatch& first = queue.batches().front();
  if (first.texture || first.blend != BlendMode::Alpha || first.firstIndex != 0) return false;
  const Vertex* v = queue.vertices().data();
  for (int i = 0; i < 4; ++i) {
    if (!(v[i].color == v[0].color)) return false;
    if (v[i].x != v[0].x && v[i].x != v[2].x) return false;  // not an axis-aligned rectangle
    if (v[i].y != v[0].y && v[i].y != v[2].y) return false;
  }
  const Extent e = extentOf(std::span<const Vertex>(v, 4));
  if (v[0].color.a != 255 || e.min.x > 0 || e.min.y > 0 || e.max.x < width_ || e.max.y < height_) return false;
  *colour = v[0].color;
  return true;
}

RenderStats SdlBackendImpl::renderFrame(const RenderQueue& queue) {
  RenderStats stats;
  SDL_Renderer* r = renderer();
  if (!r) return stats;  // lost, and not made again
  // In a window the frame fills the output unless the window was resized or went full
  // screen; then it is letterboxed, scaled by moving the vertices, on black bars.
  const SDL_Rect dest = headless_ ? SDL_Rect{0, 0, width_, height_} : presentRect();
  const bool letterboxed = dest.x != 0 || dest.y != 0 || dest.w != width_ || dest.h != height_;
  Color4B background{0, 0, 0, 255};
  const bool skipFirstQuad = !letterboxed && leadingBackground(queue, &background);
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r, background.r, background.g, background.b, 255);
  SDL_RenderClear(r);
  if (skipFirstQuad) {
    // It counts as drawn: the figures describe the scene, not this shortcut.
    ++stats.drawCalls;
    stats.triangles += 2;
  }

  const std::vector<Vertex>& source = queue.vertices();
  if (source.empty()) return stats;
  const Vertex* vertices = source.data();
  if (software_ || letterboxed || !std::all_of(source.begin(), source.end(), hasTexCoordsInRange)) {
    scratch_.assign(source.begin(), source.end());
    if (letterboxed) {
      const float sx = static_cast<float>(dest.w) / width_, sy = static_cast<float>(dest.h) / height_;
      for (Vertex& v : scratch_) {
        v.x = dest.x + v.x * sx;
        v.y = dest.y + v.y * sy;
      }
    }
    if (software_) {
      prepareForSoftware(scratch_);
    } else {
      for (Vertex& v : scratch_) clampTexCoords(v);
    }
    vertices = scratch_.data();
  }

  const int vertexCount = static_cast<int>(source.size());
  const int* indices = queue.indices().data();
  for (RenderBatch batch : queue.batches()) {
    bool counted = false;  // the background's batch counts once
    if (skipFirstQuad && batch.firstIndex == 0) {
      batch.firstIndex += 6;
      batch.indexCount -= 6;
      if (batch.indexCount == 0) continue;
      counted = true;
    }
    SDL_Texture* texture = nullptr;
    if (batch.texture) {
      texture = sdlTexture(batch.texture);
      if (!texture) continue;  // not a texture of this renderer
    }
    const SDL_BlendMode mode = batch.blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    if (texture) {
      // The software renderer tints through these and may leave them changed.
      SDL_SetTextureColorMod(texture, 255, 255, 255);
      SDL_SetTextureAlphaMod(texture, 255);
      SDL_SetTextureBlendMode(texture, mode);
    } else {
      SDL_SetRenderDrawBlendMode(r, mode);
    }
    if (SDL_RenderGeometry(r, texture, reinterpret_cast<const SDL_Vertex*>(vertices), vertexCount,
                           indices + batch.firstIndex, static_cast<int>(batch.indexCount)) == 0) {
      if (!counted) ++stats.drawCalls;
      stats.triangles += static_cast<int>(batch.indexCount / 3);
    }
  }
  // Flush queued commands now, so that a read of the frame sees them.
  SDL_RenderFlush(r);
  return stats;
}

RenderStats SdlBackendImpl::renderRaw(Color4B clear, const std::vector<Vertex>& vertices,
                                      const std::vector<int>& indices, const Texture* texture) {
  RenderStats stats;
  SDL_Renderer* r = renderer();
  if (!r) return stats;
  SDL_SetRenderDrawColor(r, clear.r, clear.g, clear.b, clear.a);
  SDL_RenderClear(r);
  if (SDL_RenderGeometry(r, sdlTexture(texture), reinterpret_cast<const SDL_Vertex*>(vertices.data()),
                         static_cast<int>(vertices.size()), indices.data(), static_cast<int>(indices.size())) == 0) {
    stats.drawCalls = 1;
    stats.triangles = static_cast<int>(indices.size() / 3);
  }
  SDL_RenderFlush(r);
  return stats;
}

bool SdlBackendImpl::resizeFrame(Size frame) {
  // Headless, the frame is the surface the software renderer draws into.
  if (headless_ ||
      !(frame.width >= 1 && frame.height >= 1 && frame.width <= kMaxFrameSide && frame.height <= kMaxFrameSide))
    return false;
  width_ = static_cast<int>(std::lround(frame.width));
  height_ = static_cast<int>(std::lround(frame.height));
  return true;
}

SDL_Rect SdlBackendImpl::presentRect() const {
  int ow = width_, oh = height_;
  SDL_GetRendererOutputSize(renderer(), &ow, &oh);
  const double scale = std::min(static_cast<double>(ow) / width_, static_cast<double>(oh) / height_);
  const int w = static_cast<int>(std::lround(width_ * scale)), h = static_cast<int>(std::lround(height_ * scale));
  return {(ow - w) / 2, (oh - h) / 2, w, h};
}

Vec2 SdlBackendImpl::windowToFrame(int x, int y) const {
  int ww = width_, wh = height_, ow = width_, oh = height_;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(renderer(), &ow, &oh);
  // Window coordinates to output pixels (they differ on high-density screens), then undo the
  // letterboxing of present().
  return outputToFrame(ww > 0 ? x * static_cast<float>(ow) / ww : x, wh > 0 ? y * static_cast<float>(oh) / wh : y);
}

Vec2 SdlBackendImpl::outputToFrame(float px, float py) const {
  const SDL_Rect dest = presentRect();
  if (dest.w <= 0 || dest.h <= 0) return {px, py};
  return {(px - dest.x) * width_ / dest.w, (py - dest.y) * height_ / dest.h};
}

void SdlBackendImpl::present() {
  if (headless_ || !renderer()) return;
  SDL_RenderPresent(renderer());
}

SDL_Surface* SdlBackendImpl::readFrame() {
  if (headless_) return nullptr;
  // The back buffer holds the frame until present(); read where it was drawn, at its size.
  const SDL_Rect dest = presentRect();
  if (dest.w <= 0 || dest.h <= 0) return nullptr;
  SDL_Surface* drawn = SDL_CreateRGBSurfaceWithFormat(0, dest.w, dest.h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!drawn) return nullptr;
  if (SDL_RenderReadPixels(renderer(), &dest, SDL_PIXELFORMAT_RGBA32, drawn->pixels, drawn->pitch) != 0) {
    SDL_FreeSurface(drawn);
    return nullptr;
  }
  if (dest.w == width_ && dest.h == height_) return drawn;
  SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
  if (frame) {
    SDL_SetSurfaceBlendMode(drawn, SDL_BLENDMODE_NONE);
    if (SDL_BlitScaled(drawn, nullptr, frame, nullptr) != 0) {
      SDL_FreeSurface(frame);
      frame = nullptr;
    }
  }
  SDL_FreeSurface(drawn);
  return frame;
}

bool SdlBackendImpl::saveScreenshot(const std::string& path, std::string* why) {
  SDL_Surface* frame = headless_ ? surface_ : readFrame();
  if (!frame) {
    if (why) *why = std::string("cannot read the frame: ") + SDL_GetError();
    return false;
  }
  std::optional<std::string> png = sdl::encodePng(frame);
  if (!headless_) SDL_FreeSurface(frame);
  if (!png) {
    if (why) *why = std::string("cannot encode PNG: ") + SDL_GetError();
    return false;
  }
  return writeOutputFile(path, *png, why);
}

Color4B SdlBackendImpl::pixelAt(int x, int y) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  uint8_t p[4] = {0, 0, 0, 0};
  if (headless_) {
    Uint32 pixel;
    std::memcpy(&pixel, static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch + x * 4, 4);
    SDL_GetRGBA(pixel, surface_->format, &p[0], &p[1], &p[2], &p[3]);
  } else if (SDL_Surface* frame = readFrame()) {
    std::memcpy(p, static_cast<const uint8_t*>(frame->pixels) + y * frame->pitch + x * 4, 4);
    SDL_FreeSurface(frame);
  }
  return {p[0], p[1], p[2], p[3]};
}

std::vector<WindowEvent> SdlBackendImpl::pollEvents() {
  std::vector<WindowEvent> out;
  if (graphicsReset_) {
    // First, so that no frame is drawn with the transparent textures.
    out.push_back({WindowEvent::Kind::GraphicsReset, {}});
    graphicsReset_ = false;
  }
  if (headless_) return out;
  SDL_Event e;
  while (SDL_PollEvent(&e)) translate(e, out);
  return out;
}

std::vector<WindowEvent> SdlBackendImpl::waitEvents(int timeoutMs) {
  if (graphicsReset_ || headless_) return pollEvents();
  std::vector<WindowEvent> out;
  SDL_Event e;
  if (SDL_WaitEventTimeout(&e, std::max(timeoutMs, 0)) == 1) {
    translate(e, out);
    while (SDL_PollEvent(&e)) translate(e, out);
  }
  return out;
}

void SdlBackendImpl::translate(const SDL_Event& e, std::vector<WindowEvent>& out) {
  using K = WindowEvent::Kind;
  switch (e.type) {
    case SDL_QUIT: out.push_back({K::Closed, {}}); break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED: out.push_back({K::Minimized, {}}); break;
        case SDL_WINDOWEVENT_RESTORED: out.push_back({K::Restored, {}}); break;
        case SDL_WINDOWEVENT_CLOSE: out.push_back({K::Closed, {}}); break;
        case SDL_WINDOWEVENT_MOVED: noteNormalPlacement(); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          noteNormalPlacement();
          out.push_back({K::Redraw, {}});
          break;
        case SDL_WINDOWEVENT_EXPOSED: out.push_back({K::Redraw, {}}); break;
        default: break;
      }
      break;
    // No texture is a render target (frames go straight into the back buffer), so lost targets
    // cost only a frame drawn again.
    case SDL_RENDER_TARGETS_RESET: out.push_back({K::Redraw, {}}); break;
    case SDL_RENDER_DEVICE_RESET:
      // SDL made the device again; the textures it had are unusable.
      remakeTextures(true);
      out.push_back({K::GraphicsReset, {}});
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (fingers_ && e.button.which == SDL_TOUCH_MOUSEID) break;
      if (e.button.button == SDL_BUTTON_LEFT) out.push_back({K::TouchDown, windowToFrame(e.button.x, e.button.y)});
      break;
    case SDL_MOUSEBUTTONUP:
      if (fingers_ && e.button.which == SDL_TOUCH_MOUSEID) break;
      if (e.button.button == SDL_BUTTON_LEFT) out.push_back({K::TouchUp, windowToFrame(e.button.x, e.button.y)});
      break;
    case SDL_MOUSEMOTION:
      if (fingers_ && e.motion.which == SDL_TOUCH_MOUSEID) break;
      if (e.motion.state & SDL_BUTTON_LMASK) out.push_back({K::TouchMove, windowToFrame(e.motion.x, e.motion.y)});
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (!fingers_) break;
      // Finger positions are fractions of the window.
      int ow = width_, oh = height_;
      SDL_GetRendererOutputSize(renderer(), &ow, &oh);
      const K kind = e.type == SDL_FINGERDOWN ? K::TouchDown : e.type == SDL_FINGERUP ? K::TouchUp : K::TouchMove;
      out.push_back({kind, outputToFrame(e.tfinger.x * ow, e.tfinger.y * oh), static_cast<int>(e.tfinger.fingerId)});
      break;
    }
    case SDL_KEYDOWN:
      if (e.key.keysym.sym == SDLK_F11) {
        if (e.key.repeat) break;
        fullscreen_ = !fullscreen_;
        if (SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
          logf("sdl", "cannot switch full screen: %s", SDL_GetError());
          fullscreen_ = !fullscreen_;
        }
        out.push_back({K::Redraw, {}});
      } else if (std::optional<WindowEvent> key = sdl::keyEvent(e.key)) {
        out.push_back(*key);
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
      if (std::optional<WindowEvent> key =
              sdl::gamepadButtonEvent(static_cast<SDL_GameControllerButton>(e.cbutton.button)))
        out.push_back(*key);
      break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED: gamepads_.handle(e); break;
    default: break;
  }
}

std::unique_ptr<Audio> SdlBackendImpl::createAudio(bool mute) {
  // The silent base class still records every effect asked for.
  if (mute) return std::make_unique<Audio>();
  std::unique_ptr<sdl::SdlAudio> audio = sdl::SdlAudio::create(headless_);
  // The device opens while the game starts, outside any frame (where there are threads).
  audio->openInBackground();
  return audio;
}

}  // namespace

std::unique_ptr<SdlBackend> SdlBackend::create(const BackendOptions& options, std::string* error) {
  const float fw = options.frameSize.width, fh = options.frameSize.height;
  if (!(fw >= 1 && fh >= 1 && fw <= kMaxFrameSide && fh <= kMaxFrameSide)) {
    if (error) *error = "bad frame size " + std::to_string(fw) + "x" + std::to_string(fh);
    return nullptr;
  }
  auto backend = std::make_unique<SdlBackendImpl>(options.headless, static_cast<int>(std::lround(fw)),
                                                  static_cast<int>(std::lround(fh)));
  if (!backend->start(options, error)) return nullptr;
  return backend;
}

}  // namespace engine
