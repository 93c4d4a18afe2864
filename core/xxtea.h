#pragma once
// XXTEA (Corrected Block TEA, Wheeler and Needham 1998) with the framing of the common public
// XXTEA routines: data bytes packed into little-endian 32-bit words (the last zero-padded), one
// extra word holding the byte length, a key zero-padded (or cut) to 16 bytes read as four
// little-endian words, and the result written out little-endian.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace core {

using XxteaKey = std::array<std::uint32_t, 4>;

XxteaKey xxteaKeyFromText(std::string_view key);

// The block cipher on n >= 2 words, in place; a shorter block is left as it is.
void xxteaEncryptWords(std::span<std::uint32_t> words, const XxteaKey& key);
void xxteaDecryptWords(std::span<std::uint32_t> words, const XxteaKey& key);

// 4 * (ceil(len / 4) + 1) bytes.
std::string xxteaEncrypt(std::string_view data, std::string_view key);

// The original bytes, or nullopt when the input is not a whole number of words, is shorter
// than two words, or its length word does not fit the block (wrong key or tampered data).
std::optional<std::string> xxteaDecrypt(std::string_view data, std::string_view key);

}  // namespace core
