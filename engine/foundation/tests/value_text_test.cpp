/*
 * Checks the text forms of values: to_string and from_string for single values, and the xjson
 * reader and writer for whole documents, covering comments, separators, truncated input, error
 * messages, output modes and round trips. parse_text wraps xjson::parse so a test can choose
 * between an error callback and an error value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/foundation/date_time.h"
#include "engine/foundation/value_bodies.h"
#include "engine/foundation/value_text.h"
#include "engine/foundation/xjson.h"

namespace tool {
namespace {

// Copies a ustring's units into a std::u16string that gtest can compare and print.
std::u16string t(const ustring& s) { return std::u16string(s.c_str(), s.size()); }

// Lengths hold thousandths, so 1500 em prints 1.5em; floats keep a fraction digit (100.0) and
// durations at most two (0.125 gives 0.13s). In colors the low byte is red and the high byte
// transparency, so 0x80 prints 49% and 0xFF alone prints transparent. A decimal has no text form
// here, so the default comes back.
TEST(ValueText, ToStringTable) {
  static const keyword_table::row rows[] = {{1, "solid"}, {2, "dashed"}};
  static const keyword_table styles{"border-style", rows, 2};
  struct row {
    value v;
    std::u16string text;
  } table[] = {
      {value::make_null(), u"null"},
      {value::make_bool(true), u"true"},
      {value::make_int(-7), u"-7"},
      {value::make_float(100), u"100.0"},
      {value::make_float(0.1), u"0.1"},
      {value::make_float(-2.25), u"-2.25"},
      {value::make_float(NAN), u"#NAN"},
      {value::make_string(u"a b", su_url), u"url(a b)"},
      {value::make_string(u"p > a", su_selector), u"selector(p > a)"},
      {value::raw(vk_length, lu_em, 1500), u"1.5em"},
      {value::raw(vk_length, lu_px, uint64_t(int64_t(-250))), u"-0.25px"},
      {value::raw(vk_length, 16, 50000), u"width(50%)"},
      {value::raw(vk_length, lu_keyword, 11), u"auto"},
      {value::raw(vk_length, lu_keyword, 16), u"{not a length unit}"},
      {value::raw(vk_length, lu_zero, 0), u"0"},
      {value::raw(vk_length, 25, 0), u"{not a length unit}"},
      {value::make_duration(1.5), u"1.5s"},
      {value::make_duration(0.125), u"0.13s"},
      {value::make_duration(0.25, 1), u"250ms"},
      {value::make_angle(120 / 57.2957795, 1), u"120deg"},
      {value::make_color(0x00030201), u"rgb(1,2,3)"},
      {value::make_color(0x80030201), u"rgba(1,2,3,49%)"},
      {value::make_color(0xFF000000), u"transparent"},
      {value::make_color(0, 0x80000000), u""},
      {value::make_enum(2, &styles), u"dashed"},
      {value::make_enum(9, &styles), u""},
      {value::make_decimal(5), u"default"},
  };
  for (const row& r : table) EXPECT_EQ(t(to_string(r.v, u"default")), r.text) << r.v.type();
  value fn = value::make_function(u"rgb");
  for (int c : {255, 0, 0}) fn.insert(value(), value::make_int(c));
  EXPECT_EQ(t(to_string(fn)), u"rgb(255,0,0)");
  value named = value::make_function(u"f");
  named.insert(value::make_symbol("k"), value::make_string(u"v", su_url));
  // Inside a function a url string is written quoted in its url() form.
  EXPECT_EQ(t(to_string(named)), u"f(k:\"url(v)\")");
  EXPECT_EQ(t(fixed_to_wstring(12050, 3)), u"12.05");
  EXPECT_EQ(t(fixed_to_wstring(12000, 3)), u"12");
  EXPECT_EQ(t(fixed_to_wstring(500, 3)), u"0.5");
}

// Spaces around a number are dropped but all-space text stays a string; a known unit ends a length
// even with letters after it, while unknown letters make the text a string. "True" stays a string,
// and an integer too big for int becomes a float.
TEST(ValueText, FromStringTable) {
  struct row {
    const char16_t* text;
    uint32_t type;
    uint32_t units;
    uint64_t payload;  // checked for scalars only
  } table[] = {
      {u" 42 ", vk_int, 0, 42},
      {u"4.5e2", vk_float, 0, 0},
      {u"True", vk_string, su_plain, 0},
      {u"   ", vk_string, su_plain, 0},
      {u"12pxfoo", vk_length, lu_px, 12000},
      {u"12abc", vk_string, su_plain, 0},
      {u"50%%", vk_length, lu_share, 500},
      {u"50%", vk_length, lu_percent, 50000},
      {u"2024-03-01", vk_date, dt_date, 0},
      {u"10:30", vk_date, dt_time, 0},
      {u"null", vk_null, 0, 0},
      {u"false", vk_bool, 0, 0},
      {u"90deg", vk_angle, 1, 0},
      {u"250ms", vk_duration, 1, 0},
      {u"99999999999", vk_float, 0, 0},
  };
  for (const row& r : table) {
    value v = from_string(ustring(r.text));
    EXPECT_EQ(v.type(), r.type) << t(ustring(r.text)).size();
    EXPECT_EQ(v.units(), r.units) << t(ustring(r.text)).size();
    if (r.type == vk_int || r.type == vk_length) {
      EXPECT_EQ(v.payload(), r.payload);
    }
  }
  EXPECT_TRUE(from_string(ustring()).is_undefined());
  EXPECT_EQ(t(from_string(ustring(u"   ")).get_string()), u"   ");
  EXPECT_DOUBLE_EQ(from_string(ustring(u"4.5e2")).get_double(), 450);
  EXPECT_NEAR(from_string(ustring(u"90deg")).get_double(), M_PI / 2, 1e-6);
}

// Without an error pointer no callback is passed and a failed parse returns an error string
// instead.
value parse_text(const char16_t* text, ustring* error = nullptr) {
  wchars s = wchars::from_cstr(text);
  return xjson::parse(s, false, error ? xjson::error_callback([error](const ustring& m) { *error = m; }) : nullptr);
}

TEST(DataText, ReaderTable) {
  value a = parse_text(u"[1 2;3,4]");
  ASSERT_TRUE(a.is_array());
  EXPECT_EQ(a.size(), 4);
  EXPECT_EQ(a.nth(3).get_int(), 4);

  // Bare keys become symbols, single quotes delimit strings, and parentheses hold raw text with
  // nesting and a backslash-escaped ')'. The last byte of #ff000080 is stored as transparency:
  // 0xFF - 0x80 is 127.
  value m = parse_text(u"{a:1, b:'x' /* note */ c: (raw (text) \\) ) // end\n d:#ff000080}");
  ASSERT_TRUE(m.is_map());
  EXPECT_EQ(m.size(), 4);
  EXPECT_TRUE(m.function_body()->items.item_at(0).key.is_symbol());
  EXPECT_EQ(t(m.get_item(value::make_symbol("b")).get_string()), u"x");
  EXPECT_EQ(t(m.get_item(value::make_symbol("c")).get_string()), u"raw (text) )");
  EXPECT_EQ(m.get_item(value::make_symbol("d")).payload() >> 24, 127u);

  // Truncated maps and arrays keep the items read so far.
  EXPECT_EQ(parse_text(u"{a:1").size(), 1);
  EXPECT_EQ(parse_text(u"[1,").size(), 1);
  // $ marks a decimal in ten-thousandths, so 12$5 is 125000; #f00 puts red in the low byte.
  EXPECT_EQ(parse_text(u"12$5").payload(), 125000u);
  EXPECT_EQ(int64_t(parse_text(u"-12$50").payload()), -125000);
  EXPECT_EQ(parse_text(u"#f00").payload(), 0xFFu);
  EXPECT_EQ(parse_text(u"3000000000").type(), uint32_t(vk_float));
  EXPECT_EQ(parse_text(u"77777777000000000$9").type(), uint32_t(vk_float));  // beyond a decimal's range
  EXPECT_EQ(parse_text(u"42").type(), uint32_t(vk_int));
  EXPECT_EQ(parse_text(u"0x1F").get_int(), 31);
  EXPECT_EQ(parse_text(u"\"\\u0041\\q\"").get_string() == u"Aq", true);
  value d = parse_text(u"0d2024-03-01T10:00Z");
  EXPECT_EQ(d.type(), uint32_t(vk_date));
  EXPECT_EQ(d.units(), unsigned(dt_date | dt_time | dt_utc));
  EXPECT_EQ(parse_text(u"{a:1 /* unterminated").size(), 1);
  EXPECT_TRUE(parse_text(u"[1 /* unterminated").is_error_string());  // a truncated array
}

// Line and position count from 0; with a callback the result is undefined and the slice stops at
// the failure.
TEST(DataText, ErrorsReportLineAndPosition) {
  value bad = parse_text(u"[1 }");
  EXPECT_TRUE(bad.is_error_string());
  EXPECT_EQ(t(bad.get_string()), u"JSON parsing error in line 0 at 4 position");
  ustring message;
  wchars s(u"{\n a:1,\n b 2}");
  const char16_t* before = s.start;
  value r = xjson::parse(s, false, [&](const ustring& m) { message = m; });
  EXPECT_TRUE(r.is_undefined());
  EXPECT_EQ(t(message), u"JSON parsing error in line 2 at 4 position");
  EXPECT_GT(s.start, before);  // advanced to the error
}

// JSON mode drops undefined members, writes decimals as plain numbers and quotes keys; script mode
// keeps all three. The third argument leaves out the outer braces.
TEST(DataText, WriterModes) {
  value m;
  m.set_item("skip", value());
  m.set_item("n", value::make_decimal(-125000));
  m.set_item("s", value::make_string(u"q\"\\\n\x01"));
  EXPECT_EQ(t(xjson::emit(m, xjson::json_mode)), u"{\r\n\t\"n\"\t:-12.5,\r\n\t\"s\"\t:\"q\\\"\\\\\\n\\u0001\"}");
  EXPECT_EQ(t(xjson::emit(m, xjson::script_mode)),
            u"{\r\n\tskip\t:undefined,\r\n\tn\t:-12$5,\r\n\ts\t:\"q\\\"\\\\\\n\\u0001\"}");
  EXPECT_EQ(t(xjson::emit(m, xjson::json_mode, true)), u"\r\n\t\"n\"\t:-12.5,\r\n\t\"s\"\t:\"q\\\"\\\\\\n\\u0001\"");
}

// Script output must parse back equal and emit identical text, so emitting is stable after one
// pass.
TEST(DataText, RoundTripsInScriptMode) {
  const char16_t* texts[] = {
      u"[1,2.5,\"x\",true,null,undefined,#0a0b0c,#01020380,12$25,[],{}]",
      u"{\r\n\tname\t:\"value\",\r\n\tlist\t:[1,{\r\n\t\tdeep\t:-3}],\r\n\t\"odd key\"\t:0d2024-03-01}",
  };
  for (const char16_t* text : texts) {
    value v = parse_text(text);
    ASSERT_FALSE(v.is_error_string()) << t(v.get_string()).size();
    ustring once = xjson::emit(v, xjson::script_mode);
    value again = parse_text(once.c_str());
    EXPECT_TRUE(again == v);
    EXPECT_EQ(t(xjson::emit(again, xjson::script_mode)), t(once));
  }
  // JSON mode output is read back to the same JSON kinds.
  value j = parse_text(u"{a:[1,2,{b:'c'}], d:-0.5, e:\"\\t\"}");
  value back = parse_text(xjson::emit(j, xjson::json_mode).c_str());
  EXPECT_TRUE(back == j);
}

}  // namespace
}  // namespace tool
