/*
 * Sorts the design resolution into tablet, tall or neither by height over width, and keeps the
 * answer in the session's state for the two getters.
 */
#include "app/core_utility.h"

#include <memory>

#include "app/screen_resolution.h"
#include "app/session.h"
#include "engine/context.h"
#include "engine/director.h"

namespace {

struct LayoutFlags {
  bool tablet = false;
  bool tall = false;
};

LayoutFlags& flags() {
  return session().state<LayoutFlags>([] { return std::make_unique<LayoutFlags>(); });
}

}  // namespace

bool CoreUtility::isTablet() { return flags().tablet; }
bool CoreUtility::isIphoneXRatio() { return flags().tall; }

void CoreUtility::updateScreenSize() {
  const engine::Size design = engine::ctx().director().getWinSize();
  // Avoids dividing by zero; the flags keep their earlier values.
  if (design.width <= 0) return;
  const float ratio = design.height / design.width;
  // A 640 by 1136 design gives 1.775, which sets neither flag.
  flags().tablet = ratio <= ScreenResolution::kWideLimit;
  flags().tall = ratio >= ScreenResolution::kTallLimit;
}

void CoreUtility::initCoreServices() { updateScreenSize(); }
