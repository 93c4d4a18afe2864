/*
 * Checks which screen the game opens on and what goes with that choice. The stored flags first
 * pass through resolveOldFormat, which withdraws a save in the old format, and routeStartup then
 * turns the result into a screen and two follow-up flags. A separate test covers an increment that
 * stops at the largest int.
 */
#include "core/startup_route.h"

#include <gtest/gtest.h>

#include <climits>

#include "core/saturating.h"

namespace {

using core::StartScreen;

const char* nameOf(StartScreen s) {
  switch (s) {
    case StartScreen::SavedGame: return "saved game";
    case StartScreen::Menu: return "menu";
    case StartScreen::Tutorial: return "tutorial";
  }
  return "?";
}

// From the flags as stored at start, through the set-up step, to the route taken later.
TEST(StartupRoute, FromStoredFlagsToTheNextScreen) {
  struct Case {
    const char* name;
    // The braces below give oldFormatData, canContinue and completedTutorial, in that order.
    core::StartupFlags stored;
    StartScreen screen;
    // The tutorial is marked done on every route but the menu; the redirect goes with the tutorial
    // screen alone.
    bool marksTutorial, redirects;
  };
  const Case cases[] = {
      {"empty store: first run", {}, StartScreen::Tutorial, true, true},
      {"a save offered but no format marker: withdrawn", {true, true, false}, StartScreen::Tutorial, true, true},
      {"a save offered but no format marker, tutorial seen: menu", {true, true, true}, StartScreen::Menu, false, false},
      {"a save offered: resumed, tutorial marked done", {false, true, false}, StartScreen::SavedGame, true, false},
      {"a save offered, tutorial seen: resumed", {false, true, true}, StartScreen::SavedGame, true, false},
      {"no save, tutorial seen: menu", {false, false, true}, StartScreen::Menu, false, false},
      {"no save, tutorial never seen: tutorial", {false, false, false}, StartScreen::Tutorial, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The order matters: the flags {true, true, false} lose their save offer in the first step and
    // so end on the tutorial, like a store with no save.
    const core::StartupRoute route = core::routeStartup(core::resolveOldFormat(c.stored));
    EXPECT_STREQ(nameOf(route.screen), nameOf(c.screen));
    EXPECT_EQ(route.markTutorialCompleted, c.marksTutorial);
    EXPECT_EQ(route.redirectTutorialToGame, c.redirects);
  }
}

TEST(StartupRoute, TheFormatMarkerWithdrawsTheOfferOnlyOnce) {
  const core::StartupFlags first = core::resolveOldFormat({true, true, true});
  EXPECT_FALSE(first.oldFormatData);
  EXPECT_FALSE(first.canContinue);
  EXPECT_TRUE(first.completedTutorial);
  // A later start finds the marker, so a save made since is offered again.
  const core::StartupFlags later = core::resolveOldFormat({false, true, false});
  EXPECT_TRUE(later.canContinue);
  EXPECT_FALSE(later.completedTutorial);
}

TEST(SaturatingIncrement, GrowsByOneAndStopsAtTheTop) {
  const struct {
    // INT_MAX must stay put, since adding one to it would be signed overflow, which is undefined.
    int value, next;
  } cases[] = {{0, 1}, {4, 5}, {-1, 0}, {INT_MAX - 1, INT_MAX}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MIN + 1}};
  for (const auto& c : cases) EXPECT_EQ(core::saturatingIncrement(c.value), c.next) << c.value;
}

}  // namespace
