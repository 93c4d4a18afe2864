#pragma once
// Standard Base64 (alphabet A-Z a-z 0-9 + /, '=' padding, no line breaks) over raw bytes.
#include <optional>
#include <string>
#include <string_view>

namespace core {

std::string base64Encode(std::string_view bytes);

// The decoded bytes, or nullopt for text whose length is not a multiple of four, that holds a
// character outside the alphabet, or whose padding is not one or two '=' at the very end.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace core
