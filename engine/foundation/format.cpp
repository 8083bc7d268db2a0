/*
 * Implements one printf-style formatter for both 8-bit and UTF-16 output. Each entry point builds
 * an output sink (a bounded buffer writer, a stream callback or a growing array). print_formatted
 * then walks the format, parses each % directive into a directive record, takes the matching
 * argument from the va_list and hands it to put_integer, put_text or put_real, which emit padded
 * units through the sink. The sink counts only units its callback accepts, and that count is what
 * the entry points return and what %n stores. roman_numeral and alpha_numeral are separate helpers
 * for list-numbering text.
 */
#include "engine/foundation/format.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace tool {
namespace {

template <typename C>
struct output {
  // Answers whether the unit was accepted; count grows only on acceptance, so a stream that
  // refuses units lowers the reported total.
  std::function<bool(C)> put;
  int count = 0;
  void unit(C c) {
    if (put(c)) ++count;
  }
  void repeat(C c, int n) {
    for (int i = 0; i < n; ++i) unit(c);
  }
};

struct directive {
  bool left = false, plus = false, space = false, zero = false;
  int width = 0;
  // -1 means no precision was given; put_real then uses 6 digits and put_integer adds no zeros.
  int precision = -1;
  int length = 0;  // 0 none, 'h', 'l', 'L', 'q' (ll)
};

template <typename C>
void put_integer(output<C>& out, const directive& s, uint64_t magnitude, bool negative, bool is_signed, int radix,
                 bool upper) {
  // 24 slots suffice because the longest output, octal of 2^64-1, has 22 digits.
  char digits[24];
  int n = 0;
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  // A do-while, so a magnitude of zero still yields the digit "0"; digits are stored least
  // significant first and emitted in reverse below.
  do {
    digits[n++] = set[magnitude % unsigned(radix)];
    magnitude /= unsigned(radix);
  } while (magnitude);
  char sign = 0;
  // Only signed conversions carry a sign; '-' wins over '+', which wins over the space flag.
  if (is_signed) sign = negative ? '-' : s.plus ? '+' : s.space ? ' ' : 0;
  // z is the count of zeros needed to reach the precision, w the spaces left after sign and
  // digits; width 8, precision 5, value -42 gives n 2, z 3, w 2 and so "  -00042".
  int p = s.precision < 0 ? 0 : s.precision;
  int z = p > n ? p - n : 0;
  int w = s.width - (p > n ? p : n) - (sign ? 1 : 0);
  if (w < 0) w = 0;
  // With the 0 flag the spare width becomes zeros after the sign: width 6, value -42 gives z 3, w
  // 0, "-00042"; a precision does not cancel the flag here.
  if (s.zero) {
    if (w > z) z = w;
    w = 0;
  }
  if (!s.left) out.repeat(' ', w);
  if (sign) out.unit(C(sign));
  out.repeat('0', z);
  while (n) out.unit(C(digits[--n]));
  if (s.left) out.repeat(' ', w);
}

template <typename C, typename T>
void put_text(output<C>& out, const directive& s, const T* text, size_t length) {
  // Precision caps how many units are shown, and width counts only the shown units.
  size_t shown = s.precision >= 0 && size_t(s.precision) < length ? size_t(s.precision) : length;
  int fill = s.width > int(shown) ? s.width - int(shown) : 0;
  if (!s.left) out.repeat(' ', fill);
  for (size_t i = 0; i < shown; ++i) out.unit(C(text[i]));
  if (s.left) out.repeat(' ', fill);
}

template <typename C>
void put_real(output<C>& out, const directive& s, double x, bool trim_zeros) {
  // NaN ignores sign, width and flags.
  if (std::isnan(x)) {
    for (const char* p = "#NAN"; *p; ++p) out.unit(C(*p));
    return;
  }
  // Precision is capped at 16 so the scaled fraction fits a long long and the 20-byte frac_digits
  // buffer.
  int p = s.precision < 0 ? 6 : (s.precision > 16 ? 16 : s.precision);
  char sign = 0;
  // x != 0 keeps negative zero out, so -0.0 prints as zero and may take '+' or ' '.
  if (std::signbit(x) && x != 0) {
    sign = '-';
    x = -x;
  } else if (s.plus) {
    sign = '+';
  } else if (s.space) {
    sign = ' ';
  }
  if (std::isinf(x)) {
    if (sign) out.unit(C(sign));
    for (const char* q = "#INF"; *q; ++q) out.unit(C(*q));
    return;
  }
  // The fraction is rounded half up to p digits, carrying into the integer part: 2.9996 with p 3
  // gives floor(999.6 + 0.5) = 1000, which equals scale, so r becomes 0 and integer 3, printing
  // "3.000".
  long double integer = std::floor((long double)x);
  long double fraction = (long double)x - integer;
  long double scale = std::pow(10.0L, p);
  long double r = std::floor(fraction * scale + 0.5L);
  if (r >= scale) {
    r -= scale;
    integer += 1;
  }
  // 400 bytes hold the integer digits of the largest finite double, about 309 digits.
  char int_digits[400];
  int ni = std::snprintf(int_digits, sizeof int_digits, "%.0Lf", integer);
  char frac_digits[20];
  // Zero-pads r to p digits, so 0.05 at p 2 prints "05" rather than "5".
  std::snprintf(frac_digits, sizeof frac_digits, "%0*lld", p, (long long)r);
  int nf = p;
  if (trim_zeros)
    while (nf > 0 && frac_digits[nf - 1] == '0') --nf;
  // pad is the width left after the sign, the integer digits, the point and p fraction digits.
  int pad = s.width - ni - p - 1 - (sign ? 1 : 0);
  if (pad < 0) pad = 0;
  // With the 0 flag the sign comes before the zero padding and nothing pads on the right, so the
  // left flag has no effect.
  if (s.zero) {
    if (sign) out.unit(C(sign));
    out.repeat('0', pad);
  } else {
    if (!s.left) out.repeat(' ', pad);
    if (sign) out.unit(C(sign));
  }
  for (int i = 0; i < ni; ++i) out.unit(C(int_digits[i]));
  if (nf > 0) {
    out.unit(C('.'));
    for (int i = 0; i < nf; ++i) out.unit(C(frac_digits[i]));
  }
  if (!s.zero && s.left) out.repeat(' ', pad);
}

// The other width's text, converted through the ANSI code page (UTF-8 here).
void put_other_text(output<char>& out, const directive& s, const char16_t* text) {
  // Converted first, so width and precision count units of the output width, not of the source
  // text.
  string narrow = to_ansi(wchars::from_cstr(text));
  put_text(out, s, narrow.c_str(), narrow.size());
}
void put_other_text(output<char16_t>& out, const directive& s, const char* text) {
  ustring wide = from_ansi(chars::from_cstr(text));
  put_text(out, s, wide.c_str(), wide.size());
}

// The unit type of the opposite width: char16_t for 8-bit output, char for UTF-16 output.
template <typename C>
using other_t = std::conditional_t<sizeof(C) == 1, char16_t, char>;

template <typename C>
int print_formatted(output<C>& out, const C* f, va_list args) {
  // Printed in place of a null %s or %S pointer.
  static const C null_text[] = {'<', 'N', 'U', 'L', 'L', '>', 0};
  while (*f) {
    if (*f != '%') {
      out.unit(*f++);
      continue;
    }
    ++f;
    directive s;
    // Flags may come in any order and repeat; '#' is accepted and ignored.
    for (;; ++f) {
      if (*f == '-') s.left = true;
      else if (*f == '+') s.plus = true;
      else if (*f == ' ') s.space = true;
      else if (*f == '#') continue;
      else if (*f == '0') s.zero = true;
      else break;
    }
    // A negative * width means left-justify with its magnitude, as in C printf.
    if (*f == '*') {
      s.width = va_arg(args, int);
      if (s.width < 0) {
        s.left = true;
        s.width = -s.width;
      }
      ++f;
    } else {
      while (*f >= '0' && *f <= '9') s.width = s.width * 10 + (*f++ - '0');
    }
    // A '.' followed by neither '*' nor a digit leaves precision at -1.
    if (*f == '.') {
      ++f;
      if (*f == '*') {
        // A negative * precision stays negative and so counts as unset.
        s.precision = va_arg(args, int);
        ++f;
      } else if (*f >= '0' && *f <= '9') {
        s.precision = 0;
        while (*f >= '0' && *f <= '9') s.precision = s.precision * 10 + (*f++ - '0');
      }
    }
    // "ll" is tested before "l" so that "lld" becomes 'q'; 'L' is parsed, but no conversion below
    // reads it.
    if (*f == 'h') s.length = 'h', ++f;
    else if (*f == 'l' && f[1] == 'l') s.length = 'q', f += 2;
    else if (*f == 'l') s.length = 'l', ++f;
    else if (*f == 'L') s.length = 'L', ++f;
    C conv = *f;
    if (!conv) break;  // a directive cut short by the end produces nothing
    ++f;
    switch (conv) {
      case '%':
        out.unit(C('%'));
        break;
      case 'd': case 'i': {
        // The magnitude is taken in unsigned arithmetic, so even the most negative int64 value
        // gets its exact magnitude.
        int64_t v = s.length == 'q' ? va_arg(args, long long) : s.length == 'l' ? va_arg(args, long) : va_arg(args, int);
        put_integer(out, s, v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v), v < 0, true, 10, false);
        break;
      }
      case 'u': case 'o': case 'x': case 'X': {
        // With 'h' the value is cut to 16 bits: %hx of 0x12345 prints "2345".
        uint64_t v = s.length == 'q'   ? va_arg(args, unsigned long long)
                     : s.length == 'l' ? va_arg(args, unsigned long)
                     : s.length == 'h' ? uint16_t(va_arg(args, unsigned))
                                       : va_arg(args, unsigned);
        put_integer(out, s, v, false, false, conv == 'u' ? 10 : conv == 'o' ? 8 : 16, conv == 'X');
        break;
      }
      case 'p':
        // Pointers print as plain lowercase hex with no prefix.
        put_integer(out, s, uint64_t(reinterpret_cast<uintptr_t>(va_arg(args, void*))), false, false, 16, false);
        break;
      case 'c':
        // %c reads an int, because char arguments are promoted through varargs, then narrows it to
        // the unit type.
        out.unit(C(va_arg(args, int)));
        break;
      case 'C': {
        // For 8-bit output a code above 126 goes through to_ansi as one UTF-16 unit and may yield
        // several bytes; for UTF-16 output any code above 126 becomes '?'.
        unsigned v = unsigned(va_arg(args, int));
        if (sizeof(C) == 1 && v > 126) {
          char16_t unit[2] = {char16_t(v), 0};
          string bytes = to_ansi(wchars(unit, 1));
          for (char b : bytes.view()) out.unit(C(b));
        } else {
          out.unit(C(v > 126 && sizeof(C) == 2 ? '?' : v));
        }
        break;
      }
      case 's': {
        const C* text = va_arg(args, const C*);
        if (!text) text = null_text;
        put_text(out, s, text, slice<C>::from_cstr(text).length);
        break;
      }
      case 'S': {
        const other_t<C>* text = va_arg(args, const other_t<C>*);
        // 6 is the length of "<NULL>".
        if (!text) put_text(out, s, null_text, 6);
        else put_other_text(out, s, text);
        break;
      }
      case 'f': case 'e': case 'E':
        put_real(out, s, va_arg(args, double), false);
        break;
      case 'g': case 'G':
        put_real(out, s, va_arg(args, double), true);
        break;
      case 'n': {
        void* target = va_arg(args, void*);
        // Stores the count of accepted units so far; h selects a 16-bit target, ll a 64-bit one,
        // and everything else a 32-bit one.
        if (s.length == 'h') *static_cast<int16_t*>(target) = int16_t(out.count);
        else if (s.length == 'q') *static_cast<int64_t*>(target) = out.count;
        else *static_cast<int32_t*>(target) = out.count;
        break;
      }
      // %w consumes the next format unit, if any, and prints nothing.
      case 'w':
        if (*f) ++f;
        break;
      // Unknown conversions consume no argument and print nothing.
      default:
        break;
    }
  }
  return out.count;
}

template <typename C>
int to_buffer(C* buffer, size_t size, const C* format, va_list args) {
  output<C> out;
  size_t at = 0;
  // Always accepts and keeps counting past size, so n is the full length even when the text is
  // cut.
  out.put = [&](C c) {
    if (at < size) buffer[at] = c;
    ++at;
    return true;
  };
  int n = print_formatted(out, format, args);
  // The terminator goes at n or size - 1, whichever is smaller: size 4 with "hello" stores "hel"
  // plus the terminator and returns 5; size 0 writes nothing.
  if (size) buffer[size_t(n) < size - 1 ? size_t(n) : size - 1] = 0;
  return n;
}

template <typename C>
string_t<C> to_string(const C* format, va_list args) {
  // Units collect in a growing array and are copied into the string once at the end.
  array<C> units;
  output<C> out;
  out.put = [&](C c) {
    units.push(c);
    return true;
  };
  print_formatted(out, format, args);
  return string_t<C>(units.head(), size_t(units.length()));
}

}  // namespace

// The v forms consume a va_list that the caller started and must end.
int vformat_to_buffer(char* buffer, size_t size, const char* format, va_list args) {
  return to_buffer(buffer, size, format, args);
}
int vwformat_to_buffer(char16_t* buffer, size_t size, const char16_t* format, va_list args) {
  return to_buffer(buffer, size, format, args);
}

// va_start and va_end bracket the one pass over the arguments.
int format_to_buffer(char* buffer, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = to_buffer(buffer, size, format, args);
  va_end(args);
  return n;
}

int wformat_to_buffer(char16_t* buffer, size_t size, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  int n = to_buffer(buffer, size, format, args);
  va_end(args);
  return n;
}

// The callback's answers decide the returned count.
int format_to_stream(const put_char& put, const char* format, ...) {
  output<char> out;
  out.put = put;
  va_list args;
  va_start(args, format);
  int n = print_formatted(out, format, args);
  va_end(args);
  return n;
}

int wformat_to_stream(const put_wchar& put, const char16_t* format, ...) {
  output<char16_t> out;
  out.put = put;
  va_list args;
  va_start(args, format);
  int n = print_formatted(out, format, args);
  va_end(args);
  return n;
}

string format_args(const char* format, va_list args) { return to_string(format, args); }
ustring wformat_args(const char16_t* format, va_list args) { return to_string(format, args); }

string format(const char* f, ...) {
  va_list args;
  va_start(args, f);
  string s = to_string(f, args);
  va_end(args);
  return s;
}

ustring wformat(const char16_t* f, ...) {
  va_list args;
  va_start(args, f);
  ustring s = to_string(f, args);
  va_end(args);
  return s;
}

// Builds a numeral up to the millions; thousands use underscore-marked symbols, so 4000 gives
// "mv_".
string roman_numeral(unsigned n, bool upper) {
  if (n >= 4000000) return string("???");
  struct decade {
    const char *one, *five, *ten;
  };
  // Rows run from millions down to units, one per decimal digit.
  static const decade decades[] = {
      {"m_", "", ""},         {"c_", "d_", "m_"}, {"x_", "l_", "c_"}, {"m", "v_", "x_"},
      {"c", "d", "m"},        {"x", "l", "c"},    {"i", "v", "x"},
  };
  // divisor starts at 10^6 and drops tenfold per row. For 1994 the rows above thousands are 0,
  // then 1 gives "m", 9 gives "cm", 9 gives "xc" and 4 gives "iv", making "mcmxciv".
  unsigned divisor = 1000000;
  string out;
  for (const decade& d : decades) {
    unsigned digit = n / divisor % 10;
    divisor /= 10;
    auto add = [&](const char* symbol, unsigned times) {
      for (unsigned i = 0; i < times; ++i) out.append(chars::from_cstr(symbol));
    };
    if (digit >= 1 && digit <= 3) add(d.one, digit);
    else if (digit == 4) add(d.one, 1), add(d.five, 1);
    else if (digit >= 5 && digit <= 8) add(d.five, 1), add(d.one, digit - 5);
    else if (digit == 9) add(d.one, 1), add(d.ten, 1);
  }
  // Uppercasing leaves the underscores unchanged.
  if (upper) out.to_upper();
  return out;
}

// Bijective base 26: there is no zero letter, and each position runs from a to z.
string alpha_numeral(unsigned n, bool upper) {
  if (n == 0) return string();  // no letter stands for zero
  char buf[16];
  int at = 16;
  do {
    // Subtracting 1 first makes 26 map to "z" rather than a two-letter form; 27 gives m 0 ('a')
    // with n 1, then m 0 again, so "aa".
    unsigned m = (n - 1) % 26;
    buf[--at] = char((upper ? 'A' : 'a') + m);
    n = (n - 1) / 26;
  } while (n && at > 0);
  return string(buf + at, size_t(16 - at));
}

}  // namespace tool
