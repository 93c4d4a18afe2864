// The number fields of the text formats: the browser build's strtof reading takes and refuses
// exactly what the desktop's from_chars reading does.
#include <gtest/gtest.h>

#include "engine/detail/text_fields.h"

namespace {

TEST(TextFields, StrtofReadingMatchesFromChars) {
  const char* cases[] = {
      "0",   "12",   "-3.25",  "+4.5",     " 7 ",  ".5",    "-.5",      "5.",
      "1e3", "1E-2", "2.5e+1", "",         " ",    "-",     "+",        "--1",
      "-+1", "+-1",  "1e",     "1e+",      "e5",   ".",     "0x10",     "0x1p3",
      "inf", "-inf", "nan",    "infinity", "1e99", "-1e99", "1e-99",    "1,5",
      "1 2", "12a",  "a12",    "1.2.3",    "1e5e", "\t9\n", "0.000001", "340282346638528859811704183484516925440",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(std::string("'") + text + "'");
    std::string_view s = engine::parse::trim(text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    const std::optional<float> viaStrtof = s.empty() ? std::nullopt : engine::parse::toFloatWithStrtof(s);
    const std::optional<float> viaFromChars = engine::parse::toFloat(text);
    ASSERT_EQ(viaStrtof.has_value(), viaFromChars.has_value());
    if (viaStrtof) {
      EXPECT_EQ(*viaStrtof, *viaFromChars);
    }
  }
}

}  // namespace
