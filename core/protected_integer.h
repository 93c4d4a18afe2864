#pragma once
// The protected text form of a stored score: decimal text, enciphered with XXTEA under the
// cipher key, then Base64. It keeps scores from being edited as plain numbers in the store.
#include <optional>
#include <string>
#include <string_view>

namespace core {

// 12 characters for up to four digits, 24 for nine to twelve characters of text.
std::string protectInteger(int value, std::string_view cipherKey);

// The integer back, or nullopt for empty, undecodable, undecipherable or non-numeric text (or
// a number that does not fit an int). The deciphered text is read from its leading digits after
// an optional sign.
std::optional<int> readProtectedInteger(std::string_view text, std::string_view cipherKey);
// readProtectedInteger's integer, or 0 where it has none.
int unprotectInteger(std::string_view text, std::string_view cipherKey);

// Leading decimal integer of text after an optional '+' or '-'; nullopt when text does not
// start that way or the number does not fit an int.
std::optional<int> parseLeadingInteger(std::string_view text);
// parseLeadingInteger's integer, or 0 where it has none.
int parseLeadingInt(std::string_view text);

}  // namespace core
