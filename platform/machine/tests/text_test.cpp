/*
 * Checks the UTF-8/UTF-16 converters and the per-unit case rules: round trips of well-formed text,
 * U+FFFD for each ill-formed input, and case-insensitive name comparison.
 */
#include "platform/machine/text.h"

#include <gtest/gtest.h>

namespace pv::platform {
namespace {

TEST(Text, Utf8AndUtf16RoundTrip) {
  // Each literal is copied into a std::u16string, so the round trip is compared against an owned
  // string.
  for (const std::u16string text : {u"", u"C:\\Program Files", u"Größe ñ 日本語", u"\U0001F600 emoji"}) {
    EXPECT_EQ(ToUtf16(ToUtf8(text)), text);
  }
  // U+00E9 needs two UTF-8 bytes (C3 A9), and U+1F600, held as a surrogate pair, becomes one
  // four-byte sequence.
  EXPECT_EQ(ToUtf8(u"\u00e9\U0001F600"), "\xC3\xA9\xF0\x9F\x98\x80");
}

TEST(Text, IllFormedInputBecomesReplacementCharacters) {
  const struct {
    std::string utf8;
    std::u16string expected;
  } cases[] = {
      {"a\xFF" "b", u"a\uFFFDb"},
      {"\xC0\xAF", u"\uFFFD\uFFFD"},          // overlong '/'
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
      {"\xE2\x82", u"\uFFFD\uFFFD"},          // truncated
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
  };
  for (const auto& test : cases) EXPECT_EQ(ToUtf16(test.utf8), test.expected) << test.utf8;
  // A lone high surrogate becomes EF BF BD, and the unit after it is still converted on its own.
  EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
  EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
}

TEST(Text, NamesCompareIgnoringCaseAsWindowsDoes) {
  EXPECT_TRUE(EqualsIgnoreCase(u"SOFTWARE\\Classes", u"software\\classes"));
  // The two sides are 6 and 5 units long, so the size check already makes this false.
  EXPECT_TRUE(EqualsIgnoreCase(u"GRÖSSE", u"größe") == false);  // per unit: ß has no one-unit capital
  EXPECT_TRUE(EqualsIgnoreCase(u"ÄÖÜ", u"äöü"));
  EXPECT_TRUE(EqualsIgnoreCase(std::string("Settings"), std::string("SETTINGS")));
  EXPECT_FALSE(EqualsIgnoreCase(u"abc", u"abd"));
  EXPECT_FALSE(EqualsIgnoreCase(u"abc", u"abcd"));
  EXPECT_EQ(Upcase(u"ui/main.htm"), u"UI/MAIN.HTM");
}

}  // namespace
}  // namespace pv::platform
