#pragma once
// The SDL side of the engine: the window or the headless software surface, the renderer that
// draws a frame's batches, image decoding for the texture cache, fonts and the audio device.
// This header includes no SDL header, so the host can use it.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/math.h"
#include "engine/render_queue.h"
#include "engine/texture_cache.h"

namespace engine {

struct BackendOptions {
  bool headless = true;
  Size frameSize{540, 960};  // pixels
  std::string title = "Ninefold";
};

// What the window reports, in frame pixels (y down).
struct WindowEvent {
  enum class Kind { TouchDown, TouchMove, TouchUp, Back, Minimized, Restored, Closed } kind;
  Vec2 pixel;
};

struct RenderStats {
  int drawCalls = 0;
  int triangles = 0;
};

class SdlBackend : public TextureBackend {
 public:
  // Null with *error set when SDL or the window cannot be started.
  static std::unique_ptr<SdlBackend> create(const BackendOptions& options, std::string* error);
  ~SdlBackend() override;

  // Draws the queue into the frame (clears it first); the window shows it after present().
  virtual RenderStats renderFrame(const RenderQueue& queue) = 0;
  // The lower bound of a frame's cost, for benchmarks: clears to `clear` and draws the given
  // triangles with one renderer call, as they are (no clamping, rounding or reordering).
  virtual RenderStats renderRaw(Color4B clear, const std::vector<Vertex>& vertices, const std::vector<int>& indices,
                                const Texture* texture) = 0;
  virtual void present() = 0;
  // Writes the last drawn frame as PNG; false when it cannot be written.
  virtual bool saveScreenshot(const std::string& path) = 0;
  // Reads one pixel of the last drawn frame (tests' pixel probes), frame pixels y down.
  virtual Color4B pixelAt(int x, int y) = 0;
  // Window events since the last call (the headless backend has none).
  virtual std::vector<WindowEvent> pollEvents() = 0;
  // An audio device for effects; `mute` opens none but still records what is played.
  virtual std::unique_ptr<Audio> createAudio(bool mute) = 0;
  // The frame's pixel size. It never changes: full screen scales the frame into the screen,
  // and window events are mapped back to frame pixels.
  virtual Size frameSize() const = 0;
};

}  // namespace engine
