/*
 * Reads text held in char or char16_t slices without copying: code points, code point movement,
 * lines, trimming, delimiter tokens, integers and reals. Readers take the slice by reference and
 * advance it past what they consumed, so reads can be chained. The public number readers are
 * instantiations of parse_signed and parse_real_t over a character type and accumulator width.
 * compare_locale alone uses ICU.
 */
#include "engine/foundation/text_scan.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include <unicode/coll.h>
#include <unicode/locid.h>

namespace tool {
namespace {

// The cast keeps bytes above 0x7F from reaching isspace as negative values.
bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool is_space(char16_t c) { return std::iswspace(wint_t(c)) != 0; }

template <typename C>
slice<C> trim_left_t(slice<C> s) {
  while (s.length && is_space(s.start[0])) s.advance(1);
  return s;
}
template <typename C>
slice<C> trim_right_t(slice<C> s) {
  while (s.length && is_space(s.start[s.length - 1])) --s.length;
  return s;
}

int hex_value(uint32_t c) {
  if (c >= '0' && c <= '9') return int(c - '0');
  if (c >= 'a' && c <= 'f') return int(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
  return -1;
}

// Spaces after any sign are skipped here. With radix 0, "0x" plus a hex digit picks 16; any other
// leading 0 picks 8 and counts as a digit, so a bare "0" succeeds. Digits at or above the radix
// end the number, so "09" reads 0 and leaves "9".
template <typename C, typename U>
bool parse_unsigned(slice<C>& s, int radix, U& value) {
  while (s.length && is_space(s.start[0])) s.advance(1);
  bool digits = false;
  if (radix == 0) {
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && hex_value(s[2]) >= 0) {
      radix = 16;
      s.advance(2);
      digits = true;
    } else if (s[0] == '0') {
      radix = 8;
      s.advance(1);
      digits = true;
    } else {
      radix = 10;
    }
  } else if (radix == 16 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.advance(2);
  }
  U v = 0;
  while (s.length) {
    uint32_t c = uint32_t(s.start[0]);
    int d;
    if (radix == 16) {
      d = hex_value(c);
    } else {
      d = c >= '0' && c <= '9' ? int(c - '0') : -1;
      if (d >= radix) d = -1;
    }
    if (d < 0) break;
    v = U(v * U(radix) + U(d));  // wraps on overflow, as callers expect
    digits = true;
    s.advance(1);
  }
  value = v;
  return digits;
}

// Negating in the unsigned type lets "-2147483648" reach INT_MIN, since 2147483648 negated as
// uint32_t is itself. out is written only on success.
template <typename C, typename S, typename U>
bool parse_signed(slice<C>& s, int radix, S& out) {
  bool negative = false;
  if (s[0] == '-' || s[0] == '+') {
    negative = s[0] == '-';
    s.advance(1);
  }
  U v = 0;
  if (!parse_unsigned<C, U>(s, radix, v)) return false;
  out = S(negative ? U(0) - v : v);
  return true;
}

// Accumulates in F (float or double); exponents out of range saturate by sign.
template <typename F, typename C>
double parse_real_t(slice<C>& s, double default_value, bool* consumed_any = nullptr) {
  const C* begin = s.start;
  bool negative = false;
  if (s[0] == '+' || s[0] == '-') {
    negative = s[0] == '-';
    s.advance(1);
  }
  // All digits gather into one integer sum while e counts fraction digits: "4.5e2" gives sum 45
  // and e -1, the exponent lifts e to 1, giving 450.
  F sum = 0;
  int digits = 0;
  long e = 0;
  while (s.length && s[0] >= '0' && s[0] <= '9') {
    sum = sum * F(10) + F(s[0] - '0');
    ++digits;
    s.advance(1);
  }
  // A dot followed by another dot is left unread, so "1..5" stops after 1.
  if (s[0] == '.') {
    if (s.length == 1) {
      s.advance(1);
    } else if (s[1] != '.') {
      s.advance(1);
      while (s.length && s[0] >= '0' && s[0] <= '9') {
        sum = sum * F(10) + F(s[0] - '0');
        ++digits;
        --e;
        s.advance(1);
      }
    }
  }
  if (consumed_any) *consumed_any = s.start != begin;
  if (!digits) return default_value;
  if (s[0] == 'e' || s[0] == 'E') {
    slice<C> save = s;
    s.advance(1);
    bool negative_exp = false;
    if (s[0] == '+' || s[0] == '-') {
      negative_exp = s[0] == '-';
      s.advance(1);
    }
    long exp = 0;
    bool exp_digits = false;
    while (s.length && s[0] >= '0' && s[0] <= '9') {
      // The cap keeps exp from overflowing on very long exponents.
      if (exp < 100000) exp = exp * 10 + long(s[0] - '0');
      exp_digits = true;
      s.advance(1);
    }
    if (exp_digits) {
      e += negative_exp ? -exp : exp;
    } else {
      s = save;  // the 'e' is not part of the number
    }
  }
  if (e > 1024) return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  if (e < -1021 && sum != 0) {
    // Far below the smallest double: the value is zero, not infinity.
    return negative ? -0.0 : 0.0;
  }
  F result = negative ? -sum : sum;
  F factor = 10;
  // Squaring gives 10^|e|: factor runs 10, 100, 10^4, and each set bit applies it, so e = 5 uses
  // 10 and 10^4.
  for (unsigned long m = static_cast<unsigned long>(e < 0 ? -e : e); m; m >>= 1) {
    if (m & 1) result = e > 0 ? result * factor : result / factor;
    factor *= factor;
  }
  return double(result);
}

}  // namespace

// (u << 10) + v - 0x35FDC00 equals ((u - 0xD800) << 10) + (v - 0xDC00) + 0x10000, so D83D DE00
// gives 0x1F600.
uint32_t pop_code_point(wchars& s) {
  if (!s.length) return 0;
  uint32_t u = s.pop_front();
  if (u < 0xD800 || u > 0xDBFF) return u;
  if (!s.length) return 0;
  uint32_t v = s.pop_front();
  return (u << 10) + v - 0x35FDC00;
}

uint32_t pop_utf8_code_point(chars& s) {
  if (!s.length) return 0;
  // The lead byte gives the continuation count and the first bits: E2 82 AC builds 0x2000 | 0x80 |
  // 0x2C = 0x20AC.
  uint32_t b = static_cast<unsigned char>(s.pop_front());
  if (b < 0x80) return b;
  int need;
  uint32_t cp;
  if ((b & 0xE0) == 0xC0) {
    need = 1;
    cp = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    need = 2;
    cp = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    need = 3;
    cp = b & 0x07;
  } else {
    return '?';
  }
  for (int i = 0; i < need; ++i) {
    uint32_t c = static_cast<unsigned char>(s.pop_front());
    if ((c & 0xC0) != 0x80) return '?';
    cp = (cp << 6) | (c & 0x3F);
  }
  return need == 2 ? (cp & 0xFFFF) : cp;
}

bool move_by_code_points(wchars text, int count, int& position) {
  // INT_MIN is refused because negating it overflows.
  if (count == std::numeric_limits<int>::min()) return false;
  int len = int(text.length);
  if (count >= 0) {
    for (int i = 0; i < count; ++i) {
      if (position >= len) return false;
      uint32_t u = text.start[position];
      // A surrogate pair is one step, so in [a, D83D, DE00, b] position 1 moves to 3; reaching the
      // end succeeds only on the last step.
      position += (u >= 0xD800 && u <= 0xDBFF) ? 2 : 1;
      if (position >= len) {
        position = len;
        return i + 1 == count;
      }
    }
    return true;
  }
  for (int i = 0; i < -count; ++i) {
    if (position <= 0) {
      position = 0;
      return false;
    }
    --position;
    if (position > 0 && text.start[position] >= 0xDC00 && text.start[position] <= 0xDFFF) --position;
  }
  return true;
}

// A last line without a break empties s, so "a\n" yields one line and no empty one after it.
bool pop_line(wchars& s, wchars& line) {
  if (!s.length) return false;
  for (size_t i = 0; i < s.length; ++i) {
    char16_t c = s.start[i];
    if (c == '\r' || c == '\n') {
      line = wchars(s.start, i);
      size_t skip = (c == '\r' && i + 1 < s.length && s.start[i + 1] == '\n') ? 2 : 1;
      s.advance(i + skip);
      return true;
    }
  }
  line = s;
  s = wchars();
  return true;
}

chars trim(chars s) { return trim_right_t(trim_left_t(s)); }
wchars trim(wchars s) { return trim_right_t(trim_left_t(s)); }
chars trim_left(chars s) { return trim_left_t(s); }
chars trim_right(chars s) { return trim_right_t(s); }
wchars trim_left(wchars s) { return trim_left_t(s); }
wchars trim_right(wchars s) { return trim_right_t(s); }

tokenizer::tokenizer(const char* text, size_t length, const char* delimiters, size_t delimiter_count)
    : pos_(text), token_start_(text), token_end_(text), end_(text + length), delimiters_(delimiters, delimiter_count) {
  scan();
}

// Steps past the delimiter ending the token, so ",a" yields an empty token then "a", and a
// trailing delimiter yields no empty token.
void tokenizer::scan() {
  token_start_ = pos_;
  while (pos_ < end_ && !delimiters_.contains_char(*pos_)) ++pos_;
  token_end_ = pos_;
  if (pos_ < end_) ++pos_;  // past the delimiter that ended the token
}

bool tokenizer::next(chars& token) {
  if (token_start_ >= end_) return false;
  token = chars(token_start_, size_t(token_end_ - token_start_));
  scan();
  return true;
}

bool to_int(chars& s, int radix, int& out) { return parse_signed<char, int, uint32_t>(s, radix, out); }
bool to_int(wchars& s, int radix, int& out) { return parse_signed<char16_t, int, uint32_t>(s, radix, out); }
bool to_int64(wchars& s, int radix, int64_t& out) { return parse_signed<char16_t, int64_t, uint64_t>(s, radix, out); }
bool to_int64(chars& s, int radix, int64_t& out) { return parse_signed<char, int64_t, uint64_t>(s, radix, out); }

int64_t parse_int64(wchars s, int radix) {
  int64_t v = 0;
  return to_int64(s, radix, v) ? v : 0;
}

int parse_int_cstr(const char16_t* text, int radix) {
  wchars s = wchars::from_cstr(text);
  int v = 0;
  return to_int(s, radix, v) ? v : 0;
}

// Float accumulation loses precision on long digit runs that the _double forms keep.
double parse_real(wchars& s, double d) { return parse_real_t<float>(s, d); }
double parse_real(chars& s, double d) { return parse_real_t<float>(s, d); }
double parse_real_double(wchars& s, double d) { return parse_real_t<double>(s, d); }
double parse_real_double(chars& s, double d) { return parse_real_t<double>(s, d); }

bool try_parse_real(wchars& s, double& out) {
  bool consumed = false;
  out = parse_real_t<double>(s, 0, &consumed);
  return consumed;
}

double parse_real_cstr(const char16_t* text) {
  wchars s = wchars::from_cstr(text);
  double v = 0;
  return try_parse_real(s, v) ? v : 0;
}

// An empty tag takes the default locale; secondary strength ignores case but not accents. A
// collator is made per call.
int compare_locale(wchars a, wchars b, bool ignore_case, chars language_tag) {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale = language_tag.length
                           ? icu::Locale::forLanguageTag(std::string(language_tag.start, language_tag.length), status)
                           : icu::Locale::getDefault();
  if (U_FAILURE(status)) return -2;
  std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
  if (U_FAILURE(status) || !collator) return -2;
  if (ignore_case) collator->setStrength(icu::Collator::SECONDARY);
  UCollationResult r = collator->compare(reinterpret_cast<const UChar*>(a.start), int32_t(a.length),
                                         reinterpret_cast<const UChar*>(b.start), int32_t(b.length), status);
  if (U_FAILURE(status)) return -2;
  return r == UCOL_LESS ? -1 : r == UCOL_EQUAL ? 0 : 1;
}

}  // namespace tool
