#pragma once
// `ninefold --verify CODE`: a shared game checked by the rules alone, with no screen.
#include <cstdio>
#include <string>

// Prints the final score (exit status 0), or the first drop the rules refuse (1), or why the
// text is not a game code (2).
int verifyGameCode(const std::string& code, std::FILE* out, std::FILE* err);
