/*
 * Picks the first screen from the stored flags. resolveOldFormat has to run first, because
 * routeStartup follows canContinue even while oldFormatData is still set.
 */
#include "core/startup_route.h"

namespace core {

StartupFlags resolveOldFormat(StartupFlags stored) {
  if (stored.oldFormatData) {
    stored.canContinue = false;
    stored.oldFormatData = false;
  }
  return stored;
}

StartupRoute routeStartup(const StartupFlags& flags) {
  if (flags.canContinue) return {StartScreen::SavedGame, true, false};
  if (flags.completedTutorial) return {StartScreen::Menu, false, false};
  return {StartScreen::Tutorial, true, true};
}

}  // namespace core
