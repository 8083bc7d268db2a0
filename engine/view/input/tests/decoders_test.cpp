/*
 * Table-driven checks of the input decoders. decode_all runs one decoder until it answers 0 and
 * records each code point with the bytes it took. Every case must also consume its whole input.
 * Further tests cover empty ranges, a zero character and the decoder each code page gets.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/view/input/code_pages.h"
#include "engine/view/input/decoders.h"

namespace html {
namespace {

// One decoder answer: the code point and how many bytes it consumed.
struct read {
  uint32_t code_point;
  size_t bytes;
  friend bool operator==(const read& a, const read& b) { return a.code_point == b.code_point && a.bytes == b.bytes; }
};

// Every read until the decoder answers 0, with the bytes each took.
std::vector<read> decode_all(decoder d, unsigned code_page, const std::string& bytes, size_t* left = nullptr) {
  tool::chars range(bytes.data(), bytes.size());
  std::vector<read> reads;
  for (;;) {
    size_t before = range.length;
    uint32_t cp = d(code_page, range);
    // A 0 answer ends the loop, and whatever the decoder left unread comes back through `left`.
    if (cp == 0) break;
    reads.push_back({cp, before - range.length});
  }
  if (left) *left = range.length;
  return reads;
}

struct decoder_case {
  const char* name;
  decoder d;
  unsigned code_page;
  std::string bytes;
  std::vector<read> expected;
};

// The UTF-8 and UTF-16 cases pass code page 0, which those decoders ignore.
TEST(Decoders, ReadCharactersAndMalformedSequences) {
  // Worked cases: UTF-16 'A', zero, 'B' reads 'A' with 3 bytes because the first read trims the
  // odd byte before it takes the unit. A high surrogate as the last unit is consumed and answers
  // 0. A lone surrogate reads as its own unit, and the unit after it is read next. A Shift-JIS
  // lead byte with a bad or missing trail byte reads as its own value with one byte consumed. So
  // does any byte of code page 12345, which has no converter.
  const decoder_case cases[] = {
    {"utf8 one to four bytes", decode_utf8_char, 0, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
     {{'A', 1}, {0xE9, 2}, {0x20AC, 3}, {0x1F600, 4}}},
    {"utf8 lead byte without continuation takes both bytes", decode_utf8_char, 0, "\xC3" "A", {{'?', 2}}},
    {"utf8 stray continuation byte", decode_utf8_char, 0, "\x80" "b", {{'?', 1}, {'b', 1}}},
    {"utf8 invalid lead byte", decode_utf8_char, 0, "\xFF" "b", {{'?', 1}, {'b', 1}}},
    {"utf8 sequence cut by the end", decode_utf8_char, 0, "\xE2\x82", {{'?', 2}}},
    {"utf8 overlong '<' opens no tag", decode_utf8_char, 0, "\xC0\xBC", {{'?', 2}}},
    {"utf8 overlong zero ends nothing", decode_utf8_char, 0, "\xC0\x80" "a", {{'?', 2}, {'a', 1}}},
    {"utf8 beyond U+10FFFF", decode_utf8_char, 0, "\xF4\x90\x80\x80", {{'?', 4}}},
    {"utf16 LE odd last byte dropped by the first read", decode_utf16_char, 0, std::string("A\0B", 3), {{'A', 3}}},
    {"utf16 LE surrogate pair", decode_utf16_char, 0, std::string("\x3D\xD8\x00\xDE", 4), {{0x1F600, 4}}},
    {"utf16 LE high surrogate last unit", decode_utf16_char, 0, std::string("a\0\x3D\xD8", 4), {{'a', 2}}},
    {"utf16 LE lone high surrogate keeps the next unit", decode_utf16_char, 0, std::string("\x3D\xD8" "A\0", 4),
     {{0xD83D, 2}, {'A', 2}}},
    {"utf16 LE lone low surrogate", decode_utf16_char, 0, std::string("\x00\xDC" "A\0", 4), {{0xDC00, 2}, {'A', 2}}},
    {"utf16 BE units and pair", decode_utf16be_char, 0, std::string("\0A\xD8\x3D\xDE\x00", 6),
     {{'A', 2}, {0x1F600, 4}}},
    {"cp1252 euro", decode_sbcs_char, 1252, "\x80" "A\xE9", {{0x20AC, 1}, {'A', 1}, {0xE9, 1}}},
    {"cp1251 cyrillic", decode_sbcs_char, 1251, "\xC0\xFF", {{0x410, 1}, {0x44F, 1}}},
    {"cp437", decode_sbcs_char, 437, "\x82\xDB", {{0xE9, 1}, {0x2588, 1}}},
    {"koi8-r", decode_sbcs_char, 20866, "\xC1", {{0x430, 1}}},
    {"cp1253 unassigned byte reads as its value", decode_sbcs_char, 1253, "\xAA", {{0xAA, 1}}},
    {"shift-jis", decode_mbcs_char, 932, "\x82\xA0" "a\xB1", {{0x3042, 2}, {'a', 1}, {0xFF71, 1}}},
    {"shift-jis lead byte cut by the end", decode_mbcs_char, 932, "a\x82", {{'a', 1}, {0x82, 1}}},
    {"shift-jis bad trail byte", decode_mbcs_char, 932, "\x82\x20", {{0x82, 1}, {' ', 1}}},
    {"gbk", decode_mbcs_char, 936, "\xC4\xE3", {{0x4F60, 2}}},
    {"korean", decode_mbcs_char, 949, "\xB0\xA1", {{0xAC00, 2}}},
    {"big5", decode_mbcs_char, 950, "\xA4\xA4", {{0x4E2D, 2}}},
    {"euc-jp", decode_mbcs_char, 51932, "\xA4\xA2", {{0x3042, 2}}},
    {"ansi is utf-8", decode_mbcs_char, 0, "\xE2\x82\xAC\xF0\x9F\x98\x80", {{0x20AC, 3}, {0x1F600, 4}}},
    {"ansi malformed byte reads as its value", decode_mbcs_char, 0, "\xE9" "A", {{0xE9, 1}, {'A', 1}}},
    {"unknown code page reads bytes", decode_mbcs_char, 12345, "\xE9" "A", {{0xE9, 1}, {'A', 1}}},
  };
  for (const auto& c : cases) {
    // decode_all must overwrite this value, and 0 afterwards shows that the decoder consumed all
    // the bytes.
    size_t left = 99;
    EXPECT_EQ(decode_all(c.d, c.code_page, c.bytes, &left), c.expected) << c.name;
    EXPECT_EQ(left, 0u) << c.name;
  }
}

TEST(Decoders, EmptyRangeAndZeroCharacterGiveZero) {
  const decoder all[] = {decode_utf8_char, decode_utf16_char, decode_utf16be_char, decode_sbcs_char, decode_mbcs_char};
  for (decoder d : all) {
    tool::chars empty;
    EXPECT_EQ(d(1252, empty), 0u);
    EXPECT_EQ(empty.length, 0u);
  }
  // The bytes after a zero character stay for the caller.
  std::string zero("\0\0xy", 4);
  for (decoder d : all) {
    tool::chars range(zero.data(), zero.size());
    EXPECT_EQ(d(1252, range), 0u);
    // UTF-16 decoders take the two-byte zero unit and the others take one byte, leaving 2 or 3 of
    // the 4 bytes.
    EXPECT_EQ(range.length, d == decode_utf16_char || d == decode_utf16be_char ? 2u : 3u);
  }
}

TEST(Decoders, DecoderForCodePage) {
  EXPECT_EQ(decoder_for_code_page(65001), &decode_utf8_char);
  EXPECT_EQ(decoder_for_code_page(65002), &decode_utf16_char);
  EXPECT_EQ(decoder_for_code_page(1201), &decode_utf16be_char);
  EXPECT_EQ(decoder_for_code_page(1252), &decode_sbcs_char);
  // 28592 has no case of its own: it gets the single-byte decoder because its maximum character
  // size is 1.
  EXPECT_EQ(decoder_for_code_page(28592), &decode_sbcs_char);
  EXPECT_EQ(decoder_for_code_page(932), &decode_mbcs_char);
  EXPECT_EQ(decoder_for_code_page(949), &decode_mbcs_char);
  // An unknown code page has maximum size 0, not 1, so it falls to the multi-byte decoder, which
  // reads each byte as its value.
  EXPECT_EQ(decoder_for_code_page(12345), &decode_mbcs_char);
  EXPECT_EQ(code_pages::max_char_size(12345), 0);
  EXPECT_EQ(code_pages::max_char_size(1252), 1);
  // 936 reports 2, so its bytes go through the multi-byte decoder.
  EXPECT_EQ(code_pages::max_char_size(936), 2);
}

}  // namespace
}  // namespace html
