#pragma once
// Where the app's Java side is: the package its classes are in (slash form) and the id of the
// game's leaderboard. The game names them (from its app.json) through a source it sets for the
// run and takes back when it ends; while there is none, a service call reaches nothing and is
// not recorded.
#include <functional>
#include <string>

struct JavaSide {
  std::string javaPackage;
  std::string leaderboardId;
  // False for a run whose scores are no one's to post (a shared game replayed, today's game):
  // the leaderboard is still shown, but no score is submitted to it.
  bool submitsScores = true;
};

// Where the services ask for the Java side, at each call; an empty function for none. What it
// returns must stay valid until the source changes.
using JavaSideSource = std::function<const JavaSide&()>;
void setJavaSideSource(JavaSideSource source);
// The Java side the source names; null when there is no source.
const JavaSide* javaSide();
