#pragma once
// What the engine asks of its platform. A port (the SDL backend on the desktop and in the
// browser, later Android) implements this one class; the host creates it, hands it to the
// context's texture cache (which also finds the text rasteriser through it), installs its audio
// device, and then each frame polls its events, renders the director's queue and presents.
//
// A port implements:
//   window    frameSize, pollEvents, waitEvents
//   renderer  renderFrame, present, saveScreenshot, pixelAt, textureChanges
//   images    decodeFile (any thread), createTexture, createBlankTexture, updateTexture (main thread);
//             where textures live in memory of ours, decodeFileInto (any thread), lockPixels, unlockPixels
//   fonts     fontFace, rasterizeGlyph, kerning, lineWidth
//   audio     createAudio (an engine::Audio whose device hooks play the sound)
//   haptics   vibrate (optional)
// Everything is called on the main thread unless its line says otherwise. Creation and its
// options belong to the port (see engine/sdl/sdl_backend.h).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/event_dispatcher.h"
#include "engine/font.h"
#include "engine/math.h"
#include "engine/render_queue.h"
#include "engine/texture_cache.h"

namespace engine {

// What the window reports, in frame pixels (y down). Redraw: the window's content was lost or
// rescaled (exposed, resized, full screen), so the frame must be drawn again. GraphicsReset: the
// graphics device was reset or lost and given back (a desktop GPU reset, a browser's WebGL
// context restored): every texture is still there behind the same Texture object, at its size,
// but transparent, so the host has the engine fill them again (Context::restoreTextures) and
// draws the frame again.
// Key: a key the game plays with was pressed (or a gamepad button that stands for it); the back
// key is Back, as the device's own.
struct WindowEvent {
  static constexpr int kMouse = -1;
  enum class Kind { TouchDown, TouchMove, TouchUp, Back, Key, Minimized, Restored, Closed, Redraw, GraphicsReset } kind;
  Vec2 pixel;
  int finger = kMouse;              // touches: the finger's id, the same from down to up
  KeyCode key = KeyCode::KEY_NONE;  // Key: which
};

// What the renderer did with a frame: one draw call per batch it drew.
struct RenderStats {
  int drawCalls = 0;
  int triangles = 0;
};

// The platform under the engine: window, renderer, image decoding, text and audio.
class Backend : public TextureBackend, public FontRasterizer {
 public:
  ~Backend() override = default;

  // Window
  // The frame's pixel size. It changes only through resizeFrame (full screen scales the frame,
  // events map back).
  virtual Size frameSize() const = 0;
  // Lays the frame out anew at `frame` pixels inside the window (a browser page that was turned
  // or resized); the window's output letterboxes it from then on. False, with the frame as it
  // was, for a bad size or a port that cannot (headless).
  virtual bool resizeFrame(Size frame) = 0;
  // Window events since the last call; a port without a window returns none but GraphicsReset.
  virtual std::vector<WindowEvent> pollEvents() = 0;
  // Sleeps until a window event arrives or timeoutMs pass, then returns like pollEvents(); a
  // port without a window returns none at once.
  virtual std::vector<WindowEvent> waitEvents(int timeoutMs) = 0;

  // Renderer
  // Clears the frame and draws the queue's batches in order; the window shows it after present().
  virtual RenderStats renderFrame(const RenderQueue& queue) = 0;
  // Shows the last drawn frame in the window (nothing without one).
  virtual void present() = 0;
  // Writes the last drawn frame as PNG, whole or not at all (engine::writeOutputFile); false,
  // with *why when given, when it cannot be written. In a window the frame is read from the
  // back buffer, so between renderFrame() and present().
  virtual bool saveScreenshot(const std::string& path, std::string* why = nullptr) = 0;
  // One pixel of the last drawn frame, frame pixels y down; transparent black outside it.
  virtual Color4B pixelAt(int x, int y) = 0;
  // A count that grows whenever a texture of this renderer is made or its pixels change: a
  // frame whose draw list and this count are those of the frame on screen looks the same.
  virtual unsigned long textureChanges() const = 0;

  // Images
  // Decodes an image file to RGBA; nullopt when it cannot. Called on a worker thread, so it
  // must not touch the renderer.
  std::optional<ImageData> decodeFile(const std::string& path) const override = 0;
  // A texture of this renderer holding the image; null when the renderer refuses it.
  std::shared_ptr<Texture> createTexture(const ImageData& image) override = 0;
  // A texture of transparent pixels (see TextureBackend), filled later with updateTexture().
  std::shared_ptr<Texture> createBlankTexture(int width, int height) override = 0;
  // Writes the image into part of a texture of this renderer (the glyph atlas's pages).
  bool updateTexture(Texture& texture, int x, int y, const ImageData& image) override = 0;

  // Fonts (see FontRasterizer): line metrics, one glyph at a time as white pixels with
  // coverage as alpha, kerning and line widths; a font file that cannot be opened gives none.
  std::optional<FontFace> fontFace(const std::string& fontPath, int pixelSize) override = 0;
  std::optional<GlyphImage> rasterizeGlyph(const std::string& fontPath, int pixelSize, char32_t codePoint) override = 0;
  int kerning(const std::string& fontPath, int pixelSize, char32_t left, char32_t right) override = 0;
  int lineWidth(const std::string& fontPath, int pixelSize, const std::string& line) override = 0;

  // Audio
  // The run's audio device, opening at once outside the frames where the port has threads (on
  // the first play or Audio::openDevice() where it has none); with `mute` the silent
  // engine::Audio, which opens nothing. Both record every effect asked for; a device that cannot
  // open plays nothing.
  virtual std::unique_ptr<Audio> createAudio(bool mute) = 0;

  // Haptics
  // Plays a vibration pattern (milliseconds on, off, on, ...) where the device can; nothing
  // where it cannot, which is the default.
  virtual void vibrate(const std::vector<int>& /*patternMs*/) {}
};

}  // namespace engine
