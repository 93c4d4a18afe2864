/*
 * Keeps one deal stream in the session's state, with a note of whether the host chose its seed.
 * seedDeals() sets both, so setClockSeed() has to come before it and resumeDealPosition() after
 * it. Storing and resuming act on that note: just a host-seeded stream has its seed and draw count
 * saved and later restored.
 */
#include "app/deal.h"
#include "app/settings_keys.h"

#include <charconv>
#include <ctime>
#include <memory>
#include <string>

#include "app/game_application.h"
#include "app/session.h"
#include "engine/context.h"
#include "engine/log.h"
#include "engine/store.h"

namespace {

// The stream's seed and the numbers drawn from it, as decimal text (a seed may pass the
// largest stored integer).
constexpr const char* kKeyDealSeed = settings_keys::kDealSeed.name;
constexpr const char* kKeyDealDrawn = settings_keys::kDealDrawn.name;

struct DealState {
  core::DealStream stream;
  bool seededByHost = false;
  std::optional<unsigned> clock;
};

DealState& state() {
  return session().state<DealState>([] { return std::make_unique<DealState>(); });
}

// Accepts a number only when it fills the whole text: "12x" stops at the x and fails, as do empty
// text and a value too large for T.
template <class T>
bool parseDecimal(const std::string& text, T& out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

}  // namespace

core::DealStream& dealStream() { return state().stream; }

void seedDeals(std::optional<unsigned> hostSeed) {
  DealState& s = state();
  s.seededByHost = hostSeed.has_value();
  // The optional is tested, not its value, so a host seed of 0 still counts as given.
  s.stream.seed(hostSeed ? *hostSeed : s.clock ? *s.clock : static_cast<unsigned>(std::time(nullptr)));
}

void startNewGameDeals() {
  // Seeding the stream with its own seed takes it back to the first draw.
  if (session().features().dailyGame) state().stream.seed(state().stream.seedValue());
}

void setClockSeed(std::optional<unsigned> value) { state().clock = value; }

void storeDealPosition(engine::Store& store) {
  const DealState& s = state();
  if (s.seededByHost) {
    store.setStringForKey(kKeyDealSeed, std::to_string(s.stream.seedValue()));
    store.setStringForKey(kKeyDealDrawn, std::to_string(s.stream.drawn()));
  } else if (!settings_keys::read(store, settings_keys::kDealSeed).empty()) {
    // An earlier seeded run's position no longer describes the saved game.
    store.setStringForKey(kKeyDealSeed, "");
    store.setStringForKey(kKeyDealDrawn, "");
  }
}

void resumeDealPosition(const engine::Store& store) {
  DealState& s = state();
  if (!s.seededByHost) return;
  std::uint32_t seed = 0;
  std::uint64_t drawn = 0;
  // Another seed's position is passed over without a log line, since it says nothing about this
  // stream.
  if (!parseDecimal(settings_keys::read(store, settings_keys::kDealSeed), seed) || seed != s.stream.seedValue()) return;
  if (!parseDecimal(settings_keys::read(store, settings_keys::kDealDrawn), drawn) || drawn > core::kMaxReplayedDraws) {
    engine::log("game", "the stored position of the deals is unusable; they start again from the seed");
    return;
  }
  // Seeding again first makes skip() count from the start, not on top of draws already made: with
  // 12 stored, the next draw is the thirteenth.
  s.stream.seed(seed);
  s.stream.skip(drawn);
}
