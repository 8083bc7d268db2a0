/*
 * Checks the printf-style formatter against expected strings for integers, strings, reals, bounded
 * buffers, a per-character sink and wide output, and also the roman and alphabetic list numbering
 * helpers. Each case converts the narrow result with s and compares it with a literal.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/foundation/format.h"

namespace tool {
namespace {

// Copies by length so any embedded zero would still be compared.
std::string s(const string& x) { return std::string(x.c_str(), x.size()); }

TEST(Format, IntegerAndStringTable) {
  EXPECT_EQ(s(format("%d%%", 50)), "50%");
  EXPECT_EQ(s(format("%04u-%02u-%02u", 2024, 3, 7)), "2024-03-07");
  EXPECT_EQ(s(format("%5d", -42)), "  -42");
  EXPECT_EQ(s(format("%-5d|", -42)), "-42  |");
  EXPECT_EQ(s(format("%05d", -42)), "-0042");
  EXPECT_EQ(s(format("%+d", 7)), "+7");
  EXPECT_EQ(s(format("% d", 7)), " 7");
  EXPECT_EQ(s(format("%x %X %#x", 255, 255, 255)), "ff FF ff");
  EXPECT_EQ(s(format("%hu", 65537)), "1");
  EXPECT_EQ(s(format("%hd", 65537)), "65537");
  EXPECT_EQ(s(format("%o", 8)), "10");
  EXPECT_EQ(s(format("%lld", -9000000000LL)), "-9000000000");
  EXPECT_EQ(s(format("%.3d", 5)), "005");
  EXPECT_EQ(s(format("%*d", 4, 1)), "   1");
  // A null %s argument prints "<NULL>" instead of being read.
  EXPECT_EQ(s(format("%s", (const char*)nullptr)), "<NULL>");
  EXPECT_EQ(s(format("%.2s", "abcdef")), "ab");
  EXPECT_EQ(s(format("%6s", "abc")), "   abc");
  EXPECT_EQ(s(format("%-6s|", "abc")), "abc   |");
  EXPECT_EQ(s(format("%6.2s|", "abcdef")), "    ab|");
  EXPECT_EQ(s(format("%S", u"caf\u00e9")), "caf\xC3\xA9");
  EXPECT_EQ(s(format("%c%C", 'a', 0xE9)), "a\xC3\xA9");
  EXPECT_EQ(s(format("a%wxb%q")), "ab");  // %w skips a unit; unknown letters print nothing
  EXPECT_EQ(s(format("cut %")), "cut ");
  int n = 0;
  // %n prints nothing and stores the count produced so far, 3, in the int it points to.
  EXPECT_EQ(s(format("abc%n!", &n)), "abc!");
  EXPECT_EQ(n, 3);
}

TEST(Format, RealTable) {
  EXPECT_EQ(s(format("%f", 1.5)), "1.500000");
  EXPECT_EQ(s(format("%.2g", 1.5)), "1.5");
  EXPECT_EQ(s(format("%.2g", 100.0)), "100");
  // 2.5 at zero precision rounds up to 3, and 0.999 at two places carries into the integer part.
  EXPECT_EQ(s(format("%.0f", 2.5)), "3");
  EXPECT_EQ(s(format("%.2f", 0.999)), "1.00");
  // NaN and negative infinity print as #NAN and -#INF rather than the C library spellings.
  EXPECT_EQ(s(format("%f", NAN)), "#NAN");
  EXPECT_EQ(s(format("%8.2f|", -3.14159)), "   -3.14|");
  EXPECT_EQ(s(format("%08.2f", -3.14159)), "-0003.14");
  EXPECT_EQ(s(format("%-8.2f|", 3.14159)), "3.14    |");
  EXPECT_EQ(s(format("%.1f", 1e20)), "100000000000000000000.0");
  EXPECT_EQ(s(format("%f", -INFINITY)), "-#INF");
}

TEST(Format, BuffersStreamsAndWideOutput) {
  char buf[4];
  // The return value is the full length, 6, that the output needs, while the 4-slot buffer gets
  // only 3 characters and a terminator.
  EXPECT_EQ(format_to_buffer(buf, sizeof buf, "%s", "abcdef"), 6);
  EXPECT_STREQ(buf, "abc");
  char16_t wbuf[16];
  // In the wide form, %s takes UTF-16 and %S takes UTF-8, the reverse of the narrow form, where %S
  // turns UTF-16 input into UTF-8.
  EXPECT_EQ(wformat_to_buffer(wbuf, 16, u"%d-%s-%S", 7, u"w", "n\xC3\xA9"), 6);
  EXPECT_EQ(std::u16string(wbuf), u"7-w-n\u00e9");
  std::string accepted;
  // The sink refuses the fourth character, so output stops there and the count returned is the 3
  // accepted.
  int count = format_to_stream([&](char c) {
    if (accepted.size() >= 3) return false;
    accepted += c;
    return true;
  }, "%s", "hello");
  EXPECT_EQ(count, 3);
  EXPECT_EQ(accepted, "hel");
  ustring w = wformat(u"rgb(%d,%d,%d)", 1, 2, 3);
  EXPECT_EQ(std::u16string(w.c_str()), u"rgb(1,2,3)");
  EXPECT_EQ(std::u16string(wformat(u"%C", 0xE9).c_str()), u"?");
}

TEST(Format, ListNumbers) {
  EXPECT_EQ(s(roman_numeral(1994, false)), "mcmxciv");
  EXPECT_EQ(s(roman_numeral(4000, false)), "mv_");
  EXPECT_EQ(s(roman_numeral(3999999, true)), "M_M_M_C_M_X_C_MX_CMXCIX");
  EXPECT_EQ(s(roman_numeral(4000000, false)), "???");
  // Bijective base 26: 26 is z, 27 is aa, 52 is az and 53 is ba. Zero gives an empty string, and
  // the flag selects capitals.
  EXPECT_EQ(s(alpha_numeral(1, false)), "a");
  EXPECT_EQ(s(alpha_numeral(26, true)), "Z");
  EXPECT_EQ(s(alpha_numeral(27, false)), "aa");
  EXPECT_EQ(s(alpha_numeral(52, false)), "az");
  EXPECT_EQ(s(alpha_numeral(53, false)), "ba");
  EXPECT_EQ(s(alpha_numeral(0, false)), "");
}

}  // namespace
}  // namespace tool
