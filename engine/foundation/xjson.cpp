/*
 * Reads and writes the extended data-text format of values. A lexer turns UTF-16 text into tokens,
 * which are either single characters below 256 or the literal codes from 256 up, and keeps the
 * literal's text in a buffer. A recursive reader builds arrays, maps and scalars from those
 * tokens, and every syntax error becomes a thrown parse_error that parse() catches. The writer
 * walks a value and appends text: json_mode keeps to plain JSON, and script_mode writes the forms
 * the reader reads back ($ decimals, 0d dates, bare symbols).
 */
#include "engine/foundation/xjson.h"

#include <cstdio>
#include <cwctype>

#include "engine/foundation/date_time.h"
#include "engine/foundation/format.h"
#include "engine/foundation/text_scan.h"
#include "engine/foundation/value_bodies.h"
#include "engine/foundation/value_text.h"

namespace tool {
namespace xjson {
namespace {

// Punctuation tokens are their own character code, so literal tokens start at 256 to stay apart
// from them; t_end is 0, which is also the lexer's "nothing pushed back" value.
enum token : int {
  t_end = 0, t_number = 256, t_decimal = 257, t_date = 258, t_color = 259, t_string = 260, t_word = 261,
};

struct parse_error {
  ustring message;
};

bool is_digit(char16_t c) { return c >= '0' && c <= '9'; }
bool is_hex(char16_t c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_letter(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

class lexer {
public:
  explicit lexer(wchars text) : start_(text.start), end_(text.start + text.length), pos_(text.start) {}

  // Returns a pushed-back token first; otherwise skips whitespace and both comment forms, then
  // classifies one character. Literal text stays in text_ until the next call; characters handled
  // nowhere below, such as ',' and ':', come back as their own code.
  int next() {
    if (pushed_) {
      int t = pushed_;
      pushed_ = 0;
      return t;
    }
    text_.clear();
    for (;;) {
      while (pos_ < end_ && std::iswspace(wint_t(*pos_))) ++pos_;
      if (pos_ >= end_) return t_end;
      char16_t c = *pos_;
      if (c == '/' && pos_ + 1 < end_ && pos_[1] == '/') {
        while (pos_ < end_ && *pos_ != '\n') ++pos_;
        continue;
      }
      if (c == '/' && pos_ + 1 < end_ && pos_[1] == '*') {
        pos_ += 2;
        while (pos_ < end_ && !(pos_[0] == '*' && pos_ + 1 < end_ && pos_[1] == '/')) ++pos_;
        pos_ = pos_ < end_ ? pos_ + 2 : end_;
        continue;
      }
      break;
    }
    char16_t c = *pos_++;
    switch (c) {
      case '"': case '\'': return quoted(c);
      case '#':
        while (pos_ < end_ && is_hex(*pos_)) text_.push(*pos_++);
        return t_color;
      case '(': return parenthesised();
      case '%': case '&': case '*': case '.': case ';': case '=': case '?': case '[': case ']': case '^': case '{':
      case '}': case ')':
        return c;
      default: break;
    }
    // A sign starts a number only when a digit follows it; otherwise the sign is returned as its
    // own token.
    if ((c == '+' || c == '-') && pos_ < end_ && is_digit(*pos_)) return number(c);
    if (is_digit(c)) return number(c);
    if (is_letter(c) || c == '_') {
      text_.push(c);
      while (pos_ < end_ && (is_letter(*pos_) || is_digit(*pos_) || *pos_ == '_' || *pos_ == '-')) text_.push(*pos_++);
      return t_word;
    }
    return c;
  }
  void push_back(int t) { pushed_ = t; }
  wchars text() const { return text_.to_slice(); }
  const char16_t* position() const { return pos_; }

  // Derives a line by counting newlines up to the current position and a column as the offset from
  // the last line start; the thrown parse_error unwinds to parse().
  [[noreturn]] void fail() const {
    int line = 0;
    const char16_t* line_start = start_;
    for (const char16_t* p = start_ + 1; p <= pos_ && p < end_; ++p)
      if (*p == '\n') {
        ++line;
        line_start = p + 1;
      }
    int position = int(pos_ - line_start);
    throw parse_error{wformat(u"JSON parsing error in line %d at %d position", line, position)};
  }

private:
  // Escapes b, f, n, r, t and a four-digit u map to their code units; any other escaped character
  // stands for itself, so \' gives '. A string without its closing quote ends at the end of the
  // text without an error.
  int quoted(char16_t quote) {
    while (pos_ < end_ && *pos_ != quote) {
      char16_t c = *pos_++;
      if (c == '\\' && pos_ < end_) {
        c = *pos_++;
        switch (c) {
          case 'b': c = 8; break;
          case 'f': c = 12; break;
          case 'n': c = 10; break;
          case 'r': c = 13; break;
          case 't': c = 9; break;
          case 'u':
            if (end_ - pos_ >= 4 && is_hex(pos_[0]) && is_hex(pos_[1]) && is_hex(pos_[2]) && is_hex(pos_[3])) {
              wchars digits(pos_, 4);
              int v = 0;
              to_int(digits, 16, v);
              c = char16_t(v);
              pos_ += 4;
            } else {
              continue;  // the "u" is dropped; the next character stands for itself
            }
            break;
          default: break;
        }
      }
      text_.push(c);
    }
    if (pos_ < end_) ++pos_;  // the closing quote
    return t_string;
  }
  // Balanced inner parentheses are kept, a backslash takes the next character literally, and the
  // outer whitespace is trimmed: for "( a (b) )" the depth goes 1, 2, 1, 0 and the text is "a
  // (b)".
  int parenthesised() {
    while (pos_ < end_ && std::iswspace(wint_t(*pos_))) ++pos_;
    int depth = 1;
    while (pos_ < end_) {
      char16_t c = *pos_++;
      if (c == '\\' && pos_ < end_) {
        text_.push(*pos_++);
        continue;
      }
      if (c == '(') ++depth;
      if (c == ')' && --depth == 0) break;
      text_.push(c);
    }
    while (text_.length() && std::iswspace(wint_t(text_.last()))) text_.pop();
    return t_string;
  }
  int number(char16_t first) {
    text_.push(first);
    bool signed_number = first == '+' || first == '-';
    // The 0x and 0d forms apply only to an unsigned leading 0 followed by a fitting digit.
    if (!signed_number && first == '0' && pos_ + 1 < end_ && (*pos_ == 'x' || *pos_ == 'X') && is_hex(pos_[1])) {
      text_.push(*pos_++);
      while (pos_ < end_ && is_hex(*pos_)) text_.push(*pos_++);
      return t_number;
    }
    if (!signed_number && first == '0' && pos_ + 1 < end_ && (*pos_ == 'd' || *pos_ == 'D') && is_digit(pos_[1])) {
      // The leading "0" and the "d" are dropped, so the token text holds only the date characters
      // that follow.
      text_.clear();
      ++pos_;
      static const char16_t date_chars[] = u"0123456789-+TZtz:";
      while (pos_ < end_ && wchars(date_chars).contains_char(*pos_)) text_.push(*pos_++);
      return t_date;
    }
    // At most one '.' or one '$' is taken, never both: "12$50" is a decimal, and in "1.5$2" the
    // '$' ends the token.
    bool point = false, dollar = false;
    for (;;) {
      if (pos_ >= end_) break;
      char16_t c = *pos_;
      if (is_digit(c)) {
        text_.push(*pos_++);
      } else if ((c == '.' || c == '$') && !point && !dollar) {
        (c == '$' ? dollar : point) = true;
        text_.push(*pos_++);
      } else if (c == 'e' || c == 'E') {
        text_.push(*pos_++);
        if (pos_ < end_ && (*pos_ == '+' || *pos_ == '-') && pos_ + 1 < end_ && is_digit(pos_[1])) text_.push(*pos_++);
        while (pos_ < end_ && is_digit(*pos_)) text_.push(*pos_++);
        break;
      } else {
        break;
      }
    }
    return dollar ? t_decimal : t_number;
  }

  const char16_t* start_;
  const char16_t* end_;
  const char16_t* pos_;
  array<char16_t> text_;
  int pushed_ = 0;
};

value read_value(lexer& lx, int t);

bool starts_item(int t) {
  return t == '[' || t == '{' || t == t_number || t == t_date || t == t_color || t == t_string || t == t_word;
}

// When characters remain after the integer read (a point or an exponent), the whole text is read
// again as a double. Integers outside the int32 range become floats, so "0xFFFFFFFF" gives the
// float 4294967295.
value number_value(wchars text) {
  wchars s = text;
  int64_t v = 0;
  bool hex = text.length > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (hex) {
    // Hexadecimal tokens convert to their value rather than to a meaningless 0.
    s.advance(2);
    to_int64(s, 16, v);
    return v >= INT32_MIN && v <= INT32_MAX ? value::make_int(int(v)) : value::make_float(double(v));
  }
  if (!to_int64(s, 10, v)) return value();
  if (s.length) {
    wchars f = text;
    return value::make_float(parse_real_double(f, 0));
  }
  if (v >= INT32_MIN && v <= INT32_MAX) return value::make_int(int(v));
  return value::make_float(double(v));
}

// Builds a fixed-point value with four fractional digits: "12$5" gives 12 × 10000 + 5 × 1000 =
// 125000, and "1$23456" cuts the fraction to 2345, giving 12345.
value decimal_value(wchars text) {
  int dollar = text.index_of_char(u'$');
  if (dollar < 0) return value();
  wchars whole(text.start, size_t(dollar));
  int64_t integer = 0;
  to_int64(whole, 10, integer);
  wchars frac = text.substr(dollar + 1);
  if (frac.length > 4) frac.length = 4;
  int fraction = 0;
  static const int scale[5] = {0, 1000, 100, 10, 1};
  if (frac.length) {
    wchars f = frac;
    to_int(f, 10, fraction);
    fraction *= scale[frac.length];
  }
  // The sign comes from the text rather than from integer, so "-0$5" still yields -5000.
  if (text.length && text[0] == '-') fraction = -fraction;
  __int128 scaled = __int128(integer) * 10000 + fraction;
  if (scaled > INT64_MAX || scaled < INT64_MIN) {
    // Too large for a fixed-point decimal: keep the number as a float.
    return value::make_float(double(integer) + fraction / 10000.0);
  }
  return value::make_decimal(int64_t(scaled));
}

// Short forms repeat each nibble (× 17), so "#f80" is 255, 136, 0; long forms pair the nibbles.
// Lengths other than 3, 4, 6 or 8 give undefined.
value color_value(wchars digits) {
  int v[8];
  for (size_t i = 0; i < digits.length && i < 8; ++i) {
    char16_t c = digits[i];
    v[i] = is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
  }
  int r, g, b, a = 255;
  switch (digits.length) {
    case 3: case 4:
      r = v[0] * 17, g = v[1] * 17, b = v[2] * 17;
      if (digits.length == 4) a = v[3] * 17;
      break;
    case 6: case 8:
      r = v[0] << 4 | v[1], g = v[2] << 4 | v[3], b = v[4] << 4 | v[5];
      if (digits.length == 8) a = v[6] << 4 | v[7];
      break;
    default:
      return value();
  }
  // Red sits in the low byte and the top byte stores 255 minus alpha, so an opaque colour has 0
  // there and "#ff000080" stores 127.
  return value::make_color(uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(255 - a) << 24);
}

// Items may be separated by ',', ';' or nothing, and a trailing separator is allowed. With
// until_end, only the end of the text stops the loop and a '}' is an error; otherwise either '}'
// or the end of the text stops it.
void read_map_items(lexer& lx, value& map, bool until_end) {
  for (;;) {
    int t = lx.next();
    if (t == t_end || (t == '}' && !until_end)) return;
    value key = read_value(lx, t);
    if (lx.next() != ':') lx.fail();
    value v = read_value(lx, lx.next());
    map.insert(key, v);
    t = lx.next();
    if (t == t_end) return;
    if (t == ',' || t == ';') continue;
    if (starts_item(t)) {
      // A token that begins an item goes back to the lexer, so the next pass reads it as the next
      // key.
      lx.push_back(t);
      continue;
    }
    if (t == '}' && !until_end) return;
    lx.fail();
  }
}

value read_value(lexer& lx, int t) {
  switch (t) {
    case '[': {
      value arr = value::make_array(0);
      for (;;) {
        int k = lx.next();
        // An array missing its ']' ends quietly at the end of the text with the items read so far.
        if (k == t_end || k == ']') return arr;
        arr.append(read_value(lx, k));
        k = lx.next();
        if (k == ',' || k == ';') continue;
        if (starts_item(k)) {
          lx.push_back(k);
          continue;
        }
        if (k == ']') return arr;
        lx.fail();
      }
    }
    case '{': {
      value map = value::make_map();
      read_map_items(lx, map, false);
      return map;
    }
    case t_number: return number_value(lx.text());
    case t_decimal: return decimal_value(lx.text());
    case t_date: {
      unsigned flags = 0;
      string narrow = to_ansi(lx.text());
      int64_t ticks = date_time::parse_iso(narrow.to_slice(), flags);
      return value::make_date(ticks, flags);
    }
    case t_color: return color_value(lx.text());
    case t_string: return value::make_string(ustring(lx.text()), su_plain);
    case t_word: {
      wchars w = lx.text();
      // Matching is case-sensitive; any other word, such as True, becomes a string with symbol
      // units.
      if (w == wchars(u"true")) return value::make_bool(true);
      if (w == wchars(u"false")) return value::make_bool(false);
      if (w == wchars(u"null")) return value::make_null();
      if (w == wchars(u"undefined")) return value();
      return value::make_string(ustring(w), su_symbol);
    }
    default:
      lx.fail();
  }
}

class writer {
public:
  explicit writer(mode m) : mode_(m) {}
  ustring out;

  void write(const value& v) {
    switch (v.type()) {
      // In arrays, an undefined item becomes null in JSON, while write_map_items skips map items
      // holding undefined.
      case vk_undefined: out.append(wchars::from_cstr(mode_ == json_mode ? u"null" : u"undefined")); break;
      case vk_string: write_string(v); break;
      case vk_date:
        // JSON has no date type, so the date text is quoted; script mode writes the 0d form that
        // the lexer reads as a date.
        if (mode_ == json_mode) {
          out.append(u'"');
          out.append(to_string(v).to_slice());
          out.append(u'"');
        } else {
          out.append(wchars(u"0d"));
          out.append(to_string(v).to_slice());
        }
        break;
      case vk_decimal: write_decimal(int64_t(v.payload())); break;
      case vk_array: {
        out.append(u'[');
        ++depth_;
        slice<value> items = v.array_items();
        for (size_t i = 0; i < items.length; ++i) {
          if (i) out.append(u',');
          write(items.start[i]);
        }
        --depth_;
        out.append(u']');
        break;
      }
      case vk_map:
        out.append(u'{');
        write_map_items(v);
        out.append(u'}');
        break;
      case vk_object: {
        value plain = v;
        plain.unwrap_objects();
        write(plain);
        break;
      }
      case vk_color:
        // Script mode writes the form its reader reads back ("#rrggbb[aa]").
        if (mode_ == script_mode && (v.payload() >> 32) == 0) {
          uint32_t c = uint32_t(v.payload());
          unsigned alpha = 255 - (c >> 24);
          out.append(alpha == 255 ? wformat(u"#%02x%02x%02x", c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF).to_slice()
                                  : wformat(u"#%02x%02x%02x%02x", c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF, alpha).to_slice());
        } else {
          out.append(to_string(v).to_slice());
        }
        break;
      case vk_bytes: case vk_eval_object: case vk_resource: case vk_reserved: case vk_asset:
        break;
      default:
        out.append(to_string(v).to_slice());
        break;
    }
  }

  void write_map_items(const value& v) {
    ++depth_;
    const auto& items = v.function_body()->items;
    bool first = true;
    for (int i = 0; i < items.size(); ++i) {
      const auto& item = items.item_at(i);
      if (mode_ == json_mode && item.value.is_undefined()) continue;
      if (!first) out.append(u',');
      first = false;
      // Each item starts a new line indented with one tab per nesting level; depth_ affects
      // nothing else.
      out.append(wchars(u"\r\n"));
      for (int d = 0; d < depth_; ++d) out.append(u'\t');
      write(item.key);
      out.append(wchars(u"\t:"));
      write(item.value);
    }
    --depth_;
  }

private:
  void write_string(const value& v) {
    ustring text = to_string(v);
    wchars t = text.to_slice();
    // A symbol made only of letters, digits, '_' and '-' that doesn't start with a digit or '-' is
    // written bare, so the lexer reads it back as a word.
    if (mode_ == script_mode && v.units() == su_symbol && t.length && !is_digit(t[0]) && t[0] != '-') {
      bool bare = true;
      for (char16_t c : t)
        if (!(is_letter(c) || is_digit(c) || c == '_' || c == '-')) bare = false;
      if (bare) {
        out.append(t);
        return;
      }
    }
    out.append(u'"');
    for (char16_t c : t) {
      switch (c) {
        case 8: out.append(wchars(u"\\b")); break;
        case 9: out.append(wchars(u"\\t")); break;
        case 10: out.append(wchars(u"\\n")); break;
        case 12: out.append(wchars(u"\\f")); break;
        case 13: out.append(wchars(u"\\r")); break;
        case '"': out.append(wchars(u"\\\"")); break;
        case '\\': out.append(wchars(u"\\\\")); break;
        default:
          if (c < 0x20) out.append(wformat(u"\\u%.4x", unsigned(c)).to_slice());
          else out.append(c);
      }
    }
    out.append(u'"');
  }

  void write_decimal(int64_t n) {
    // Negating through uint64_t keeps INT64_MIN representable. For -32500 the output is "-3", then
    // "$" in script mode, then 2500 printed as "2500" and trimmed to "25". The result is "-3$25"
    // in script mode and "-3.25" in JSON.
    uint64_t magnitude = n < 0 ? uint64_t(0) - uint64_t(n) : uint64_t(n);
    if (n < 0) out.append(u'-');
    out.append(wformat(u"%llu", (unsigned long long)(magnitude / 10000)).to_slice());
    if (mode_ == script_mode) out.append(u'$');
    unsigned fraction = unsigned(magnitude % 10000);
    if (fraction) {
      if (mode_ == json_mode) out.append(u'.');
      ustring digits = wformat(u"%04u", fraction);
      int len = 4;
      while (len > 0 && digits[len - 1] == u'0') --len;
      out.append(wchars(digits.c_str(), size_t(len)));
    }
  }

  mode mode_;
  int depth_ = 0;
};

}  // namespace

value parse(wchars& text, bool map_body, const error_callback& on_error) {
  lexer lx(text);
  try {
    if (map_body) {
      value map = value::make_map();
      read_map_items(lx, map, true);
      return map;
    }
    return read_value(lx, lx.next());
  } catch (const parse_error& e) {
    // text moves forward only on failure, by the code units the lexer had consumed when it threw.
    text.advance(size_t(lx.position() - text.start));
    if (on_error) {
      on_error(e.message);
      return value();
    }
    return value::make_error(e.message);
  }
}

ustring emit(const value& v, mode m, bool map_body) {
  writer w(m);
  // map_body takes effect only for maps; any other value is written whole.
  if (map_body && v.is_map()) w.write_map_items(v);
  else w.write(v);
  return w.out;
}

}  // namespace xjson
}  // namespace tool
