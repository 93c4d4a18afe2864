#pragma once
// The engine's one UTF-8 decoder, for text layout and for the strings handed to Java. A broken
// sequence becomes one U+FFFD for its longest valid start (a lead byte that cannot start one, or
// a lone continuation byte, is one U+FFFD of its own) and decoding goes on after it, so no text
// can stop a label or a call. Overlong forms, surrogates and values past U+10FFFF are not text.
#include <string_view>
#include <vector>

namespace engine {

std::vector<char32_t> decodeUtf8(std::string_view text);

}  // namespace engine
