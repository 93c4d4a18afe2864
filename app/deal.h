#pragma once
// The process's deal stream: seeded once at launch with the host's seed or the time; every
// dealt piece draws from it. A stream the host seeded is stored beside the saved game (its
// seed and how far it was drawn), so that a run with the same seed that continues the game
// deals on as if it had never stopped.
#include <optional>

#include "core/deal_stream.h"

namespace engine {
class Store;
}

core::DealStream& dealStream();

// At launch: the host's seed (--seed, ?seed=), else the time.
void seedDeals(std::optional<unsigned> hostSeed);

// Before launch: the value the time gives seedDeals (a run seeded by the time that is recorded,
// or replayed); the stream still counts as seeded by the time. None: the time itself.
void setClockSeed(std::optional<unsigned> value);

// A new game (not a continued one) is about to deal: today's game deals from the start of the
// day's stream again, so that every attempt gets every player's deals; any other stream goes on.
void startNewGameDeals();

// Into the settings, before they are written with the saved game: where a host-seeded stream
// is; a stream seeded by the time leaves nothing (a later seeded run starts its own stream).
void storeDealPosition(engine::Store& store);

// When a saved game is continued: a stream seeded as the stored one moves on to where the
// stored one was; any other stream stays as it is.
void resumeDealPosition(const engine::Store& store);
