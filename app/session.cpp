#include "app/session.h"

#include <cassert>

#include "engine/context.h"
#include "engine/files.h"

namespace {
Session* g_current = nullptr;
}  // namespace

Session::Session(HostFeatures features) : features_(features) {
  assert(g_current == nullptr && "one game session at a time");
  g_current = this;
  setJavaSideSource([this]() -> const JavaSide& { return javaSide(); });
}

Session::~Session() {
  // The kept states go first, while current() still names this session for their destructors.
  states_.clear();
  setJavaSideSource(nullptr);
  g_current = nullptr;
}

const AppConfig& Session::config() {
  std::lock_guard<std::mutex> lock(configMutex_);
  if (!config_) {
    engine::Context* context = engine::Context::current();
    config_ = context ? readAppConfig(context->files()) : AppConfig{};
  }
  return *config_;
}

const JavaSide& Session::javaSide() {
  const AppConfig& read = config();
  std::lock_guard<std::mutex> lock(configMutex_);
  if (!javaSide_) {
    // A replayed game's score is its player's, posted when it was played; today's best counts
    // for its day only, not on the game's leaderboard.
    const bool privateScores = features_.replayGame.has_value() || features_.dailyGame;
    javaSide_ = JavaSide{read.javaPackage, read.leaderboardId, !privateScores};
  }
  return *javaSide_;
}

Session* Session::current() { return g_current; }

Session& session() {
  assert(g_current != nullptr && "no game session");
  return *g_current;
}
