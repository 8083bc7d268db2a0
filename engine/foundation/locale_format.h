// Locale-dependent text for dates, times, numbers and currency amounts, and facts about
// locales. Locales are named by language tags; an empty name is the user's default.
#pragma once

#include <cstdint>

#include "engine/foundation/string.h"

namespace tool {

struct number_format {
  int precision = -1;           // -1: default
  uint8_t leading_zero = 255;   // 255: default
  int grouping = -1;
  ustring decimal_separator;    // empty: default
  ustring grouping_separator;
  int negative_order = -1;
  int positive_order = -1;
  ustring currency;
};

// The user's default locale; the platform layer sets it from the machine profile.
void set_default_locale(chars language_tag);

uint32_t locale_id(chars locale);  // 0x0400 (the user default) when unknown

// "short" (or empty) and "long", or a Windows-style picture ("dd MMM yyyy", "HH:mm tt").
ustring format_date(int64_t ticks, chars locale, wchars format);
ustring format_time(int64_t ticks, chars locale, wchars format);
// parts: bit 0 date, bit 1 time; length 0 short, 1 long.
ustring format_date_time(int64_t ticks, chars locale, unsigned parts, int length);
ustring format_date_picture(int64_t ticks, chars locale, wchars picture);

// A number text ("-1234.5"); the text itself comes back when it is not a number.
ustring format_number(wchars number, chars locale, const number_format* options);
ustring format_currency(wchars number, chars locale, const number_format* options);
// Options from a map body ("precision:0; currency:'EUR'"); false when not a map.
bool parse_number_format(wchars text, number_format& out);

int locale_first_day_of_week(chars locale);  // 0 Monday
// 0 month-day-year, 1 day-month-year, 2 year-month-day; the separator after the first part.
bool locale_date_order(chars locale, int& order, char16_t& separator);
bool locale_time_info(chars locale, bool& twenty_four_hours, int& am_pm_position, ustring& am, ustring& pm);
// 0-6 abbreviated day names from Monday, 7-18 month names, 19-30 abbreviated month names.
ustring locale_name_item(chars locale, int index, int max_length);

void user_language(ustring& language, ustring& country);
void set_user_language(const ustring& language, const ustring& country);

}  // namespace tool
