#pragma once
// The layout flags every screen reads to shift its fixed offsets, set once at start-up from the
// shape of the design resolution as the fitting rule left it. They belong to the game's engine
// context: false in a fresh one until updateScreenSize() runs.
class CoreUtility {
 public:
  static bool isTablet();        // height / width <= 1.45
  static bool isIphoneXRatio();  // height / width >= 2.0

  static void updateScreenSize();
  // Start-up services of the shell; today it sets the layout flags.
  static void initCoreServices();
};
