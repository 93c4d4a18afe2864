/*
 * Records vibration requests, then plays them.
 */
#include "engine/haptics.h"

#include "engine/context.h"

namespace engine {

void Haptics::vibrate(const std::string& name, const std::vector<int>& patternMs) {
  // Without a current context, only the device gets the pattern.
  if (Context* c = Context::current()) c->requests().haptics.push_back({name, patternMs});
  if (device_) device_(patternMs);
}

}  // namespace engine
