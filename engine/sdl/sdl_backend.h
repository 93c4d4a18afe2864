#pragma once
// The SDL implementation of engine::Backend: the window or the headless software surface, the
// renderer that draws a frame's batches with SDL_RenderGeometry, image decoding with SDL_image,
// text with SDL_ttf and the audio device with SDL_mixer.
//   implemented: every function of engine::Backend; headless (software surface, dummy audio)
//                and windowed (default renderer, letterboxed frame, F11 full screen); finger
//                events with their ids where asked for (the browser); a resizable window; the
//                renderer made again, and its textures, after the device was reset or lost;
//                the game's keys and SDL's game controllers (sdl_keys.h), which rumble for haptics
//   missing:     finger events on the desktop (the left mouse button is the one touch there)
// This header includes no SDL header, so the host can use it.
#include <memory>
#include <string>
#include <vector>

#include "engine/backend.h"

namespace engine {

struct BackendOptions {
  bool headless = true;
  Size frameSize{540, 960};  // pixels
  std::string title = "Ninefold";
  // The window takes the size its container gives it (the browser page's canvas, at the
  // screen's pixel density); each change is a Redraw, the frame letterboxed in the new size.
  bool resizable = false;
  // Touches arrive as fingers with their ids, and the mouse SDL makes of the first finger is
  // dropped; otherwise touches reach the game only as that mouse.
  bool fingers = false;
  // A window opens SDL's game controllers, whose buttons arrive as keys (engine/sdl/sdl_keys.h).
  // The browser reads its pads in the page instead.
  bool gamepads = true;
};

// The desktop and browser backend; create() picks the headless surface or a window.
class SdlBackend : public Backend {
 public:
  // Null with *error set when SDL or the window cannot be started.
  static std::unique_ptr<SdlBackend> create(const BackendOptions& options, std::string* error);
  ~SdlBackend() override;

  // The graphics device went away and is back (the browser gave back its WebGL context; the
  // tests use it on the headless surface): the renderer is made again, of the same kind, and
  // every live texture with it (sdl::remakeTextures), so the next poll reports GraphicsReset.
  // False, with *error set, when no renderer could be made: the frames draw nothing then.
  virtual bool recreateRenderer(std::string* error = nullptr) = 0;

  // The lower bound of a frame's cost, for benchmarks: clears to `clear` and draws the given
  // triangles with one renderer call, as they are (no clamping, rounding or reordering).
  virtual RenderStats renderRaw(Color4B clear, const std::vector<Vertex>& vertices, const std::vector<int>& indices,
                                const Texture* texture) = 0;
};

}  // namespace engine
