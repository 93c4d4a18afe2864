// The one UTF-8 decoder: what a label lays out and what a Java string is made from.
#include "engine/detail/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Compares the whole code point vector that engine::decodeUtf8 returns for each byte string, so
// the number of U+FFFD replacements is checked along with the values.
TEST(Utf8Test, DecodesTextAndReplacesEachBrokenSequenceOnce) {
  struct Case {
    const char* name;
    std::string utf8;
    std::vector<char32_t> codePoints;
  };
  // A valid start that is cut off is replaced once, so E2 82 gives one U+FFFD; in ED A0 80 no byte
  // continues a valid start, so three come out.
  const Case cases[] = {
      {"ASCII and digits", "Best 120", {'B', 'e', 's', 't', ' ', '1', '2', '0'}},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {0xE9, 0x20AC, 0x1F600}},
      {"lone continuation byte",
       "a\x80"
       "b",
       {'a', 0xFFFD, 'b'}},
      {"truncated at the end: one replacement", "ok\xE2\x82", {'o', 'k', 0xFFFD}},
      {"truncated before ASCII",
       "\xF0\x9F"
       "A",
       {0xFFFD, 'A'}},
      {"overlong NUL", "\xC0\x80", {0xFFFD, 0xFFFD}},
      {"encoded surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
      {"invalid lead bytes", "\xFF\xFE", {0xFFFD, 0xFFFD}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(engine::decodeUtf8(c.utf8), c.codePoints);
  }
}

}  // namespace
