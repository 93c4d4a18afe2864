#pragma once
// Today's game: every player's deals are the same on a given day (the UTC date, YYYYMMDD, is the
// seed), and the game is kept apart from the ordinary one, in a folder of its own in the data
// dir with its own settings and saved game (the ordinary ones are never read or written by it).
// Its scores are the day's: a folder left by another day's game starts anew.
#include <ctime>
#include <string>

// The folder in the data dir, and the settings key that names the day its game belongs to.
inline constexpr const char* kDailyFolder = "daily/";
inline constexpr const char* kKeyDailyDay = "ninefold_daily_day";

// The day of `now` in UTC as YYYYMMDD, the day's seed.
unsigned dailySeed(std::time_t now);

// Makes <dataDir>daily/ ready for the game of `day`: created when missing; when it holds another
// day's game, its settings start anew (the player's theme and sound switch taken from the
// ordinary settings, the tutorial counted as seen), so its scores and saved game are the day's
// only. The daily folder, or empty with *why when it cannot be used.
std::string prepareDailyDir(const std::string& dataDir, unsigned day, std::string* why);
