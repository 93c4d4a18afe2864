/*
 * Runs one game without a window and steps it by hand, so a caller decides when time passes.
 * Creation empties the data directory, writes settings, then builds backend, game and frame loop
 * in that order, each needing the one before. Touches and the back key are queued on the director
 * and followed by one frame, while background and foreground call the application directly and run
 * none.
 */
#include "tools/soak/soak_world.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/frame_loop.h"
#include "app/game_application.h"
#include "app/game_start.h"
#include "core/saved_game.h"
#include "engine/context.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/sdl/sdl_backend.h"
#include "engine/store.h"
#include "host/headless_game.h"
#include "host/state_dump.h"

namespace fs = std::filesystem;

namespace {
constexpr int kFingerId = 0;
}  // namespace

SoakWorld::SoakWorld(const std::string& dataDir) : dataDir_(dataDir) {}

std::unique_ptr<SoakWorld> SoakWorld::create(const std::string& dataDir, const std::string& assetsDir, unsigned seed,
                                             engine::Size frame, std::string* error) {
  std::unique_ptr<SoakWorld> world(new SoakWorld(dataDir));
  std::error_code ec;
  fs::remove_all(dataDir, ec);
  fs::create_directories(dataDir, ec);
  if (ec) {
    *error = "cannot make " + dataDir + ": " + ec.message();
    return nullptr;
  }
  // Straight to the menu: the tutorial has been seen and no old save is pending.
  std::ofstream(dataDir + "settings.json") << R"({"completedTutorial": true, "isOldFormatData": false})";
  engine::setLogEnabled(false);
  GameDef def = host::headlessGameDef(assetsDir, dataDir, seed, frame);
  def.title = "soak";
  world->backend_ = host::headlessBackend(def.frameSize, error);
  if (!world->backend_) return nullptr;
  world->game_ = startGame(*world->backend_, def);
  world->loop_ = std::make_unique<FrameLoop>(*world->game_, host::headlessLoopOptions());
  return world;
}

// The loop was built on the game and the game on the backend, so they go in reverse; backend_ is
// destroyed after this body. The directory is removed once the game is gone.
SoakWorld::~SoakWorld() {
  loop_.reset();
  game_.reset();
  fs::remove_all(dataDir_);
}

void SoakWorld::frames(int count) { loop_->steps(count); }

void SoakWorld::seconds(double time) {
  // Rounds up to whole frames: at an interval of 1/60, 0.11 s is 6.6 frames and runs 7. Adding
  // 0.999 rather than 1 keeps an exact 60 at 60.
  frames(static_cast<int>(time / game_->context().director().getAnimationInterval() + 0.999));
}

void SoakWorld::touch(int phase, core::Point at) {
  game_->context().director().queueTouch(static_cast<engine::Director::TouchPhase>(phase), kFingerId, {at.x, at.y});
  frames(1);
}

void SoakWorld::down(core::Point at) { touch(static_cast<int>(engine::Director::TouchPhase::Began), at); }
void SoakWorld::move(core::Point at) { touch(static_cast<int>(engine::Director::TouchPhase::Moved), at); }
void SoakWorld::up(core::Point at) { touch(static_cast<int>(engine::Director::TouchPhase::Ended), at); }
void SoakWorld::tap(core::Point at) {
  down(at);
  up(at);
}

void SoakWorld::keyBack() {
  game_->context().director().queueKeyPressed(engine::KeyCode::KEY_BACK);
  game_->context().director().queueKeyReleased(engine::KeyCode::KEY_BACK);
  frames(1);
}

void SoakWorld::background() {
  game_->app().applicationDidEnterBackground();
  game_->context().director().applyPendingChanges();
}

void SoakWorld::foreground() {
  game_->app().applicationWillEnterForeground();
  game_->context().director().applyPendingChanges();
}

nlohmann::json SoakWorld::dump() {
  nlohmann::json state = buildStateDump(engine::RenderStats{});
  // Cleared only after the dump is built, so a second call does not repeat these requests.
  game_->context().requests().clear();
  return state;
}

std::string SoakWorld::savedGameBytes() const {
  // With no file the stream fails to open and the iterators yield an empty string.
  std::ifstream in(dataDir_ + core::kSavedGameFileName, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
