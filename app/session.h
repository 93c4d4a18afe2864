#pragma once
// The game's own process-wide state: the settings, the score keeper, the layout flags, the deal
// stream, the host's features and app.json, each made on first use and kept until the session
// ends. The engine's context holds engine state only; the game's lives here.
//
// startGame creates the session before the engine's context and ends it after, so that a screen
// may still ask for its colours as the context takes its scenes down. Exactly one session exists
// while a game runs; each test that starts a fresh game creates a fresh one, as it does a context:
// nothing of a game outlives its session. session() asserts that one exists.
#include <memory>
#include <mutex>
#include <optional>
#include <typeindex>
#include <unordered_map>

#include "app/app_config.h"
#include "app/host_features.h"
#include "services/java_side.h"

class Session {
 public:
  explicit Session(HostFeatures features = {});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // What the host can do; the contrast follows the system while the game runs.
  const HostFeatures& features() const { return features_; }
  HostFeatures& features() { return features_; }

  // app.json, read from the engine context's assets root on first use (the defaults without a
  // context then), the same object after. Safe from any thread.
  const AppConfig& config();
  // Where the services call the app's Java side: config()'s package and leaderboard id, and
  // whether this run's scores are submitted. The session names it to the services while it lives.
  const JavaSide& javaSide();

  // The state of one part of the game, one object per type: null until kept, then the same
  // object until the session ends.
  template <class T>
  T* findState() {
    auto it = states_.find(std::type_index(typeid(T)));
    return it == states_.end() ? nullptr : static_cast<T*>(it->second.get());
  }
  template <class T>
  T& keepState(std::unique_ptr<T> state) {
    T& kept = *state;
    states_.insert_or_assign(std::type_index(typeid(T)),
                             StateHolder(state.release(), [](void* p) { delete static_cast<T*>(p); }));
    return kept;
  }
  // The kept T, made by `make` (returning a std::unique_ptr<T>) on first use.
  template <class T, class Make>
  T& state(Make make) {
    if (T* kept = findState<T>()) return *kept;
    return keepState<T>(make());
  }

  static Session* current();

 private:
  HostFeatures features_;
  std::mutex configMutex_;
  std::optional<AppConfig> config_;
  std::optional<JavaSide> javaSide_;
  using StateHolder = std::unique_ptr<void, void (*)(void*)>;
  std::unordered_map<std::type_index, StateHolder> states_;
};

Session& session();
