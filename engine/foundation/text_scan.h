// Scanning text through slices: code points, lines, trimming, tokens and numbers.
// Nothing here allocates (but the locale comparison) and nothing raises.
#pragma once

#include <cstdint>
#include <cwctype>

#include "engine/foundation/slice.h"

namespace tool {

// The first code point; a high surrogate at the very end is consumed and reads 0.
uint32_t pop_code_point(wchars& s);
// Malformed sequences read '?'; the bytes up to the failing one stay consumed.
uint32_t pop_utf8_code_point(chars& s);
// Moves a unit position by code points; true when the whole count was moved.
bool move_by_code_points(wchars text, int count, int& position);
// Splits off the text up to CR, LF or CR LF.
bool pop_line(wchars& s, wchars& line);

chars trim(chars s);
wchars trim(wchars s);
chars trim_left(chars s);
chars trim_right(chars s);
wchars trim_left(wchars s);
wchars trim_right(wchars s);
template <typename P>
wchars trim_front_if(wchars s, P&& predicate) {
  while (s.length && predicate(s.start[0])) s.advance(1);
  return s;
}
template <typename P>
wchars trim_back_if(wchars s, P&& predicate) {
  while (s.length && predicate(s.start[s.length - 1])) --s.length;
  return s;
}
template <typename T>
T limit(T value, T min, T max) {
  if (min >= max) return min;
  return value < min ? min : (value > max ? max : value);
}

// Tokens are the runs between delimiter bytes; adjacent delimiters give empty tokens.
class tokenizer {
public:
  tokenizer(const char* text, size_t length, const char* delimiters, size_t delimiter_count);
  bool next(chars& token);

private:
  void scan();
  const char* pos_;
  const char* token_start_;
  const char* token_end_;
  const char* end_;
  chars delimiters_;
  bool done_ = false;
};

// Integers: optional sign first, then white space, radix 0 picks 0x / 0 / decimal. The
// slice advances past what was read; false (output untouched) when no digit was read.
bool to_int(chars& s, int radix, int& out);
bool to_int(wchars& s, int radix, int& out);
bool to_int64(wchars& s, int radix, int64_t& out);
bool to_int64(chars& s, int radix, int64_t& out);
int64_t parse_int64(wchars s, int radix);
int parse_int_cstr(const char16_t* text, int radix);

// Reals: the default when no digit; single-precision accumulation unless named double.
double parse_real(wchars& s, double default_value);
double parse_real(chars& s, double default_value);
double parse_real_double(wchars& s, double default_value);
double parse_real_double(chars& s, double default_value);
bool try_parse_real(wchars& s, double& out);
double parse_real_cstr(const char16_t* text);

// Locale collation: -1, 0 or 1; -2 when the comparison cannot be made.
int compare_locale(wchars a, wchars b, bool ignore_case, chars language_tag);

}  // namespace tool
