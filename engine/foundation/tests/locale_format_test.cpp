/*
 * Checks locale-aware formatting of dates, times, numbers and currency, and the locale facts:
 * first weekday, date order and separator, time markers, day and month names, and numeric locale
 * ids. ticks_of builds timestamps from calendar parts through date_time::compose. The last test
 * sets the user language, which is process-wide state.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/foundation/date_time.h"
#include "engine/foundation/locale_format.h"

namespace tool {
namespace {

std::u16string w(const ustring& s) { return std::u16string(s.c_str(), s.size()); }

// Hour and minute default to midnight; compose's return value is not checked, so t stays 0 if it
// writes nothing.
int64_t ticks_of(int y, int m, int d, int h = 0, int mi = 0) {
  date_time::parts p;
  p.year = y, p.month = m, p.day = d, p.hour = h, p.minute = mi;
  int64_t t = 0;
  date_time::compose(p, t);
  return t;
}

TEST(LocaleFormat, DatesAndTimes) {
  int64_t t = ticks_of(2024, 3, 1, 14, 5);
  // format_date accepts the named styles short and long as well as custom pictures.
  EXPECT_EQ(w(format_date(t, chars("en-US"), wchars(u"short"))), u"3/1/24");
  EXPECT_EQ(w(format_date(t, chars("en-US"), wchars(u"long"))), u"Friday, March 1, 2024");
  EXPECT_EQ(w(format_date(t, chars("en-US"), wchars(u"dd MMM yyyy"))), u"01 Mar 2024");
  EXPECT_EQ(w(format_date(t, chars("de-DE"), wchars(u"dddd, d. MMMM yyyy"))), u"Freitag, 1. M\u00e4rz 2024");
  // Text inside single quotes in a picture is copied literally.
  EXPECT_EQ(w(format_date_picture(t, chars("en-US"), wchars(u"'Day' d"))), u"Day 1");
  EXPECT_EQ(w(format_time(t, chars("de-DE"), wchars(u"short"))), u"14:05");
  EXPECT_EQ(w(format_time(t, chars("en-US"), wchars(u"hh:mm tt"))), u"02:05 PM");
  // The combined form joins the date and the time with a single space.
  EXPECT_EQ(w(format_date_time(t, chars("de-DE"), 3, 0)), u"01.03.24 14:05");
}

TEST(LocaleFormat, NumbersAndCurrency) {
  // Input that does not parse as a number is returned unchanged.
  EXPECT_EQ(w(format_number(wchars(u"not a number"), chars("en-US"), nullptr)), u"not a number");
  EXPECT_EQ(w(format_number(wchars(u"1234567.891"), chars("en-US"), nullptr)), u"1,234,567.89");
  EXPECT_EQ(w(format_number(wchars(u"-1234.5"), chars("de-DE"), nullptr)), u"-1.234,50");
  // With an empty locale and this format, negative_order 0 wraps negatives in parentheses and
  // leading_zero 0 drops the zero before the point. With precision 1, -0.96 becomes (1.0) and 0.25
  // becomes .3.
  number_format f;
  f.precision = 1;
  f.negative_order = 0;
  f.leading_zero = 0;
  EXPECT_EQ(w(format_number(wchars(u"-0.96"), chars(), &f)), u"(1.0)");
  EXPECT_EQ(w(format_number(wchars(u"-0.04"), chars(), &f)), u".0");  // rounds to zero: no sign
  EXPECT_EQ(w(format_number(wchars(u"0.25"), chars(), &f)), u".3");
  // The text is a semicolon-separated list of name:value pairs, and a quoted value keeps its text.
  ASSERT_TRUE(parse_number_format(wchars(u"precision:0; currency:'EUR'"), f));
  EXPECT_EQ(f.precision, 0);
  EXPECT_EQ(w(f.currency), u"EUR");
  EXPECT_EQ(f.grouping, 3);
  EXPECT_EQ(w(f.decimal_separator), u".");
  EXPECT_EQ(f.leading_zero, 0);
  // Precision 0 rounds -1999.5 to 2,000, and the currency text sits before the digits inside the
  // parentheses; positive_order 3 puts it after the number with a space.
  EXPECT_EQ(w(format_currency(wchars(u"-1999.5"), chars(), &f)), u"(EUR2,000)");
  f.positive_order = 3;
  EXPECT_EQ(w(format_currency(wchars(u"12"), chars(), &f)), u"12 EUR");
  // Malformed input makes the parse return false.
  EXPECT_FALSE(parse_number_format(wchars(u"[1,2"), f));
  EXPECT_EQ(w(format_currency(wchars(u"3.5"), chars("en-US"), nullptr)), u"$3.50");
}

TEST(LocaleFormat, LocaleFacts) {
  EXPECT_EQ(locale_first_day_of_week(chars("de-DE")), 0);
  EXPECT_EQ(locale_first_day_of_week(chars("en-US")), 6);
  int order = -1;
  char16_t sep = 0;
  ASSERT_TRUE(locale_date_order(chars("de-DE"), order, sep));
  EXPECT_EQ(order, 1);
  EXPECT_EQ(sep, u'.');
  ASSERT_TRUE(locale_date_order(chars("en-US"), order, sep));
  EXPECT_EQ(order, 0);
  bool h24 = false;
  int pos = -1;
  ustring am, pm;
  ASSERT_TRUE(locale_time_info(chars("en-US"), h24, pos, am, pm));
  EXPECT_FALSE(h24);
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(w(am), u"AM");
  EXPECT_EQ(w(locale_name_item(chars("en-US"), 0, 3)), u"Mon");
  EXPECT_EQ(w(locale_name_item(chars("en-US"), 6, 0)), u"Sun");
  EXPECT_EQ(w(locale_name_item(chars("en-US"), 7, 0)), u"January");
  EXPECT_EQ(w(locale_name_item(chars("fr-FR"), 19, 0)), u"janv.");
  EXPECT_EQ(locale_id(chars("en-US")), 0x0409u);
  EXPECT_EQ(locale_id(chars("de-DE")), 0x0407u);
  EXPECT_EQ(locale_id(chars()), 0x0400u);
  // The language and country stored here are returned unchanged by user_language.
  set_user_language(ustring(u"pl"), ustring(u"PL"));
  ustring lang, country;
  user_language(lang, country);
  EXPECT_EQ(w(lang), u"pl");
  EXPECT_EQ(w(country), u"PL");
}

}  // namespace
}  // namespace tool
