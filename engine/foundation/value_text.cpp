/*
 * Turns values into display text and text back into the most specific value. to_string switches on
 * the tag, handing lengths to length_to_string and fixed_to_wstring, arrays and maps to xjson, and
 * dates and colours to their own types. from_string trims its input, then tries a whole int, a
 * whole float, true, false and null, an ISO date and parse_number_unit in that order, and falls
 * back to a plain string of the untrimmed text.
 */
#include "engine/foundation/value_text.h"

#include <cmath>

#include "engine/foundation/color.h"
#include "engine/foundation/date_time.h"
#include "engine/foundation/format.h"
#include "engine/foundation/text_scan.h"
#include "engine/foundation/value_bodies.h"
#include "engine/foundation/xjson.h"

namespace tool {
namespace {

// Keyword names keyed by the payload of an lu_keyword length; codes with no name here, such as 15
// to 18, answer null.
const char16_t* keyword_length_text(int code) {
  switch (code) {
    case -1: return u"smaller";
    case 0: return u"none";
    case 1: return u"larger";
    case 2: return u"xx-small";
    case 3: return u"x-small";
    case 4: return u"small";
    case 5: return u"medium";
    case 6: return u"large";
    case 7: return u"x-large";
    case 8: return u"xx-large";
    case 9: return u"thin";
    case 10: return u"thick";
    case 11: return u"auto";
    case 12: return u"inherit";
    case 13: return u"min-content";
    case 14: return u"max-content";
    case 19: return u"system-scrollbar-height";
    case 20: return u"system-scrollbar-width";
    case 21: return u"system-small-icon-height";
    case 22: return u"system-small-icon-width";
    case 23: return u"system-border-width";
    case 24: return u"system-border-3d-width";
    default: return nullptr;
  }
}

// Suffixes of the units that print as a plain number; the keyword, zero and width or height
// percent codes answer null and are handled by length_to_string.
const char16_t* length_suffix(uint32_t unit) {
  switch (unit) {
    case 1: return u"em";
    case 2: return u"ex";
    case 3: return u"%";
    case 4: return u"*";
    case 7: return u"px";
    case 8: return u"in";
    case 9: return u"cm";
    case 10: return u"mm";
    case 11: return u"pt";
    case 12: return u"pc";
    case 13: return u"dip";
    case 18: return u"vw";
    case 19: return u"vh";
    case 20: return u"vmin";
    case 21: return u"vmax";
    case 22: return u"rem";
    case 23: return u"ppx";
    case 24: return u"ch";
    default: return nullptr;
  }
}

// Trailing zeros of the %f text are dropped but one fraction digit is kept: "3.000000" has its dot
// at 1, so the loop stops at length 3 and gives "3.0".
ustring float_text(double d) {
  if (std::isnan(d)) return ustring(u"#NAN");
  ustring s = wformat(u"%f", d);
  int dot = s.to_slice().index_of_char(u'.');
  if (dot < 0) return s;
  int len = s.length();
  while (len > dot + 2 && s[len - 1] == u'0') --len;
  return ustring(s.c_str(), size_t(len));
}

// Accepts only an optionally signed digit run that fills the slice; to_int64 advances s, so any
// remainder, as in "12.5", rejects it.
bool whole_integer(wchars t, int& out) {
  wchars s = t;
  if (s.length && (s[0] == '+' || s[0] == '-')) {
    if (s.length < 2 || s[1] < '0' || s[1] > '9') return false;
  } else if (!s.length || s[0] < '0' || s[0] > '9') {
    return false;
  }
  int64_t v = 0;
  if (!to_int64(s, 10, v) || s.length) return false;
  if (v < INT32_MIN || v > INT32_MAX) return false;  // too big for an int: read as a float
  out = int(v);
  return true;
}

// The full shape is checked before anything is parsed, so ".5" and "1e3" pass while ".", "1e" and
// "1.5x" fail.
bool whole_float(wchars t, double& out) {
  // digits, optional "." and fraction, optional exponent with sign
  size_t i = 0;
  if (i < t.length && (t[i] == '+' || t[i] == '-')) ++i;
  size_t digits = 0;
  while (i < t.length && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  if (i < t.length && t[i] == '.') {
    ++i;
    while (i < t.length && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  }
  if (!digits) return false;
  if (i < t.length && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.length && (t[i] == '+' || t[i] == '-')) ++i;
    size_t exp = 0;
    while (i < t.length && t[i] >= '0' && t[i] <= '9') ++i, ++exp;
    if (!exp) return false;
  }
  if (i != t.length) return false;
  wchars s = t;
  out = parse_real_double(s, 0);
  return true;
}

// s moves only on a match, so a failed try leaves it whole for the next suffix in the chain.
bool take(wchars& s, const char16_t* unit) {
  wchars u = wchars::from_cstr(unit);
  if (!s.starts_with(u)) return false;
  s.advance(u.length);
  return true;
}

}  // namespace

// The last `decimals` digits are the fraction: -12500 with 3 gives "-12.5" (scale 1000, whole part
// 12, fraction 500 printed "500" and trimmed to "5"), 12005 gives "12.005" through zero padding,
// and 12000 prints no point.
ustring fixed_to_wstring(int64_t v, int decimals, wchars prefix, wchars suffix) {
  ustring out(prefix);
  // Negating in unsigned arithmetic also covers INT64_MIN.
  uint64_t magnitude = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
  uint64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  if (v < 0) out.append(u'-');
  out.append(wformat(u"%llu", (unsigned long long)(magnitude / scale)).to_slice());
  uint64_t fraction = magnitude % scale;
  if (fraction) {
    ustring digits = wformat(u"%0*llu", decimals, (unsigned long long)fraction);
    int len = digits.length();
    while (len > 0 && digits[len - 1] == u'0') --len;
    out.append(u'.');
    out.append(wchars(digits.c_str(), size_t(len)));
  }
  out.append(suffix);
  return out;
}

// Payloads are read as thousandths of the unit, so 12500 in lu_px gives "12.5px" and 50000 in
// lu_width_percent gives "width(50%)"; keyword lengths print their name.
ustring length_to_string(int32_t p, uint32_t unit) {
  static const char16_t* const not_a_unit = u"{not a length unit}";
  if (unit == 16 || unit == 17) {
    ustring s(unit == 16 ? u"width(" : u"height(");
    s.append(fixed_to_wstring(p, 3).to_slice());
    s.append(wchars(u"%)"));
    return s;
  }
  if (const char16_t* suffix = length_suffix(unit)) return fixed_to_wstring(p, 3, wchars(), wchars::from_cstr(suffix));
  if (unit == 6) {
    const char16_t* k = keyword_length_text(p);
    return ustring(k ? k : not_a_unit);
  }
  if (unit == 14 && p == 0) return ustring(u"0");
  return ustring(not_a_unit);
}

// Kinds without a case here, such as bytes or objects, answer default_text.
ustring to_string(const value& v, const ustring& default_text) {
  switch (v.type()) {
    case vk_null: return ustring(u"null");
    case vk_bool: return ustring(v.payload() ? u"true" : u"false");
    case vk_int: return wformat(u"%d", v.get_int());
    case vk_float: return float_text(v.get_double());
    case vk_string:
      if (v.units() == su_url) return wformat(u"url(%s)", v.get_string().c_str());
      if (v.units() == su_selector) return wformat(u"selector(%s)", v.get_string().c_str());
      return v.get_string();
    // The units word holds the date flags that pick which ISO parts are printed.
    case vk_date: return from_ansi(date_time(v.get_datetime()).to_iso(v.units()).to_slice());
    case vk_length: return length_to_string(int32_t(v.payload()), v.units());
    case vk_array: case vk_map: return xjson::emit(v, xjson::json_mode, false);
    // Positional items have an undefined key whose text is empty, so rgb(255,0,0) prints without
    // keys.
    case vk_function: {
      ustring s(v.function_body()->name);
      s.append(u'(');
      const auto& items = v.function_body()->items;
      for (int i = 0; i < items.size(); ++i) {
        ustring key = to_string(items.item_at(i).key);
        if (key.length()) {
          s.append(key.to_slice());
          s.append(u':');
        }
        s.append(xjson::emit(items.item_at(i).value, xjson::json_mode, false).to_slice());
        if (i + 1 < items.size()) s.append(u',');
      }
      s.append(u')');
      return s;
    }
    case vk_duration:
      // Units 1 marks a duration written in milliseconds; the stored number is seconds.
      return v.units() == 1 ? wformat(u"%.2g%s", v.get_double() * 1000, u"ms") : wformat(u"%.2g%s", v.get_double(), u"s");
    case vk_angle: {
      double r = v.get_double();
      // The stored number is radians; the units word records the written form (1 deg, 2 grad, 3
      // turn, otherwise rad), and the inverse of parse_number_unit's factor converts back.
      switch (v.units()) {
        case 1: return wformat(u"%.2g%s", r * 57.2957795, u"deg");
        case 2: return wformat(u"%.2g%s", r / 0.015707963, u"grad");
        case 3: return wformat(u"%.2g%s", r * 57.2957795 / 360, u"turn");
        default: return wformat(u"%.2g%s", r, u"rad");
      }
    }
    case vk_color: {
      gool::color_v c{uint32_t(v.payload()), uint32_t(v.payload() >> 32)};
      if (c.is_system()) return from_ansi(chars::from_cstr(gool::system_colour_name(c.rgbt)));
      return c.to_string();
    }
    case vk_enum: {
      const keyword_table* table = v.enum_table();
      // The enum's code is kept in the units word; a code not found in the table yields empty
      // text.
      const char* name = table ? table->name_of(int(v.units())) : nullptr;
      return name ? from_ansi(chars::from_cstr(name)) : ustring();
    }
    default:
      return default_text;
  }
}

// A number that fills the whole slice as an int is returned as an int; otherwise it is reread as a
// double and returned bare or with the first matching suffix. "12px" gives 12 px, "1.5%%" a share
// of 0.015, and "200ms" 0.2 s with units 1. With no matching suffix the result is undefined and
// text is left unchanged.
value parse_number_unit(wchars& text, bool allow_percent) {
  wchars s = text;
  int i = 0;
  if (!(s.length && (s[0] == '-' || s[0] == '+' || (s[0] >= '0' && s[0] <= '9')))) return value();
  wchars probe = s;
  if (!to_int(probe, 10, i)) return value();
  if (!probe.length) {
    text = probe;
    return value::make_int(i);
  }
  double x = parse_real_double(s, 0);
  if (!s.length) {
    text = s;
    return value::make_float(x);
  }
  value out;
  // "%%" is tried before "%" so that it is not read as a percent followed by a stray '%'.
  if (allow_percent && take(s, u"%%")) out = value::make_length(x / 100, lu_share);
  else if (allow_percent && take(s, u"%")) out = value::make_length(x, lu_percent);
  else if (allow_percent && take(s, u"*")) out = value::make_length(x, lu_share);
  else if (take(s, u"em")) out = value::make_length(x, lu_em);
  else if (take(s, u"ex")) out = value::make_length(x, lu_ex);
  else if (take(s, u"px")) out = value::make_length(x, lu_px);
  else if (take(s, u"pt")) out = value::make_length(x, lu_pt);
  else if (take(s, u"pc")) out = value::make_length(x, lu_pc);
  else if (take(s, u"pr")) out = value::make_length(x, lu_percent);
  else if (take(s, u"in")) out = value::make_length(x, lu_in);
  else if (take(s, u"cm")) out = value::make_length(x, lu_cm);
  else if (take(s, u"mm")) out = value::make_length(x, lu_mm);
  else if (take(s, u"fx")) out = value::make_length(x, lu_share);
  else if (take(s, u"dip")) out = value::make_length(x, lu_dip);
  else if (take(s, u"vmin")) out = value::make_length(x, lu_vmin);
  else if (take(s, u"vmax")) out = value::make_length(x, lu_vmax);
  else if (take(s, u"vw")) out = value::make_length(x, lu_vw);
  else if (take(s, u"vh")) out = value::make_length(x, lu_vh);
  else if (take(s, u"deg")) out = value::make_angle(x / 57.2957795, 1);
  else if (take(s, u"rad")) out = value::make_angle(x, 0);
  else if (take(s, u"grad")) out = value::make_angle(x * 0.015707963, 2);
  else if (take(s, u"turn")) out = value::make_angle(x * 360 / 57.2957795, 3);
  else if (take(s, u"ms")) out = value::make_duration(x / 1000, 1);
  else if (take(s, u"s")) out = value::make_duration(x, 0);
  if (!out.is_undefined()) text = s;
  return out;
}

value from_string(const ustring& text) {
  // Text sharing the buffer of a default-constructed ustring gives undefined, while blank text
  // gives a string.
  if (text.shares_buffer_with(ustring())) return value();
  wchars t = trim(text.to_slice());
  if (!t.length) return value::make_string(text, su_plain);
  int i = 0;
  // Ints are tried first so "42" stays an int; "3000000000" is out of int range, fails
  // whole_integer and becomes a float.
  if (whole_integer(t, i)) return value::make_int(i);
  double d = 0;
  if (whole_float(t, d)) return value::make_float(d);
  if (t == wchars(u"true")) return value::make_bool(true);
  if (t == wchars(u"false")) return value::make_bool(false);
  if (t == wchars(u"null")) return value::make_null();
  unsigned flags = 0;
  string narrow = to_ansi(t);
  int64_t ticks = date_time::parse_iso(narrow.to_slice(), flags);
  // Only a date or time part in the parsed flags makes a date, and those flags become its units.
  if (flags & (dt_date | dt_time)) return value::make_date(ticks, flags);
  wchars rest = t;
  value v = parse_number_unit(rest, true);
  if (!v.is_undefined()) return v;
  return value::make_string(text, su_plain);
}

}  // namespace tool
