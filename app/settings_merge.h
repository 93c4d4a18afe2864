#pragma once
// The settings file as it is about to replace the stored one, made safe against a writer that
// does not know the stored best score (another tab of the same browser that kept an older copy):
// the stored best never falls.
#include <string>
#include <string_view>

// The bytes to store: `incoming` as it stands, or, when the stored settings hold a greater best
// score (key_score_best_encrypt, read with `cipherKey`), `incoming` with that stored best text in
// place of its own. Settings that cannot be parsed, and a stored best that cannot be read, raise
// nothing: `incoming` then stands as it is.
std::string mergeStoredSettings(std::string_view stored, std::string_view incoming, std::string_view cipherKey);
