/*
 * Encrypts and decrypts byte strings by packing them into 32-bit words, running the block cipher
 * over the whole array in place and writing the words out again. The string functions add and
 * check the length word, which is enciphered along with the data; the word functions treat it like
 * any other. Decryption relies on sharing mix and the round formula with encryption and on taking
 * words and sums in the opposite order.
 */
#include "core/xxtea.h"

#include <algorithm>
#include <vector>

namespace core {

namespace {

constexpr std::uint32_t kDelta = 0x9E3779B9u;
constexpr std::size_t kKeyBytes = 16;
constexpr std::size_t kWordBytes = 4;
constexpr std::size_t kMinBlockWords = 2;
constexpr std::uint32_t kBaseRounds = 6;
constexpr std::uint32_t kRoundsNumerator = 52;

// Both p & 3 and e lie in 0..3, so their XOR does too and the key index stays inside the four
// words.
std::uint32_t mix(std::uint32_t y, std::uint32_t z, std::uint32_t sum, std::size_t p, std::uint32_t e,
                  const XxteaKey& key) {
  return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
}

// Bytes past the end count as zero, so "ab" loads as 0x00006261. The cast to unsigned char keeps
// bytes of 0x80 and above from sign-extending over the higher ones.
std::uint32_t loadWord(std::string_view bytes, std::size_t offset) {
  std::uint32_t w = 0;
  for (std::size_t i = 0; i < kWordBytes && offset + i < bytes.size(); ++i) {
    w |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
  }
  return w;
}

void storeWord(std::string& out, std::uint32_t w) {
  for (std::size_t i = 0; i < kWordBytes; ++i) out.push_back(static_cast<char>((w >> (8 * i)) & 0xFFu));
}

}  // namespace

XxteaKey xxteaKeyFromText(std::string_view key) {
  const std::string_view used = key.substr(0, std::min(key.size(), kKeyBytes));
  XxteaKey k{};
  for (std::size_t i = 0; i < k.size(); ++i) k[i] = loadWord(used, i * kWordBytes);
  return k;
}

void xxteaEncryptWords(std::span<std::uint32_t> v, const XxteaKey& key) {
  const std::size_t n = v.size();
  if (n < kMinBlockWords) return;
  // Short blocks get more rounds: 2 words give 6 + 26 = 32, and 53 or more give 6.
  std::uint32_t rounds = kBaseRounds + kRoundsNumerator / static_cast<std::uint32_t>(n);
  std::uint32_t sum = 0;
  std::uint32_t z = v[n - 1];
  while (rounds-- > 0) {
    sum += kDelta;
    const std::uint32_t e = (sum >> 2) & 3;
    std::size_t p = 0;
    for (; p < n - 1; ++p) {
      const std::uint32_t y = v[p + 1];
      // z carries the word just changed into the next step, so the order of the walk is part of
      // the cipher.
      z = v[p] += mix(y, z, sum, p, e, key);
    }
    const std::uint32_t y = v[0];
    z = v[n - 1] += mix(y, z, sum, p, e, key);
  }
}

void xxteaDecryptWords(std::span<std::uint32_t> v, const XxteaKey& key) {
  const std::size_t n = v.size();
  if (n < kMinBlockWords) return;
  std::uint32_t rounds = kBaseRounds + kRoundsNumerator / static_cast<std::uint32_t>(n);
  // This is the sum encryption ended on, wrapped to 32 bits in the same way.
  std::uint32_t sum = rounds * kDelta;
  std::uint32_t y = v[0];
  while (rounds-- > 0) {
    const std::uint32_t e = (sum >> 2) & 3;
    std::size_t p = n - 1;
    for (; p > 0; --p) {
      const std::uint32_t z = v[p - 1];
      y = v[p] -= mix(y, z, sum, p, e, key);
    }
    const std::uint32_t z = v[n - 1];
    y = v[0] -= mix(y, z, sum, p, e, key);
    sum -= kDelta;
  }
}

std::string xxteaEncrypt(std::string_view data, std::string_view key) {
  const std::size_t dataWords = (data.size() + kWordBytes - 1) / kWordBytes;
  std::vector<std::uint32_t> words(dataWords + 1);
  for (std::size_t i = 0; i < dataWords; ++i) words[i] = loadWord(data, i * kWordBytes);
  words[dataWords] = static_cast<std::uint32_t>(data.size());
  xxteaEncryptWords(words, xxteaKeyFromText(key));
  std::string out;
  out.reserve(words.size() * kWordBytes);
  for (std::uint32_t w : words) storeWord(out, w);
  return out;
}

std::optional<std::string> xxteaDecrypt(std::string_view data, std::string_view key) {
  if (data.size() % kWordBytes != 0 || data.size() < kMinBlockWords * kWordBytes) return std::nullopt;
  std::vector<std::uint32_t> words(data.size() / kWordBytes);
  for (std::size_t i = 0; i < words.size(); ++i) words[i] = loadWord(data, i * kWordBytes);
  xxteaDecryptWords(words, xxteaKeyFromText(key));
  // The last word is the byte length, which must end inside the last data word.
  const std::size_t dataBytes = (words.size() - 1) * kWordBytes;
  // Held in 64 bits so that adding 3 to a huge length cannot wrap.
  const std::uint64_t length = words.back();
  // With 8 data bytes, lengths 5 to 8 pass; a smaller one would have needed fewer words.
  if (length + (kWordBytes - 1) < dataBytes || length > dataBytes) return std::nullopt;
  std::string out;
  out.reserve(dataBytes);
  for (std::size_t i = 0; i + 1 < words.size(); ++i) storeWord(out, words[i]);
  out.resize(static_cast<std::size_t>(length));
  return out;
}

}  // namespace core
