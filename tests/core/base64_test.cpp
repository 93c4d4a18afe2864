#include "core/base64.h"

#include <gtest/gtest.h>

namespace {

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xFB\xFF", 2), "+/8="},
      {std::string("\x00\x00\x00", 3), "AAAA"},
      {std::string("\xFF\xFF\xFF\xFF", 4), "/////w=="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(core::base64Encode(c.bytes), c.text);
    EXPECT_EQ(core::base64Decode(c.text), c.bytes);
  }
}

TEST(Base64, RoundTripsEveryByteValue) {
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  for (std::size_t len = 0; len <= all.size(); len += 37) {
    EXPECT_EQ(core::base64Decode(core::base64Encode(all.substr(0, len))), all.substr(0, len)) << len;
  }
  EXPECT_EQ(core::base64Encode(all).find_first_of("\r\n"), std::string::npos);
}

TEST(Base64, RejectsMalformedText) {
  const char* bad[] = {
      "Zg",     // not a multiple of four
      "Zg=",    // not a multiple of four
      "Zm9vY",  // not a multiple of four
      "Zm8*",   // character outside the alphabet
      "Zm 9",   // space
      "Zm9v\nZm8=",
      "Zg==Zg==",  // padding before the end
      "=Zg=",      // padding at the start
      "Z===",      // three pad characters
      "====",
      "Zm-_",  // URL-safe alphabet is not accepted
      "Zm\xC3\xA9",
  };
  for (const char* text : bad) {
    EXPECT_EQ(core::base64Decode(text), std::nullopt) << text;
  }
}

}  // namespace
