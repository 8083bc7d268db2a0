/*
 * Tests how istream picks a code page from the first bytes, decodes text through get_char, counts
 * lines and treats line ends, stops at a zero character, and takes a charset named by the
 * document. Each test builds a stream over a byte buffer and drains it with read_all.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/view/input/istream.h"

namespace html {
namespace {

std::u16string read_all(istream& s) {
  std::u16string out;
  while (char16_t c = s.get_char()) out += c;
  return out;
}

struct sniff_case {
  const char* name;
  std::string bytes;
  unsigned code_page;
  std::u16string text;
};

TEST(Istream, EncodingFromTheFirstBytes) {
  // The (pointer, length) string forms keep embedded zero bytes that a literal would cut short;
  // the case name is streamed into each failure message so a failing row names itself.
  const sniff_case cases[] = {
    {"utf-8 BOM", "\xEF\xBB\xBF<p>\xC3\xA9", 65001, u"<p>\u00E9"},
    {"utf-16 LE BOM", std::string("\xFF\xFE<\0p\0", 6), 65002, u"<p"},
    {"utf-16 BE BOM", std::string("\xFE\xFF\0<\0p", 6), 1201, u"<p"},
    {"utf-16 LE without BOM", std::string("<\0p\0=\xD8\0\xDE", 8), 65002, u"<p\U0001F600"},
    {"utf-16 BE without BOM", std::string("\0<\0p", 4), 1201, u"<p"},
    {"ANSI (utf-8 here)", "<p>\xE2\x82\xAC", 0, u"<p>\u20AC"},
    {"ANSI with a Latin-1 byte", "caf\xE9!", 0, u"caf\u00E9!"},
    {"one byte", "x", 0, u"x"},
    {"nothing", "", 0, u""},
  };
  for (const auto& c : cases) {
    istream s(tool::chars(c.bytes.data(), c.bytes.size()), "file:///t.htm");
    EXPECT_EQ(s.code_page(), c.code_page) << c.name;
    EXPECT_EQ(read_all(s), c.text) << c.name;
  }
}

TEST(Istream, LineEndsAndLines) {
  std::string bytes = "a\r\nb\rc\n\r\xF0\x9F\x98\x80";
  istream s(tool::chars(bytes.data(), bytes.size()), "");
  EXPECT_EQ(s.line(), 1);
  // "\r\n" reads as one "\n", a lone "\r" and "\n\r" pass through as they are, and the last four
  // bytes yield the single character shown.
  EXPECT_EQ(read_all(s), u"a\nb\rc\n\r\U0001F600");
  EXPECT_EQ(s.line(), 3);
}

TEST(Istream, ZeroCharacterEndsTheStreamForGood) {
  std::string bytes("a\0b", 3);
  istream s(tool::chars(bytes.data(), bytes.size()), "");
  EXPECT_EQ(s.get_char(), u'a');
  EXPECT_EQ(s.get_char(), 0);
  // Once the zero is read the stream keeps answering 0, so 'b' is never returned.
  EXPECT_EQ(s.get_char(), 0);
}

TEST(Istream, CharsetNamedByTheDocument) {
  std::string cyrillic = "\xC0\xC1";
  istream s(tool::chars(cyrillic.data(), cyrillic.size()), "");
  // An unknown name fails; a known one is taken only while the code page is still 0, so after 1251
  // a second name is refused.
  EXPECT_FALSE(s.set_encoding("no-such-charset"));
  EXPECT_TRUE(s.set_encoding("Windows-1251"));
  EXPECT_EQ(s.code_page(), 1251u);
  EXPECT_FALSE(s.set_encoding("utf-8"));  // only while the code page is the ANSI one
  EXPECT_EQ(read_all(s), u"\u0410\u0411");

  std::string sjis = "\x82\xA0\x82\xA2";
  istream j(tool::chars(sjis.data(), sjis.size()), "");
  EXPECT_TRUE(j.set_encoding("shift_jis"));
  EXPECT_EQ(read_all(j), u"\u3042\u3044");

  std::string marked = "\xEF\xBB\xBF\xC3\xA9";
  istream m(tool::chars(marked.data(), marked.size()), "");
  // The BOM has already fixed the encoding, so the named charset is refused and the bytes still
  // decode as the BOM says.
  EXPECT_FALSE(m.set_encoding("windows-1252"));
  EXPECT_EQ(read_all(m), u"\u00E9");
}

}  // namespace
}  // namespace html
