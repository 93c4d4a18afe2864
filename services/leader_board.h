#pragma once
// The native side of the game's one leaderboard: sign-in state, sign-in, score submission and the
// leaderboard screen, each one call to the app's Java CoreWrapper. Stateless; failures are silent
// (an unreachable Java side reads as "not signed in" and makes the others do nothing).
class LeaderBoard {
 public:
  static bool isSingedIn();
  static void authenticate();
  static void sendScore(int score);
  static void showLeaderBoard();
};
