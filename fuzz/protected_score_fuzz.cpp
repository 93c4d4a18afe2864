// The stored-score readers on any text and key: Base64, the XXTEA framing and the protected
// integer. Whatever decodes must encode and decode to the same value again, and every integer
// must survive protecting and reading back exactly.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/base64.h"
#include "core/protected_integer.h"
#include "core/xxtea.h"
#include "fuzz/fuzz_check.h"

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
constexpr std::size_t kKeyLength = 4;

void checkBase64(std::string_view text) {
  const std::string encoded = core::base64Encode(text);
  FUZZ_CHECK(encoded.size() == (text.size() + 2) / 3 * 4);
  FUZZ_CHECK(encoded.find_first_not_of(kAlphabet) == std::string::npos);
  FUZZ_CHECK(core::base64Decode(encoded) == std::string(text));

  const auto decoded = core::base64Decode(text);
  if (!decoded) return;
  const std::string again = core::base64Encode(*decoded);
  FUZZ_CHECK(again.size() == text.size());
  FUZZ_CHECK(core::base64Decode(again) == decoded);
}

void checkXxtea(std::string_view data, std::string_view key) {
  const std::string enciphered = core::xxteaEncrypt(data, key);
  FUZZ_CHECK(enciphered.size() == 4 * ((data.size() + 3) / 4 + 1));
  // Empty data makes a one-word block, which the cipher leaves as it is and the reader refuses;
  // stored scores are never empty text.
  if (!data.empty()) FUZZ_CHECK(core::xxteaDecrypt(enciphered, key) == std::string(data));

  const auto plain = core::xxteaDecrypt(data, key);
  if (!plain) return;
  FUZZ_CHECK(data.size() % 4 == 0 && data.size() >= 8);
  const std::string again = core::xxteaEncrypt(*plain, key);
  FUZZ_CHECK(again.size() == data.size());
  FUZZ_CHECK(core::xxteaDecrypt(again, key) == plain);
}

void checkProtectedInteger(std::string_view text, std::string_view key) {
  const int read = core::unprotectInteger(text, key);
  FUZZ_CHECK(core::unprotectInteger(core::protectInteger(read, key), key) == read);

  int value = 0;
  std::memcpy(&value, text.data(), std::min(sizeof value, text.size()));
  const std::string stored = core::protectInteger(value, key);
  const std::size_t digits = std::to_string(value).size();
  FUZZ_CHECK(stored.size() == (4 * ((digits + 3) / 4 + 1) + 2) / 3 * 4);
  FUZZ_CHECK(core::unprotectInteger(stored, key) == value);
}

}  // namespace

// The first four bytes are the cipher key (as app.json would give it), the rest the text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view key = input.substr(0, std::min(kKeyLength, input.size()));
  const std::string_view text = input.substr(key.size());
  checkBase64(text);
  checkXxtea(text, key);
  checkProtectedInteger(text, key);
  return 0;
}
