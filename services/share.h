#pragma once
// Sends the player to the game's own page in the platform's app store, through the app's Java
// AppActivity. Does nothing when the Java side cannot be reached.
class Share {
 public:
  static void openAppInStore();
};
