/*
 * Parses CSS length text into a length, prints it back, and manages the length's primary, minimum
 * and maximum pairs. parse trims the text and reads a leading number with read_number; it then
 * matches the rest against the suffix table, or tries the keyword tables when no number was read.
 * set stores the number as thousandths through to_thousandths, except for keywords and size steps,
 * which are stored as plain integers. Calc expressions are shared by reference count: copy_from,
 * set_calc, set_min, set_max and the part getters take a reference for each slot they fill, and
 * clear gives them back. to_string writes out the primary pair only.
 */
#include "engine/dom/length.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/style/calc_expression.h"

namespace html {
namespace {

struct suffix_row {
  const char* suffix;
  length_unit unit;
  double scale;  // applied to the number before storing
};

// Tried in this order, so "px" wins over "pt" and "%" is checked before "%%" only by
// whole-suffix comparison.
constexpr suffix_row suffixes[] = {
    {"px", unit_px, 1},     {"dip", unit_dip, 1},   {"ppx", unit_ppx, 1},   {"pt", unit_pt, 1},
    {"em", unit_em, 1},     {"rem", unit_rem, 1},   {"ex", unit_ex, 1},     {"ch", unit_ch, 1},
    {"%", unit_percent, 1}, {"%%", unit_flex, 0.01}, {"in", unit_in, 1},    {"cm", unit_cm, 1},
    {"mm", unit_mm, 1},     {"pc", unit_pc, 1},     {"vw", unit_vw, 1},     {"vh", unit_vh, 1},
    {"vmin", unit_vmin, 1}, {"vmax", unit_vmax, 1}, {"*", unit_flex, 1},    {"#", unit_number, 1},
};

struct keyword_row {
  const char* word;
  int code;
};

constexpr keyword_row keywords[] = {
    {"xx-small", 2}, {"x-small", 3}, {"small", 4}, {"medium", 5}, {"large", 6},
    {"x-large", 7}, {"xx-large", 8}, {"thin", 9}, {"thick", 10},
    {"min-content", 13}, {"min-intrinsic", 13}, {"max-content", 14}, {"max-intrinsic", 14},
    {"ui-scale", 15},
    {"system-scrollbar-height", 19}, {"window-scrollbar-height", 19},
    {"system-scrollbar-width", 20}, {"window-scrollbar-width", 20},
    {"system-small-icon-height", 21}, {"window-icon-height", 21},
    {"system-small-icon-width", 22}, {"window-icon-width", 22},
    {"system-border-width", 23}, {"window-border-width", 23},
    {"system-3d-border-width", 24}, {"window-caption-height", 25},
    {"window-button-height", 26}, {"window-button-width", 27}, {"window-frame-width", 28},
};

constexpr keyword_row size_steps[] = {{"smaller", -1}, {"larger", 1}};

// Lower-cases ASCII capitals in a only, so b must be written in lower case; the lengths must match
// exactly, which keeps "%" from matching "%%".
bool same_word(tool::chars a, const char* b) {
  size_t n = std::strlen(b);
  if (a.length != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = a.start[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

// Reads [sign] digits [. digits] from the front; false when no digit was read.
bool read_number(tool::chars& text, double& out) {
  size_t i = 0;
  bool negative = false;
  // Only one leading sign is read; "+.5" gives 0.5, while "-" or "." alone read no digit and fail.
  if (i < text.length && (text.start[i] == '-' || text.start[i] == '+')) negative = text.start[i++] == '-';
  double x = 0;
  bool digits = false;
  while (i < text.length && text.start[i] >= '0' && text.start[i] <= '9') {
    x = x * 10 + (text.start[i++] - '0');
    digits = true;
  }
  if (i < text.length && text.start[i] == '.') {
    ++i;
    double scale = 0.1;
    while (i < text.length && text.start[i] >= '0' && text.start[i] <= '9') {
      x += (text.start[i++] - '0') * scale;
      scale /= 10;
      digits = true;
    }
  }
  if (!digits) return false;
  out = negative ? -x : x;
  // The text is advanced only on success, so a failed read leaves it as it was.
  text = tool::chars(text.start + i, text.length - i);
  return true;
}

// Strips only spaces, tabs, newlines and carriage returns from both ends.
tool::chars trimmed(tool::chars text) {
  while (text.length && (text.start[0] == ' ' || text.start[0] == '\t' || text.start[0] == '\n' ||
                         text.start[0] == '\r'))
    text = tool::chars(text.start + 1, text.length - 1);
  while (text.length && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' ||
                         text.back() == '\r'))
    --text.length;
  return text;
}

}  // namespace

int32_t to_thousandths(double x) {
  double scaled = std::round(x * 1000.0);
  // A NaN compares unequal to itself and becomes 0; out-of-range values saturate, so 3e9 px gives
  // 2147483647.
  if (!(scaled == scaled)) return 0;
  if (scaled > 2147483647.0) return 2147483647;
  if (scaled < -2147483648.0) return int32_t(-2147483647 - 1);
  return int32_t(scaled);
}

length& length::operator=(const length& other) {
  if (this == &other) return *this;
  length copy(other);  // other may be one of our own limits
  clear();
  copy_from(copy);
  return *this;
}

void length::copy_from(const length& other) {
  // Limit pairs are copied only when set; this relies on clear or a fresh object having zeroed
  // them first.
  unit_ = other.unit_;
  value_ = other.value_;
  calc_[0] = other.calc_[0];
  if (other.min_unit_) {
    min_unit_ = other.min_unit_;
    min_value_ = other.min_value_;
    calc_[1] = other.calc_[1];
  }
  if (other.max_unit_) {
    max_unit_ = other.max_unit_;
    max_value_ = other.max_value_;
    calc_[2] = other.calc_[2];
  }
  // Every non-null slot just copied gets its own reference, matching the release in clear.
  for (calc_expression* c : calc_)
    if (c) c->add_ref();
}

void length::clear() {
  for (calc_expression*& c : calc_) {
    if (c) c->release();
    c = nullptr;
  }
  unit_ = min_unit_ = max_unit_ = 0;
  value_ = min_value_ = max_value_ = 0;
}

void length::set(double x, length_unit unit) {
  clear();
  unit_ = unit;
  // Keywords and size steps keep the integer as given; other units store thousandths, so set(12.5,
  // unit_px) stores 12500.
  value_ = unit == unit_size_step || unit == unit_keyword ? int32_t(x) : to_thousandths(x);
}

void length::set_raw(uint32_t unit, int32_t value) {
  // The unit's low byte is the unit code; any higher bits are stored in unit_ unchanged.
  if ((unit & 0xFF) == unit_calc) return;  // a calc pair is made only by set_calc
  if (calc_[0]) calc_[0]->release();
  calc_[0] = nullptr;
  unit_ = unit;
  value_ = value;
}

void length::set_calc(calc_expression* expression) {
  clear();
  if (!expression) return;
  expression->add_ref();
  calc_[0] = expression;
  unit_ = unit_calc;
  value_ = 1;  // not empty; the expression is in calc_[0]
}

calc_expression* length::calc() const { return unit() == unit_calc ? calc_[0] : nullptr; }

void length::set_min(const length& other) {
  // The reference is taken before the old one is released, so passing a length that shares the
  // same expression cannot free it halfway.
  calc_expression* taken = other.calc_[0];
  if (taken) taken->add_ref();
  if (calc_[1]) calc_[1]->release();
  calc_[1] = taken;
  // Only the other length's primary pair is taken; its own limits are ignored.
  min_unit_ = other.unit_;
  min_value_ = other.value_;
}

void length::set_max(const length& other) {
  calc_expression* taken = other.calc_[0];
  if (taken) taken->add_ref();
  if (calc_[2]) calc_[2]->release();
  calc_[2] = taken;
  max_unit_ = other.unit_;
  max_value_ = other.value_;
}

length length::min_part() const {
  length out;
  out.unit_ = min_unit_;
  out.value_ = min_value_;
  // The result owns a new reference to the limit's expression, moved into its primary slot.
  out.calc_[0] = calc_[1];
  if (out.calc_[0]) out.calc_[0]->add_ref();
  return out;
}

length length::max_part() const {
  length out;
  out.unit_ = max_unit_;
  out.value_ = max_value_;
  out.calc_[0] = calc_[2];
  if (out.calc_[0]) out.calc_[0]->add_ref();
  return out;
}

bool length::equals(const length& other) const {
  // Any two empty lengths are equal whatever their units, so 0px equals 0%; calc expressions
  // compare by identity, not by content.
  if (is_empty() && other.is_empty()) return true;
  return unit_ == other.unit_ && value_ == other.value_ && min_unit_ == other.min_unit_ &&
         min_value_ == other.min_value_ && max_unit_ == other.max_unit_ &&
         max_value_ == other.max_value_ && calc_[0] == other.calc_[0] &&
         calc_[1] == other.calc_[1] && calc_[2] == other.calc_[2];
}

bool length::parse_keyword(tool::chars word) {
  clear();
  // A lone "*" is one flex unit, stored as 1000.
  if (word.length == 1 && word.start[0] == '*') {
    set_flex(1);
    return true;
  }
  // Matching ignores case; several names share a code, for example "min-content" and
  // "min-intrinsic".
  for (const keyword_row& k : keywords)
    if (same_word(word, k.word)) {
      set(k.code, unit_keyword);
      return true;
    }
  for (const keyword_row& k : size_steps)
    if (same_word(word, k.word)) {
      set(k.code, unit_size_step);
      return true;
    }
  return false;
}

bool length::parse(tool::chars text, length_default_kind kind) {
  clear();
  text = trimmed(text);
  // Blank text succeeds and leaves the length undefined.
  if (text.empty()) return true;  // undefined
  double x = 0;
  tool::chars rest = text;
  if (!read_number(rest, x)) return parse_keyword(text);
  if (rest.empty()) {
    switch (kind) {
      case default_ppx: set(x, unit_ppx); break;
      case default_dip: set(x, unit_dip); break;
      // A bare fraction scales to percent: "0.5" becomes 50%, stored as 50000.
      case default_percent: set(x * 100, unit_percent); break;
      default: set(x, unit_number); break;
    }
    return true;
  }
  for (const suffix_row& s : suffixes)
    if (same_word(rest, s.suffix)) {
      set(x * s.scale, s.unit);
      return true;
    }
  set(x, unit_px);  // an unknown suffix reads as pixels
  return true;
}

bool length::parse(tool::wchars text, length_default_kind kind) {
  tool::string narrow = tool::to_utf8(text);
  return parse(narrow.to_slice(), kind);
}

tool::string length::to_string() const {
  switch (unit()) {
    case unit_undefined: return {};
    case unit_calc: return "calc()";
    case unit_keyword:
      for (const keyword_row& k : keywords)
        if (k.code == value_) return k.word;
      return {};
    case unit_size_step: return value_ < 0 ? "smaller" : "larger";
    default: break;
  }
  const char* suffix = "";
  for (const suffix_row& s : suffixes)
    if (s.unit == unit() && s.scale == 1) {
      suffix = s.suffix;
      break;
    }
  if (unit() == unit_number) suffix = "";
  char buffer[48];
  int32_t whole = value_ / 1000;
  int32_t fraction = value_ % 1000;
  if (fraction < 0) fraction = -fraction;
  // A negative value whose whole part is 0 needs an explicit sign: -500 prints "-0.5", while -1500
  // prints "-1.5" because %d already writes the minus.
  const char* sign = value_ < 0 && whole == 0 ? "-" : "";
  int n;
  if (fraction == 0) {
    n = std::snprintf(buffer, sizeof buffer, "%s%d%s", sign, whole, suffix);
  } else {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%03d", fraction);
    int keep = 3;
    while (keep > 1 && digits[keep - 1] == '0') --keep;
    digits[keep] = 0;
    n = std::snprintf(buffer, sizeof buffer, "%s%d.%s%s", sign, whole, digits, suffix);
  }
  return tool::string(buffer, size_t(n > 0 ? n : 0));
}

}  // namespace html
