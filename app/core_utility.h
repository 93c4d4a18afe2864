#pragma once
// The layout flags every screen reads to shift its fixed offsets, set once at start-up from the
// shape of the design resolution as the fitting rule left it.
class CoreUtility {
 public:
  static inline bool isTablet = false;        // height / width <= 1.45
  static inline bool isIphoneXRatio = false;  // height / width >= 2.0

  static void updateScreenSize();
  // Start-up services of the shell; today it sets the layout flags.
  static void initCoreServices();
};
