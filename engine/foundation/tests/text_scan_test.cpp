#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/foundation/text_scan.h"

namespace tool {
namespace {

std::u16string rest(wchars s) { return std::u16string(s.start, s.length); }

TEST(TextScan, IntegerTable) {
  struct row {
    const char16_t* text;
    int radix;
    bool ok;
    int value;
    const char16_t* left;
  } rows[] = {
      {u"0x1F", 0, true, 31, u""},   {u"017", 0, true, 15, u""},    {u"0", 0, true, 0, u""},
      {u"0xg", 0, true, 0, u"xg"},   {u"-12", 0, true, -12, u""},   {u"+7", 0, true, 7, u""},
      {u"  42px", 0, true, 42, u"px"}, {u"ff", 16, true, 255, u""}, {u"0xff", 16, true, 255, u""},
      {u"19", 8, true, 1, u"9"},     {u"- 5", 10, true, -5, u""},   {u" -5", 10, false, 99, u"-5"},
      {u"abc", 10, false, 99, u"abc"}, {u"z9", 36, false, 99, u"z9"},
  };
  for (const row& r : rows) {
    wchars s = wchars::from_cstr(r.text);
    int v = 99;
    EXPECT_EQ(to_int(s, r.radix, v), r.ok) << std::u16string(r.text).size();
    EXPECT_EQ(v, r.value);
    EXPECT_EQ(rest(s), r.left);
  }
  EXPECT_EQ(parse_int64(wchars(u"-9000000000"), 10), -9000000000LL);
  EXPECT_EQ(parse_int_cstr(u"0x10", 0), 16);
  chars narrow("-  0x10rest");
  int v = 0;
  EXPECT_TRUE(to_int(narrow, 0, v));
  EXPECT_EQ(v, -16);
}

TEST(TextScan, RealTable) {
  const double inf = INFINITY;
  struct row {
    const char16_t* text;
    double value;
    const char16_t* left;
  } rows[] = {
      {u"1.5", 1.5, u""},     {u"1.", 1, u""},        {u"1..2", 1, u"..2"}, {u".5", 0.5, u""},
      {u"2e3", 2000, u""},    {u"2e", 2, u"e"},       {u"1e2000", inf, u""}, {u"-1e2000", -inf, u""},
      {u"1e-2000", 0, u""},   {u"-x", -7, u"x"},      {u"-2.25e+1px", -22.5, u"px"},
  };
  for (const row& r : rows) {
    wchars s = wchars::from_cstr(r.text);
    EXPECT_EQ(parse_real_double(s, -7), r.value) << rest(wchars::from_cstr(r.text)).size();
    EXPECT_EQ(rest(s), r.left);
  }
  wchars single(u"0.1");
  EXPECT_EQ(parse_real(single, 0), double(0.1f));
  double out = 1;
  wchars none(u"x");
  EXPECT_FALSE(try_parse_real(none, out));
  EXPECT_EQ(parse_real_cstr(u"3.25"), 3.25);
}

TEST(TextScan, CodePointsAndLines) {
  wchars pair(u"\U0001F600");
  EXPECT_EQ(pop_code_point(pair), 0x1F600u);
  EXPECT_EQ(pair.length, 0u);
  char16_t lone[] = {0xD83D};
  wchars lone_s(lone, 1);
  EXPECT_EQ(pop_code_point(lone_s), 0u);
  chars e("\xC3\xA9"), bad("\xC3" "A");
  EXPECT_EQ(pop_utf8_code_point(e), 0xE9u);
  EXPECT_EQ(pop_utf8_code_point(bad), uint32_t('?'));

  wchars text(u"\U0001F600a");
  int pos = 0;
  EXPECT_TRUE(move_by_code_points(text, 1, pos));
  EXPECT_EQ(pos, 2);
  pos = 3;
  EXPECT_TRUE(move_by_code_points(text, -1, pos));
  EXPECT_EQ(pos, 2);
  pos = 3;
  EXPECT_TRUE(move_by_code_points(text, -2, pos));
  EXPECT_EQ(pos, 0);
  pos = 0;
  EXPECT_FALSE(move_by_code_points(text, 5, pos));
  EXPECT_EQ(pos, 3);

  wchars crlf(u"a\r\nb"), lfcr(u"a\n\rb"), line;
  EXPECT_TRUE(pop_line(crlf, line));
  EXPECT_EQ(rest(line), u"a");
  EXPECT_EQ(rest(crlf), u"b");
  EXPECT_TRUE(pop_line(lfcr, line));
  EXPECT_EQ(rest(lfcr), u"\rb");
}

TEST(TextScan, SlicesTokensAndLimits) {
  chars abc("abcdef");
  EXPECT_TRUE(abc.substr(-3, -1) == chars("def"));
  EXPECT_TRUE(abc.substr(2, 10).empty());
  EXPECT_EQ(abc.index_of(chars()), -1);
  chars head;
  EXPECT_TRUE(abc.split_at(chars("cd"), head) == chars("ef"));
  EXPECT_TRUE(head == chars("ab"));
  wchars list(u"a;b");
  EXPECT_EQ(rest(list.chop(u';')), u"a");
  EXPECT_EQ(rest(list), u"b");
  EXPECT_TRUE(trim(chars("  x y \t")) == chars("x y"));

  auto tokens = [](const char* text) {
    std::vector<std::string> out;
    tokenizer t(text, std::char_traits<char>::length(text), ",", 1);
    chars tok;
    while (t.next(tok)) out.emplace_back(tok.start, tok.length);
    return out;
  };
  EXPECT_EQ(tokens("a,,b"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(tokens("a,"), (std::vector<std::string>{"a"}));
  EXPECT_TRUE(tokens("").empty());

  EXPECT_EQ(limit(5, 0, 3), 3);
  EXPECT_EQ(limit(-1, 0, 3), 0);
  EXPECT_EQ(limit(2, 4, 4), 4);
}

TEST(TextScan, LocaleComparison) {
  EXPECT_EQ(compare_locale(wchars(u"apple"), wchars(u"Apple"), true, chars("en")), 0);
  EXPECT_NE(compare_locale(wchars(u"apple"), wchars(u"Apple"), false, chars("en")), 0);
  EXPECT_EQ(compare_locale(wchars(u"a"), wchars(u"b"), false, chars()), -1);
  // Swedish sorts the ring letter after z, English does not.
  EXPECT_EQ(compare_locale(wchars(u"\u00e5"), wchars(u"z"), false, chars("sv")), 1);
  EXPECT_EQ(compare_locale(wchars(u"\u00e5"), wchars(u"z"), false, chars("en")), -1);
}

}  // namespace
}  // namespace tool
