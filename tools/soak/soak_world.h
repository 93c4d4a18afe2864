#pragma once
// The game as the soak run plays it: one process-wide application on the headless backend, in a
// data directory of its own, driven only through the host's inputs (touches, the back key, going
// to the background) and read only through the state dump.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/point.h"
#include "engine/math.h"

namespace engine {
class SdlBackend;
}  // namespace engine
class FrameLoop;
class Game;

class SoakWorld {
 public:
  // dataDir ends with a separator; it is created and emptied. `seed` is the one seeding of the deal stream.
  // nullptr, with the reason in `error`, when the headless backend cannot start.
  // `frame` is the frame size in pixels, which picks the layout (phone, tall or tablet).
  static std::unique_ptr<SoakWorld> create(const std::string& dataDir, const std::string& assetsDir, unsigned seed,
                                           engine::Size frame, std::string* error);
  ~SoakWorld();
  SoakWorld(const SoakWorld&) = delete;
  SoakWorld& operator=(const SoakWorld&) = delete;

  // Game time, one frame interval per frame.
  void frames(int count);
  void seconds(double time);
  void down(core::Point at);
  void move(core::Point at);
  void up(core::Point at);
  void tap(core::Point at);
  void keyBack();
  void background();
  void foreground();

  // The state dump as the host writes it; the sounds and events played since the last call.
  nlohmann::json dump();
  // The saved-game file's bytes; empty when there is none.
  std::string savedGameBytes() const;
  const std::string& dataDir() const { return dataDir_; }

 private:
  explicit SoakWorld(const std::string& dataDir);
  void touch(int phase, core::Point at);

  std::string dataDir_;
  std::unique_ptr<engine::SdlBackend> backend_;
  std::unique_ptr<Game> game_;
  std::unique_ptr<FrameLoop> loop_;
};
