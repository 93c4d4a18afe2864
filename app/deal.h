#pragma once
// The process's deal stream, seeded once at launch with the time or the host's seed; every
// dealt piece draws from it.
#include "core/deal_stream.h"

core::DealStream& dealStream();
