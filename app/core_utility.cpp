#include "app/core_utility.h"

#include "app/screen_resolution.h"
#include "engine/context.h"
#include "engine/director.h"

void CoreUtility::updateScreenSize() {
  const engine::Size design = engine::ctx().director().getWinSize();
  if (design.width <= 0) return;
  const float ratio = design.height / design.width;
  isTablet = ratio <= ScreenResolution::kWideLimit;
  isIphoneXRatio = ratio >= ScreenResolution::kTallLimit;
}

void CoreUtility::initCoreServices() { updateScreenSize(); }
