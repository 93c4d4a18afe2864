/*
 * Decodes in a single forward pass, checking each byte against its allowed range before its bits
 * are added to the code point.
 */
#include "engine/detail/utf8.h"

namespace engine {

std::vector<char32_t> decodeUtf8(std::string_view text) {
  constexpr char32_t kReplacement = 0xFFFD;
  std::vector<char32_t> out;
  // Every code point or replacement uses up at least one byte, so this capacity is enough.
  out.reserve(text.size());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    }
    // Length of the sequence and the allowed range of its second byte; the narrowed ranges
    // exclude overlong forms, UTF-16 surrogates and code points past U+10FFFF.
    size_t length = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    char32_t cp = 0;
    // C0 and C1 are left out because they could only start overlong forms.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      length = 2;
      cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      length = 3;
      cp = b0 & 0x0F;
      if (b0 == 0xE0) lo = 0xA0;
      if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      length = 4;
      cp = b0 & 0x07;
      if (b0 == 0xF0) lo = 0x90;
      if (b0 == 0xF4) hi = 0x8F;
    } else {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    size_t taken = 1;
    bool valid = true;
    for (; taken < length; ++taken) {
      if (i + taken >= n) {
        valid = false;
        break;
      }
      const auto b = static_cast<unsigned char>(text[i + taken]);
      const unsigned char min = taken == 1 ? lo : 0x80;
      const unsigned char max = taken == 1 ? hi : 0xBF;
      if (b < min || b > max) {
        valid = false;
        break;
      }
      cp = (cp << 6) | (b & 0x3F);
    }
    out.push_back(valid ? cp : kReplacement);
    // After a failure only the accepted bytes are skipped, and the offending byte is read again as
    // a possible start: E2 82 41 gives U+FFFD and then 'A'.
    i += taken;
  }
  return out;
}

}  // namespace engine
