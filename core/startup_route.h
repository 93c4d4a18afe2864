#pragma once
// Where a run goes after the splash screen: back into an unfinished game, to the main menu, or
// (on the very first run) into the tutorial, decided from the stored flags alone.
namespace core {

// The stored flags the decision reads, each with the value a missing key reads as.
struct StartupFlags {
  bool oldFormatData = true;       // "isOldFormatData": no marker yet, an earlier save is not trusted
  bool canContinue = false;        // "iscontinue": an unfinished game is saved
  bool completedTutorial = false;  // "completedTutorial"
};

// The flags once the splash has been set up: a store that still lacks the format marker
// withdraws the offer to continue, once, and gets the marker.
StartupFlags resolveOldFormat(StartupFlags stored);

enum class StartScreen { SavedGame, Menu, Tutorial };

// The screen to show and the flags to store (as true) before showing it.
struct StartupRoute {
  StartScreen screen = StartScreen::Menu;
  bool markTutorialCompleted = false;   // "completedTutorial"
  bool redirectTutorialToGame = false;  // "redirectToMainGame": the tutorial ends in a new game
};

// A saved game wins over everything and marks the tutorial as no longer needed; a player who
// has had the tutorial sees the menu; anyone else gets the tutorial, which then leads into a
// new game. The format marker was settled at set-up (resolveOldFormat) and is not read here.
StartupRoute routeStartup(const StartupFlags& flags);

}  // namespace core
