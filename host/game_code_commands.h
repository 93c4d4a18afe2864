#pragma once
// The command line's game codes: `ninefold --verify CODE` checks a shared game by the rules
// alone, with no screen; `ninefold --game-code` prints the code of the data dir's game.
#include <cstdio>
#include <string>

// Prints the final score (exit status 0), or the first drop the rules refuse (1), or why the
// text is not a game code (2).
int verifyGameCode(const std::string& code, std::FILE* out, std::FILE* err);

// Prints the code kept with the data dir's saved or last finished game (exit status 0), or says
// there is none (1). Reads settings.json only; nothing is written.
int printGameCode(const std::string& dataDir, std::FILE* out, std::FILE* err);
