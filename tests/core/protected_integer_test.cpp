/*
 * Covers how an integer is stored as scrambled text, from the bottom layer up. The XXTEA tests
 * check the cipher on raw words, then the framing that packs text into little-endian words
 * followed by its byte length, then the key handling and the refusals. The integer tests sit on
 * top: the number's decimal text is encrypted, the result is base64-encoded, and reading reverses
 * those steps. A failure at any tested step of reading gives 0, so a caller cannot tell bad text
 * from a stored zero.
 */
#include "core/protected_integer.h"

#include <climits>
#include <random>

#include <gtest/gtest.h>

#include "core/base64.h"
#include "core/xxtea.h"

namespace {

constexpr const char* kKey = "n9fK";

// A fixed expected result is needed besides the round trips, which would still pass if encryption
// and decryption changed in the same way and could no longer read older data.
TEST(Xxtea, MatchesThePublishedZeroVector) {
  std::uint32_t block[2] = {0, 0};
  core::xxteaEncryptWords(block, core::XxteaKey{0, 0, 0, 0});
  EXPECT_EQ(block[0], 0x053704ABu);
  EXPECT_EQ(block[1], 0x575D8C80u);
  core::xxteaDecryptWords(block, core::XxteaKey{0, 0, 0, 0});
  EXPECT_EQ(block[0], 0u);
  EXPECT_EQ(block[1], 0u);
}

// The fixed seed gives the same key and words on every run. Sizes start at 2 because XXTEA is not
// defined for a single word.
TEST(Xxtea, WordBlocksRoundTripAtEverySize) {
  std::mt19937 random(99);
  core::XxteaKey key{};
  for (auto& k : key) k = static_cast<std::uint32_t>(random());
  for (std::size_t n = 2; n <= 9; ++n) {
    std::vector<std::uint32_t> words(n);
    for (auto& w : words) w = static_cast<std::uint32_t>(random());
    const std::vector<std::uint32_t> original = words;
    core::xxteaEncryptWords(words, key);
    // Without this check, a cipher that did nothing would pass the round trip.
    EXPECT_NE(words, original) << n;
    core::xxteaDecryptWords(words, key);
    EXPECT_EQ(words, original) << n;
  }
}

TEST(Xxtea, FramingPacksLittleEndianAndAppendsTheLength) {
  const std::string cipher = core::xxteaEncrypt("12", kKey);
  ASSERT_EQ(cipher.size(), 8u);
  std::uint32_t words[2];
  for (std::size_t w = 0; w < 2; ++w) {
    // Rebuilds each word from bytes, lowest first, so the result does not depend on the host's
    // byte order. The cast to unsigned char keeps bytes of 0x80 and above from being sign-extended
    // over the rest of the word.
    words[w] = 0;
    for (std::size_t i = 0; i < 4; ++i)
      words[w] |= static_cast<std::uint32_t>(static_cast<unsigned char>(cipher[4 * w + i])) << (8 * i);
  }
  core::xxteaDecryptWords(words, core::xxteaKeyFromText(kKey));
  EXPECT_EQ(words[0], 0x00003231u);  // '1', '2', zero padding
  EXPECT_EQ(words[1], 2u);           // the text's byte length
}

TEST(Xxtea, KeyIsZeroPaddedOrCutToSixteenBytes) {
  EXPECT_EQ(core::xxteaKeyFromText("abcd"), (core::XxteaKey{0x64636261u, 0, 0, 0}));
  // The explicit length 4 keeps the two zero bytes; built from the literal alone, the string would
  // end at the first of them.
  EXPECT_EQ(core::xxteaEncrypt("777", "ab"), core::xxteaEncrypt("777", std::string("ab\0\0", 4)));
  EXPECT_EQ(core::xxteaEncrypt("777", "0123456789abcdefXYZ"), core::xxteaEncrypt("777", "0123456789abcdef"));
  EXPECT_NE(core::xxteaEncrypt("777", "abcd"), core::xxteaEncrypt("777", "abce"));
}

TEST(Xxtea, DecryptRefusesMalformedBlocks) {
  // Six bytes of text fill two words after padding, and the length word makes three, hence 12
  // bytes.
  const std::string good = core::xxteaEncrypt("123456", kKey);
  ASSERT_EQ(good.size(), 12u);
  EXPECT_EQ(core::xxteaDecrypt(good, kKey), std::string("123456"));
  EXPECT_EQ(core::xxteaDecrypt(good.substr(0, 11), kKey), std::nullopt);  // not whole words
  EXPECT_EQ(core::xxteaDecrypt(good.substr(0, 4), kKey), std::nullopt);   // a single word
  EXPECT_EQ(core::xxteaDecrypt("", kKey), std::nullopt);
  EXPECT_EQ(core::xxteaDecrypt(good, "other"), std::nullopt);  // length word garbage
  // A block whose length word claims more bytes than it holds.
  std::vector<std::uint32_t> words = {0x34333231u, 9u};
  // The one data word can hold at most four bytes, so a length of 9 must be refused before it is
  // used to cut the text.
  core::xxteaEncryptWords(words, core::xxteaKeyFromText(kKey));
  std::string lying;
  for (std::uint32_t w : words) {
    for (int i = 0; i < 4; ++i) lying.push_back(static_cast<char>((w >> (8 * i)) & 0xFFu));
  }
  EXPECT_EQ(core::xxteaDecrypt(lying, kKey), std::nullopt);
}

// The size depends on the number of decimal characters, sign included. 12345 has 5, padded to two
// words plus the length word: 12 bytes, or 16 base64 characters. INT_MIN has 11, so three words
// plus one: 16 bytes, or 24 characters.
TEST(ProtectedInteger, LengthOfTheStoredText) {
  struct Case {
    int value;
    std::size_t chars;
  };
  const Case cases[] = {{0, 12}, {1234, 12}, {-123, 12}, {12345, 16}, {123456789, 24}, {INT_MIN, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(core::protectInteger(c.value, kKey).size(), c.chars);
  }
}

TEST(ProtectedInteger, RoundTrips) {
  for (int value : {0, 1, 9, 10, 1234, 99999, 123456789, INT_MAX, -1, -5000, INT_MIN}) {
    SCOPED_TRACE(value);
    const std::string text = core::protectInteger(value, kKey);
    EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    EXPECT_EQ(core::unprotectInteger(text, kKey), value);
  }
  // The stored form is not the plain number.
  EXPECT_NE(core::protectInteger(1234, kKey), core::base64Encode("1234"));
}

// Skips the formatting of an integer, so that texts such as "abc" or "007", which protectInteger
// would not write, can reach the number parser through valid encryption.
std::string protectText(std::string_view text) { return core::base64Encode(core::xxteaEncrypt(text, kKey)); }

TEST(ProtectedInteger, BadTextReadsAsZero) {
  std::string tampered = core::protectInteger(1234, kKey);
  // Swaps in a different character that is still base64, so decoding succeeds and the damage must
  // be noticed after decryption.
  tampered[3] = tampered[3] == 'A' ? 'B' : 'A';
  struct Case {
    const char* name;
    std::string text;
    int expected;
  };
  // The cases fail at successive steps: base64 decoding, block size, decryption, then parsing.
  // "1234" is valid base64 but decodes to three bytes, which is not a whole word. The parser takes
  // a leading number and ignores what follows, yet refuses a leading space, and an overflowing
  // number becomes 0 instead of being clamped.
  const Case cases[] = {
      {"empty", "", 0},
      {"tampered character", tampered, 0},
      {"wrong key", core::protectInteger(1234, "abcd"), 0},
      {"not base64", "!!!!", 0},
      {"bad base64 length", "AAA", 0},
      {"three bytes", "AAAA", 0},
      {"four bytes", "AAAAAA==", 0},
      {"nine bytes", core::base64Encode(std::string(9, 'x')), 0},
      {"plain number", "1234", 0},
      {"not a number", protectText("abc"), 0},
      {"leading space", protectText(" 5"), 0},
      {"sign alone", protectText("-"), 0},
      {"too large", protectText("99999999999"), 0},
      {"plus sign", protectText("+42"), 42},
      {"trailing text", protectText("-7x"), -7},
      {"leading zeros", protectText("007"), 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(core::unprotectInteger(c.text, kKey), c.expected);
  }
}

}  // namespace
