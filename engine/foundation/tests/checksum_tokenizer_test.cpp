/*
 * Checks the MD5 and CRC-32 routines against known digests, the radix text writer, and the source
 * tokenizer. hex_of hashes a whole string in one call, and the streaming check must reach the same
 * digest by feeding md5_update seven bytes at a time. tokens drives a source_tokenizer from a
 * lambda that returns each UTF-16 unit and then 0. It collects each token's code and text until
 * next_token returns 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/checksum.h"
#include "engine/foundation/source_tokenizer.h"

namespace tool {
namespace {

std::string hex_of(const std::string& text) {
  uint8_t d[16];
  md5(d, text.data(), text.size());
  // md5_hex returns the engine's string type, which is copied here so gtest can compare it with
  // std::string.
  string h = md5_hex(d);
  return std::string(h.c_str(), h.size());
}

TEST(Checksum, Md5AndCrc) {
  EXPECT_EQ(hex_of("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(hex_of(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(hex_of(std::string(1000, 'a')), "cabe45dcc9ae5b66ba86600cca6b8ba8");
  // Fed in odd pieces, the digest is the same.
  std::string text = "The quick brown fox jumps over the lazy dog, again and again and again.";
  md5_context ctx;
  // The text is 71 characters long, so ten pieces of 7 bytes are followed by one of 1 byte; min
  // keeps that last read inside the text.
  for (size_t i = 0; i < text.size(); i += 7) md5_update(ctx, text.data() + i, std::min<size_t>(7, text.size() - i));
  uint8_t d[16];
  md5_final(ctx, d);
  EXPECT_EQ(std::string(md5_hex(d).c_str()), hex_of(text));
  EXPECT_EQ(crc32("", 0), 0u);
  // 0xCBF43926 is the standard CRC-32 check value for "123456789".
  EXPECT_EQ(crc32("123456789", 9), 0xCBF43926u);
}

TEST(Checksum, RadixText) {
  auto t = [](const ustring& s) { return std::u16string(s.c_str(), s.size()); };
  EXPECT_EQ(t(int_to_wstring_radix(255, 16)), u"ff");
  EXPECT_EQ(t(int_to_wstring_radix(0, 10)), u"0");
  // The width of 5 counts digits only: the fill pads 42 to 00042, and the sign goes in front of
  // the padding.
  EXPECT_EQ(t(int_to_wstring_radix(-42, 10, 5, u'0')), u"-00042");
  // A radix of 1 or 37 gives empty text.
  EXPECT_EQ(t(int_to_wstring_radix(5, 1)), u"");
  EXPECT_EQ(t(int_to_wstring_radix(5, 37)), u"");
  // The most negative values, which cannot be negated within their own type, still print in full.
  EXPECT_EQ(t(int_to_wstring_radix(INT32_MIN, 10)), u"-2147483648");
  EXPECT_EQ(t(int64_to_wstring_radix(INT64_MIN, 16)), u"-8000000000000000");
  EXPECT_EQ(t(int_to_wstring_radix(35, 36)), u"z");
}

std::vector<std::pair<int, std::u16string>> tokens(const std::u16string& text, bool dashes = false) {
  size_t at = 0;
  // Returning 0 past the end is what ends the token stream.
  source_tokenizer t([&]() -> char16_t { return at < text.size() ? text[at++] : 0; }, dashes);
  std::vector<std::pair<int, std::u16string>> out;
  for (int code = t.next_token(); code; code = t.next_token())
    out.emplace_back(code, std::u16string(t.text().start, t.text().length));
  return out;
}

TEST(SourceTokenizer, TokenTable) {
  using v = std::vector<std::pair<int, std::u16string>>;
  // A number followed by a unit gets code 257, and a plain number, including hex and exponent
  // forms, gets 256.
  EXPECT_EQ(tokens(u"12px 0x1F 1.5e-3"), (v{{257, u"12px"}, {256, u"0x1F"}, {256, u"1.5e-3"}}));
  // Strings come back with their escapes resolved and without the quotes.
  EXPECT_EQ(tokens(u"\"a\\\"b\\n\""), (v{{259, u"a\"b\n"}}));
  // A string cut off by a newline gets code 265 with the text read so far, and scanning resumes
  // after the newline.
  EXPECT_EQ(tokens(u"'open\nx"), (v{{265, u"open"}, {260, u"x"}}));
  EXPECT_EQ(tokens(u"#main-menu"), (v{{260, u"#main-menu"}}));
  // Without the dashes flag a name stops at '-', which comes out as an operator, though after '#'
  // the hyphen stays inside the token.
  EXPECT_EQ(tokens(u"main-menu"), (v{{260, u"main"}, {262, u"-"}, {260, u"menu"}}));
  EXPECT_EQ(tokens(u"main-menu", true), (v{{260, u"main-menu"}}));
  // Compound operators such as += come out as a single token.
  EXPECT_EQ(tokens(u"a+=b"), (v{{260, u"a"}, {262, u"+="}, {260, u"b"}}));
  // Both comment styles come out as 261 with empty text, parentheses get their own codes 263 and
  // 264, and a '/' outside a comment is an operator.
  EXPECT_EQ(tokens(u"f(x) // note\n/* block */ a/b"),
            (v{{260, u"f"}, {263, u""}, {260, u"x"}, {264, u""}, {261, u""}, {261, u""}, {260, u"a"},
               {262, u"/"}, {260, u"b"}}));
  // U+FFFF gets code 266 with no text, while single punctuation uses its own character value as
  // its code.
  EXPECT_EQ(tokens(u"\uFFFF,"), (v{{266, u""}, {',', u""}}));
}

TEST(SourceTokenizer, CallbacksAroundTokens) {
  std::u16string text = u"ab 1";
  size_t at = 0;
  source_tokenizer t([&]() -> char16_t { return at < text.size() ? text[at++] : 0; });
  std::vector<int> events;
  t.on_token_start = [&](int o) { events.push_back(100 + o); };
  t.on_token_end = [&](int o) { events.push_back(o); };
  // Runs the tokenizer to the end so that every callback fires.
  while (t.next_token()) {}
  // "ab" ends on a pushed-back space; "1" ends at the end of the text; then the end.
  EXPECT_EQ(events, (std::vector<int>{99, -1, 99, 0, 0}));
}

}  // namespace
}  // namespace tool
