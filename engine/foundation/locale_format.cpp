// Locale data comes from ICU.
#include "engine/foundation/locale_format.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/uloc.h>

#include <memory>
#include <mutex>
#include <string>

#include "engine/foundation/value.h"
#include "engine/foundation/value_bodies.h"
#include "engine/foundation/value_text.h"
#include "engine/foundation/xjson.h"

namespace tool {
namespace {

// The tick count at the 1970 epoch. Subtracting it and dividing by 10000 gives ICU's UDate
// milliseconds since 1970, so ticks count 100-nanosecond units.
constexpr int64_t epoch_1970 = 116444736000000000;

// Guards the default tag so that set_default_locale and locale_of can run on different threads.
// Function-local statics are built on first use.
std::mutex& locale_lock() {
  static std::mutex lock;
  return lock;
}
std::string& default_locale_tag() {
  static std::string tag;
  return tag;
}

// Resolves a language tag to an ICU locale. An empty name takes the tag set by set_default_locale,
// copied under the lock. When that tag is empty too, or fails to parse, ICU's default locale is
// used, so a locale always comes back.
icu::Locale locale_of(chars name) {
  std::string tag;
  if (name.length) {
    tag.assign(name.start, name.length);
  } else {
    std::lock_guard<std::mutex> guard(locale_lock());
    tag = default_locale_tag();
  }
  if (tag.empty()) return icu::Locale::getDefault();
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale l = icu::Locale::forLanguageTag(tag, status);
  return U_FAILURE(status) ? icu::Locale::getDefault() : l;
}

// Both conversions reinterpret UTF-16 units in place and pass the length explicitly, so no
// terminator is needed.
ustring from_icu(const icu::UnicodeString& s) { return ustring(reinterpret_cast<const char16_t*>(s.getBuffer()), size_t(s.length())); }
icu::UnicodeString to_icu(wchars s) { return icu::UnicodeString(reinterpret_cast<const UChar*>(s.start), int32_t(s.length)); }

// The wall-clock ticks are formatted as they are: the formatter works in UTC.
ustring format_with(icu::DateFormat* f, int64_t ticks) {
  // A null formatter, when ICU could not create one, gives empty text. The formatter takes
  // ownership of the GMT zone, so the ticks are shown with no zone shift.
  if (!f) return ustring();
  f->adoptTimeZone(icu::TimeZone::createTimeZone("GMT"));
  icu::UnicodeString out;
  f->format(UDate(double(ticks - epoch_1970) / 10000.0), out);
  return from_icu(out);
}

// Windows date and time pictures to ICU patterns.
icu::UnicodeString icu_pattern(wchars picture) {
  // Translates the picture run by run, with n counting how often the character at i repeats.
  // Example: "ddd, dd MMMM yyyy tt" becomes "EEE, dd MMMM yyyy a". Runs of d or M longer than four
  // still map to the four-letter forms.
  icu::UnicodeString out;
  size_t i = 0;
  while (i < picture.length) {
    char16_t c = picture[i];
    size_t n = 1;
    while (i + n < picture.length && picture[i + n] == c) ++n;
    if (c == '\'') {  // quoted text passes through with its quotes
      size_t end = i + 1;
      while (end < picture.length && picture[end] != '\'') ++end;
      out.append(to_icu(picture.sub(long(i), long(end) + 1)));
      i = end + 1;
      continue;
    }
    switch (c) {
      case 'd': out.append(n == 1 ? u"d" : n == 2 ? u"dd" : n == 3 ? u"EEE" : u"EEEE"); break;
      case 'M': out.append(n == 1 ? u"M" : n == 2 ? u"MM" : n == 3 ? u"MMM" : u"MMMM"); break;
      // "y" and "yy" both give two-digit years, and three or more give four digits.
      case 'y': out.append(n <= 2 ? u"yy" : u"yyyy"); break;
      case 'g': out.append(u"G"); break;
      case 'h': out.append(n == 1 ? u"h" : u"hh"); break;
      case 'H': out.append(n == 1 ? u"H" : u"HH"); break;
      case 'm': out.append(n == 1 ? u"m" : u"mm"); break;
      case 's': out.append(n == 1 ? u"s" : u"ss"); break;
      // A single "t" maps to ICU's narrow marker "aaaaa", and longer runs map to the full marker.
      case 't': out.append(n == 1 ? u"aaaaa" : u"a"); break;
      default:
        // Other ASCII letters are quoted so ICU prints them literally instead of reading them as
        // fields, e.g. "T" becomes "'T'". Non-letters pass through unquoted.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
          out.append(u'\'');
          for (size_t k = 0; k < n; ++k) out.append(c);
          out.append(u'\'');
        } else {
          for (size_t k = 0; k < n; ++k) out.append(c);
        }
    }
    i += n;
  }
  return out;
}

// An invalid pattern or a locale failure gives empty text. Like format_with, this formats in GMT.
ustring format_picture(int64_t ticks, chars locale, wchars picture) {
  UErrorCode status = U_ZERO_ERROR;
  icu::SimpleDateFormat f(icu_pattern(picture), locale_of(locale), status);
  if (U_FAILURE(status)) return ustring();
  f.adoptTimeZone(icu::TimeZone::createTimeZone("GMT"));
  icu::UnicodeString out;
  f.format(UDate(double(ticks - epoch_1970) / 10000.0), out);
  return from_icu(out);
}

// Sign and digits are kept as text, so rounding in digits_of works on decimal digits.
struct parsed_number {
  bool negative = false;
  std::u16string integer, fraction;
};

// Accepts an optional leading minus, ASCII digits and at most one point followed by digits. The
// whole text must be consumed and at least one digit must be present. "-.5" and "3." pass; "+1",
// "1e3", "1,000" and "-" fail.
bool parse_number_text(wchars text, parsed_number& n) {
  size_t i = 0;
  if (i < text.length && text[i] == '-') n.negative = true, ++i;
  while (i < text.length && text[i] >= '0' && text[i] <= '9') n.integer += text[i++];
  if (i < text.length && text[i] == '.') {
    ++i;
    while (i < text.length && text[i] >= '0' && text[i] <= '9') n.fraction += text[i++];
  }
  return i == text.length && (n.integer.size() || n.fraction.size());
}

struct resolved_format {
  int precision, grouping, negative_order, positive_order;
  bool leading_zero;
  std::u16string decimal, group, currency;
};

// Without options, the separators and currency symbol come from ICU for the locale, falling back
// to ".", "," and "$" when the symbols cannot be loaded. With options, each negative or empty
// field falls back to a fixed default rather than the locale, and the currency text is used as
// given.
resolved_format resolve(const number_format* o, chars locale, bool currency) {
  UErrorCode status = U_ZERO_ERROR;
  icu::DecimalFormatSymbols symbols(locale_of(locale), status);
  auto sym = [&](icu::DecimalFormatSymbols::ENumberFormatSymbol s, const char16_t* fallback) {
    if (U_FAILURE(status)) return std::u16string(fallback);
    icu::UnicodeString u = symbols.getSymbol(s);
    return std::u16string(reinterpret_cast<const char16_t*>(u.getBuffer()), size_t(u.length()));
  };
  resolved_format r;
  if (!o) {  // the locale's own settings
    r.precision = 2;
    r.grouping = 3;
    r.leading_zero = true;
    r.negative_order = currency ? 1 : 1;
    r.positive_order = 0;
    r.decimal = sym(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol, u".");
    r.group = sym(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol, u",");
    r.currency = sym(icu::DecimalFormatSymbols::kCurrencySymbol, u"$");
    return r;
  }
  r.precision = o->precision < 0 ? 2 : o->precision;
  // 255 means unset: currency amounts then keep the leading zero, and plain numbers drop it, so
  // 0.5 at precision 2 prints as ".50".
  r.leading_zero = o->leading_zero == 255 ? currency : o->leading_zero != 0;
  r.grouping = o->grouping < 0 ? 3 : o->grouping;
  r.decimal = o->decimal_separator.length() ? std::u16string(o->decimal_separator.c_str()) : u".";
  r.group = o->grouping_separator.length() ? std::u16string(o->grouping_separator.c_str()) : u",";
  // Unset gives 0 for currency, whose default branch uses parentheses, and 1 for numbers, a
  // leading minus.
  r.negative_order = o->negative_order < 0 ? (currency ? 0 : 1) : o->negative_order;
  r.positive_order = o->positive_order < 0 ? 0 : o->positive_order;
  r.currency = std::u16string(o->currency.c_str());
  return r;
}

// The digits with rounding (half up), grouping and separators; no sign.
std::u16string digits_of(parsed_number n, const resolved_format& f) {
  // Rounds half up on the digit strings. At precision 2, "1234.567" keeps "56", and the dropped
  // "7" rounds up, so "123456" becomes "123457", which splits back into "1234" and "57".
  std::u16string frac = n.fraction;
  std::u16string integer = n.integer.empty() ? u"0" : n.integer;
  if (int(frac.size()) > f.precision) {
    bool up = frac[size_t(f.precision)] >= '5';
    frac.resize(size_t(f.precision));
    if (up) {
      std::u16string all = integer + frac;
      int k = int(all.size()) - 1;
      while (k >= 0 && all[size_t(k)] == '9') all[size_t(k--)] = '0';
      if (k < 0) all.insert(all.begin(), u'1');
      else ++all[size_t(k)];
      integer = all.substr(0, all.size() - frac.size());
      frac = all.substr(all.size() - frac.size());
    }
  }
  while (int(frac.size()) < f.precision) frac += u'0';
  // Strips leading zeros but keeps the last digit, so "007" becomes "7" and "000" becomes "0".
  size_t nz = 0;
  while (nz + 1 < integer.size() && integer[nz] == '0') ++nz;
  integer = integer.substr(nz);
  std::u16string out;
  // The zero integer part is dropped only when a fraction follows, so the text is never empty.
  if (integer == u"0" && !f.leading_zero && f.precision > 0) {
    // ".5" instead of "0.5"
  } else if (f.grouping > 0 && int(integer.size()) > f.grouping) {
    // The first group takes the remainder so the rest are full. "1234567" with grouping 3 has a
    // first group of 1, giving "1,234,567", and "123456" gives "123,456".
    size_t first = integer.size() % size_t(f.grouping);
    if (first == 0) first = size_t(f.grouping);
    out = integer.substr(0, first);
    for (size_t at = first; at < integer.size(); at += size_t(f.grouping)) out += f.group + integer.substr(at, size_t(f.grouping));
  } else {
    out = integer;
  }
  if (f.precision > 0) out += f.decimal + frac;
  return out;
}

// True when rounding left no nonzero digit, so "-0.001" at precision 2 prints "0.00" without a
// sign.
bool is_zero(const std::u16string& digits) {
  for (char16_t c : digits)
    if (c >= '1' && c <= '9') return false;
  return true;
}

}  // namespace

// Later locale_of calls with an empty name use this tag, but a language pair already cached by
// user_language does not change.
void set_default_locale(chars tag) {
  std::lock_guard<std::mutex> guard(locale_lock());
  default_locale_tag().assign(tag.start, tag.length);
}

// Maps the tag to a Windows locale id through ICU. An empty tag, a tag ICU cannot convert, or one
// with no known id gives 0x0400.
uint32_t locale_id(chars locale) {
  if (!locale.length) return 0x0400;
  std::string tag(locale.start, locale.length);
  char id[ULOC_FULLNAME_CAPACITY];
  UErrorCode status = U_ZERO_ERROR;
  uloc_forLanguageTag(tag.c_str(), id, sizeof id, nullptr, &status);
  if (U_FAILURE(status)) return 0x0400;
  uint32_t lcid = uloc_getLCID(id);
  return lcid ? lcid : 0x0400;
}

ustring format_date(int64_t ticks, chars locale, wchars format) {
  // Any format other than empty, "short" or "long" goes through the picture translator.
  if (format.length && !(format == wchars(u"short")) && !(format == wchars(u"long")))
    return format_picture(ticks, locale, format);
  // "long" picks ICU's full date style; "short" and empty pick the short style.
  bool long_form = format == wchars(u"long");
  std::unique_ptr<icu::DateFormat> f(
      icu::DateFormat::createDateInstance(long_form ? icu::DateFormat::kFull : icu::DateFormat::kShort, locale_of(locale)));
  return format_with(f.get(), ticks);
}

ustring format_time(int64_t ticks, chars locale, wchars format) {
  if (format.length && !(format == wchars(u"short")) && !(format == wchars(u"long")))
    return format_picture(ticks, locale, format);
  // For times, "long" maps to ICU's medium style, not the full one.
  bool long_form = format == wchars(u"long");
  std::unique_ptr<icu::DateFormat> f(
      icu::DateFormat::createTimeInstance(long_form ? icu::DateFormat::kMedium : icu::DateFormat::kShort, locale_of(locale)));
  return format_with(f.get(), ticks);
}

ustring format_date_time(int64_t ticks, chars locale, unsigned parts, int length) {
  ustring out;
  // When both bits are set, the date and time are joined by one space. With neither bit set the
  // result is empty. Any nonzero length means long form.
  if (parts & 1) out = format_date(ticks, locale, length ? wchars(u"long") : wchars(u"short"));
  if (parts & 2) {
    if (out.length()) out.append(u' ');
    out.append(format_time(ticks, locale, length ? wchars(u"long") : wchars(u"short")).to_slice());
  }
  return out;
}

ustring format_date_picture(int64_t ticks, chars locale, wchars picture) { return format_picture(ticks, locale, picture); }

ustring format_number(wchars number, chars locale, const number_format* options) {
  parsed_number n;
  // Text that does not parse comes back unchanged.
  if (!parse_number_text(number, n)) return ustring(number);
  resolved_format f = resolve(options, locale, false);
  std::u16string d = digits_of(n, f);
  // A negative input that rounds to zero loses its sign.
  bool negative = n.negative && !is_zero(d);
  if (!negative) return ustring(d.c_str());
  std::u16string out;
  // "-1234.5" with no options gives "-1,234.50" through the default branch, and order 0 would give
  // "(1,234.50)".
  switch (f.negative_order) {
    case 0: out = u"(" + d + u")"; break;
    case 2: out = u"- " + d; break;
    case 3: out = d + u"-"; break;
    case 4: out = d + u" -"; break;
    default: out = u"-" + d; break;
  }
  return ustring(out.c_str());
}

ustring format_currency(wchars number, chars locale, const number_format* options) {
  parsed_number n;
  if (!parse_number_text(number, n)) return ustring(number);
  // Without options, ICU's currency formatter does the symbol, placement and rounding. The
  // validated text is narrowed to ASCII for std::stod, which works because parse_number_text
  // accepts only ASCII.
  if (!options) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> f(icu::NumberFormat::createCurrencyInstance(locale_of(locale), status));
    if (U_FAILURE(status) || !f) return ustring(number);
    std::string ascii;
    for (char16_t c : number) ascii += char(c);
    icu::UnicodeString out;
    f->format(std::stod(ascii), out);
    return from_icu(out);
  }
  resolved_format f = resolve(options, locale, true);
  std::u16string d = digits_of(n, f);
  const std::u16string& c = f.currency;
  std::u16string out;
  if (!(n.negative && !is_zero(d))) {
    // Order 0 puts the symbol first with no space, as in "$5.00". Order 1 puts it after, and
    // orders 2 and 3 add a space.
    switch (f.positive_order) {
      case 1: out = d + c; break;
      case 2: out = c + u" " + d; break;
      case 3: out = d + u" " + c; break;
      default: out = c + d; break;
    }
    return ustring(out.c_str());
  }
  // Orders 1 to 15 place the minus, symbol and space in fixed arrangements. Order 0 and any
  // unknown value wrap symbol and digits in parentheses, e.g. "($5.00)".
  switch (f.negative_order) {
    case 1: out = u"-" + c + d; break;
    case 2: out = c + u"-" + d; break;
    case 3: out = c + d + u"-"; break;
    case 4: out = u"(" + d + c + u")"; break;
    case 5: out = u"-" + d + c; break;
    case 6: out = d + u"-" + c; break;
    case 7: out = d + c + u"-"; break;
    case 8: out = u"-" + d + u" " + c; break;
    case 9: out = u"-" + c + u" " + d; break;
    case 10: out = d + u" " + c + u"-"; break;
    case 11: out = c + u" " + d + u"-"; break;
    case 12: out = c + u" -" + d; break;
    case 13: out = d + u"- " + c; break;
    case 14: out = u"(" + c + u" " + d + u")"; break;
    case 15: out = u"(" + d + u" " + c + u")"; break;
    default: out = u"(" + c + d + u")"; break;
  }
  return ustring(out.c_str());
}

// A parse error reported through the callback, or a result that is not a map, gives false and
// leaves out untouched. Otherwise every field is written, and missing keys take fixed defaults,
// never the -1 and 255 unset markers.
bool parse_number_format(wchars text, number_format& out) {
  wchars s = text;
  bool failed = false;
  value map = xjson::parse(s, true, [&](const ustring&) { failed = true; });
  if (failed || !map.is_map()) return false;
  auto item = [&](const char* name) { return map.get_item(value::make_symbol(chars::from_cstr(name))); };
  auto text_of = [&](const char* name, const char16_t* fallback) {
    value v = item(name);
    return v.is_undefined() ? ustring(fallback) : to_string(v);
  };
  auto int_of = [&](const char* name, int fallback) {
    value v = item(name);
    return v.is_undefined() ? fallback : v.get_int(fallback);
  };
  out.currency = text_of("currency", u"$");
  out.decimal_separator = text_of("decimal-sep", u".");
  out.grouping = int_of("grouping", 3);
  out.grouping_separator = text_of("grouping-sep", u",");
  value lz = item("leading-zero");
  out.leading_zero = lz.is_undefined() ? 0 : (lz.get_bool(false) ? 1 : 0);
  out.negative_order = int_of("negative-order", 0);
  out.positive_order = int_of("positive-order", 0);
  out.precision = int_of("precision", 2);
  return true;
}

int locale_first_day_of_week(chars locale) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> cal(icu::Calendar::createInstance(locale_of(locale), status));
  if (U_FAILURE(status)) return 0;
  // ICU numbers days 1 Sunday to 7 Saturday. (first + 5) % 7 turns Monday's 2 into 0 and Sunday's
  // 1 into 6.
  int first = cal->getFirstDayOfWeek(status);  // 1 Sunday ... 7 Saturday
  return (first + 5) % 7;
}

bool locale_date_order(chars locale, int& order, char16_t& separator) {
  std::unique_ptr<icu::DateFormat> f(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale_of(locale)));
  auto* simple = dynamic_cast<icu::SimpleDateFormat*>(f.get());
  if (!simple) return false;
  icu::UnicodeString pattern;
  simple->toPattern(pattern);
  int y = pattern.indexOf(u'y'), m = pattern.indexOf(u'M'), d = pattern.indexOf(u'd');
  // The order follows where y, M and d first occur in the short pattern. "dd.MM.yy" gives 1 with
  // separator '.', and "y/M/d" gives 2 with '/'.
  order = (y >= 0 && y < m && y < d) ? 2 : (d >= 0 && d < m) ? 1 : 0;
  // Stays '/' when the pattern holds only letters and quotes.
  separator = u'/';
  for (int i = 0; i < pattern.length(); ++i) {
    char16_t c = pattern.charAt(i);
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) && c != '\'') {
      separator = c;
      break;
    }
  }
  return true;
}

bool locale_time_info(chars locale, bool& h24, int& am_pm_position, ustring& am, ustring& pm) {
  std::unique_ptr<icu::DateFormat> f(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale_of(locale)));
  auto* simple = dynamic_cast<icu::SimpleDateFormat*>(f.get());
  if (!simple) return false;
  icu::UnicodeString pattern;
  simple->toPattern(pattern);
  // A 24-hour clock is detected from H or k fields. Position 1 means the marker comes before the h
  // hour field.
  h24 = pattern.indexOf(u'H') >= 0 || pattern.indexOf(u'k') >= 0;
  int a = pattern.indexOf(u'a');
  int h = pattern.indexOf(u'h');
  am_pm_position = a >= 0 && h >= 0 && a < h ? 1 : 0;
  const icu::DateFormatSymbols* symbols = simple->getDateFormatSymbols();
  int32_t count = 0;
  const icu::UnicodeString* marks = symbols->getAmPmStrings(count);
  // Marker texts are cut to at most 12 UTF-16 units, and a missing marker gives empty text.
  am = count > 0 ? from_icu(marks[0].tempSubString(0, 12)) : ustring();
  pm = count > 1 ? from_icu(marks[1].tempSubString(0, 12)) : ustring();
  return true;
}

ustring locale_name_item(chars locale, int index, int max_length) {
  UErrorCode status = U_ZERO_ERROR;
  icu::DateFormatSymbols symbols(locale_of(locale), status);
  // Indices outside 0 to 30, or a failure to load the symbols, give empty text.
  if (U_FAILURE(status) || index < 0 || index > 30) return ustring();
  int32_t count = 0;
  icu::UnicodeString name;
  if (index < 7) {
    const icu::UnicodeString* days = symbols.getShortWeekdays(count);  // 1 Sunday ... 7 Saturday
    // Index 0 is Monday, which maps to ICU's 2, and index 6 is Sunday, ICU's 1. The count check
    // guards the array read.
    int icu_day = index == 6 ? 1 : index + 2;
    if (icu_day < count) name = days[icu_day];
  } else if (index < 19) {
    const icu::UnicodeString* months = symbols.getMonths(count);
    if (index - 7 < count) name = months[index - 7];
  } else {
    const icu::UnicodeString* months = symbols.getShortMonths(count);
    if (index - 19 < count) name = months[index - 19];
  }
  // Names are cut only for max_length 1 to 63; any other value keeps the full name.
  if (max_length >= 1 && max_length <= 63 && name.length() > max_length) name.truncate(max_length);
  return from_icu(name);
}

namespace {
// Keeps the pair once read, so later calls do not consult the locale again.
struct language_cache {
  std::mutex lock;
  bool cached = false;
  ustring language, country;
};
language_cache& the_language_cache() {
  static language_cache cache;
  return cache;
}
}  // namespace

void user_language(ustring& language, ustring& country) {
  language_cache& c = the_language_cache();
  std::lock_guard<std::mutex> guard(c.lock);
  // Filled from the default locale on first use. After that, only set_user_language changes the
  // answer.
  if (!c.cached) {
    icu::Locale l = locale_of(chars());
    c.language = from_ansi(chars::from_cstr(l.getLanguage()));
    c.country = from_ansi(chars::from_cstr(l.getCountry()));
    c.cached = true;
  }
  language = c.language;
  country = c.country;
}

// Marks the cache filled, so user_language no longer reads the locale.
void set_user_language(const ustring& language, const ustring& country) {
  language_cache& c = the_language_cache();
  std::lock_guard<std::mutex> guard(c.lock);
  c.language = language;
  c.country = country;
  c.cached = true;
}

}  // namespace tool
