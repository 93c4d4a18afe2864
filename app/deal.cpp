#include "app/deal.h"

#include <memory>

#include "engine/context.h"

core::DealStream& dealStream() {
  return engine::ctx().state<core::DealStream>([] { return std::make_unique<core::DealStream>(); });
}
