/*
 * Writes an integer as decimal text, enciphers it and encodes that as Base64; reading undoes the
 * steps in reverse and gives up at the first that fails. The variants returning a plain int turn a
 * failure into 0, so a caller that must tell it from a stored 0 needs the optional ones.
 */
#include "core/protected_integer.h"

#include <charconv>
#include <limits>

#include "core/base64.h"
#include "core/xxtea.h"

namespace core {

std::string protectInteger(int value, std::string_view cipherKey) {
  return base64Encode(xxteaEncrypt(std::to_string(value), cipherKey));
}

std::optional<int> readProtectedInteger(std::string_view text, std::string_view cipherKey) {
  if (text.empty()) return std::nullopt;
  const auto bytes = base64Decode(text);
  if (!bytes) return std::nullopt;
  const auto plain = xxteaDecrypt(*bytes, cipherKey);
  if (!plain) return std::nullopt;
  return parseLeadingInteger(*plain);
}

int unprotectInteger(std::string_view text, std::string_view cipherKey) {
  return readProtectedInteger(text, cipherKey).value_or(0);
}

int parseLeadingInt(std::string_view text) { return parseLeadingInteger(text).value_or(0); }

std::optional<int> parseLeadingInteger(std::string_view text) {
  std::size_t start = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    start = 1;
  }
  // Parse the magnitude unsigned so that the lowest int, whose magnitude has no positive
  // counterpart, still reads back.
  unsigned long long magnitude = 0;
  const char* first = text.data() + start;
  const char* last = text.data() + text.size();
  // Catches empty text and a lone sign before the first character is read, and refuses a second
  // sign as in "+-5".
  if (first == last || *first < '0' || *first > '9') return std::nullopt;
  // Stops at the first non-digit, so "12ab" reads as 12.
  const auto [end, ec] = std::from_chars(first, last, magnitude);
  (void)end;
  if (ec != std::errc{}) return std::nullopt;
  constexpr auto kMaxPositive = static_cast<unsigned long long>(std::numeric_limits<int>::max());
  if (negative) {
    // The negative side reaches one further: 2147483648 is accepted here but refused without the
    // minus.
    if (magnitude > kMaxPositive + 1) return std::nullopt;
    return static_cast<int>(-static_cast<long long>(magnitude));
  }
  if (magnitude > kMaxPositive) return std::nullopt;
  return static_cast<int>(magnitude);
}

}  // namespace core
