// The parts of the Java plumbing that work without a VM: the UTF-8/UTF-16 conversions used for
// every string that crosses to Java, and the launcher's checks before it loads a VM.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/jni_helper.h"
#include "engine/jvm_launcher.h"

namespace {

// Each row pairs UTF-8 bytes with the UTF-16 expected from them. Malformed input is not an error:
// the bad bytes turn into U+FFFD and the text around them survives.
TEST(JniText, Utf8ToUtf16) {
  struct Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
  };
  // A sequence cut short by the end or by a byte that cannot continue it gives one U+FFFD, so E2
  // 82 at the end gives one. E0 80 AF gives three, because E0 needs A0 to BF next; 80 and AF then
  // stand alone and each fails. Strings holding a NUL need an explicit length, and "a\x80" is
  // split from "b" because b would be read as another hex digit.
  const Case cases[] = {
      {"empty", "", u""},
      {"ASCII", "finish_3rd_game", u"finish_3rd_game"},
      {"embedded NUL", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"two and three bytes", "\xC3\xBC\xE2\x82\xAC", u"\u00fc\u20ac"},
      {"four bytes become a surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"lone continuation byte",
       "a\x80"
       "b",
       u"a\uFFFDb"},
      {"overlong NUL", "\xC0\x80", u"\uFFFD\uFFFD"},
      {"overlong three-byte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"truncated at end", "ok\xE2\x82", u"ok\uFFFD"},
      {"truncated before ASCII",
       "\xF0\x9F"
       "A",
       u"\uFFFDA"},
      {"invalid lead bytes", "\xFF\xFE", u"\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(engine::utf8ToUtf16(c.utf8), c.utf16);
  }
}

TEST(JniText, Utf16ToUtf8) {
  struct Case {
    const char* name;
    std::u16string utf16;
    std::string utf8;
  };
  // U+1F600 is the pair D83D DE00 in UTF-16 and must join into one four-byte sequence. A surrogate
  // without its partner becomes EF BF BD, which is U+FFFD, and the x after a lone high surrogate
  // is kept.
  const Case cases[] = {
      {"empty", u"", ""},
      {"mixed", u"Gr\u00fc\u00dfe \u20ac \U0001F600",
       "Gr\xC3\xBC\xC3\x9F"
       "e \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"NUL stays a NUL byte", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
      {"lone high surrogate", std::u16string{0xD83D, u'x'}, "\xEF\xBF\xBDx"},
      {"lone low surrogate", std::u16string{0xDE00}, "\xEF\xBF\xBD"},
      {"high surrogate at end", std::u16string{u'a', 0xD83D}, "a\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(engine::utf16ToUtf8(c.utf16), c.utf8);
  }
}

TEST(JvmLauncher, LibraryCandidatesInOrder) {
  const std::vector<std::string> defaults = {"/usr/lib/jvm/default-java/lib/server/libjvm.so",
                                             "/usr/lib/jvm/java-17-openjdk-amd64/lib/server/libjvm.so"};
  // A null home and an empty one both mean that no home is set, so the defaults stand alone.
  EXPECT_EQ(engine::jvmLibraryCandidates(nullptr), defaults);
  EXPECT_EQ(engine::jvmLibraryCandidates(""), defaults);
  std::vector<std::string> withHome = defaults;
  // A given home is tried first and the defaults stay behind it as fallbacks.
  withHome.insert(withHome.begin(), "/opt/jdk/lib/server/libjvm.so");
  EXPECT_EQ(engine::jvmLibraryCandidates("/opt/jdk"), withHome);
}

// These are refused before any VM is loaded, so this binary stays VM-free.
TEST(JvmLauncher, BadClassPathsAreRefusedWithAReason) {
  struct Case {
    const char* classPath;
    const char* reasonPart;
  };
  // An entry that exists does not excuse a later one: /tmp passes and the message names x.jar. A
  // trailing colon counts as an empty entry, just like a double one.
  const Case cases[] = {
      {"", "class path is empty"},
      {"/nonexistent/ninefold/classes", "not found: /nonexistent/ninefold/classes"},
      {"/tmp:/nonexistent/x.jar", "not found: /nonexistent/x.jar"},
      {"/tmp::/tmp", "empty entry"},
      {"/tmp:", "empty entry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.classPath);
    std::string error;
    EXPECT_FALSE(engine::startEmbeddedJvm(c.classPath, &error));
    EXPECT_NE(error.find(c.reasonPart), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    // Still no VM after the refusal, so the checks ran before anything was created.
    EXPECT_EQ(engine::JniHelper::getJavaVM(), nullptr);
  }
  EXPECT_FALSE(engine::startEmbeddedJvm("", nullptr));  // no error slot: still just false
}

}  // namespace
