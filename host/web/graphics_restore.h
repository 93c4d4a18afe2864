#pragma once
// A lost WebGL context, brought back. The page cancels the loss (graphics_restore.js), which
// lets the browser give the context back; meanwhile the game plays on and no frame is drawn.
// When the context is back, the backend makes its renderer and every texture again, and the
// next frame's GraphicsReset fills them and draws. When it is not back within kGiveUpMs, the
// page says so and the game takes the background path (saved, as when the page is hidden); a
// context that comes back later still brings the game back.
#include <functional>

namespace engine {
class SdlBackend;
}

class GraphicsRestore {
 public:
  static constexpr double kGiveUpMs = 3000;

  struct Hooks {
    std::function<void()> leave;     // to the background: the game is saved
    std::function<void()> resume;    // back from it, when the page is shown
    std::function<void()> restored;  // the renderer and textures are back: draw again
  };

  // Watches the page's canvas from now on; one at a time.
  GraphicsRestore(engine::SdlBackend& backend, Hooks hooks);
  ~GraphicsRestore();
  GraphicsRestore(const GraphicsRestore&) = delete;
  GraphicsRestore& operator=(const GraphicsRestore&) = delete;

  // No frame can be drawn.
  bool lost() const { return lost_; }
  // Given up on: the game stays in the background until the context comes back.
  bool gaveUp() const { return gaveUp_; }

  // The canvas's events (the page calls them through ninefold_graphics_lost/_restored).
  void contextLost();
  void contextRestored();

 private:
  static void giveUpTimer(void* self);
  void giveUp();
  void stopTimer();

  engine::SdlBackend& backend_;
  Hooks hooks_;
  bool lost_ = false;
  bool gaveUp_ = false;
  long timer_ = 0;  // the give-up timeout while one runs
};
