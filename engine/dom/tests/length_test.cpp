/*
 * Tests the CSS length value: parsing text into a unit and a fixed-point value, printing it back,
 * equality with min and max parts, reference counting of attached calc expressions, and conversion
 * to device pixels. Parsing and printing need no context. Conversion runs each parsed length
 * through a pixels object built from a fixed_context whose metrics are constants, so every
 * expected number can be traced by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/dom/length.h"
#include "engine/dom/pixels.h"
#include "engine/style/calc_expression.h"

namespace html {
namespace {

TEST(CssLength, ParseTable) {
  struct row { const char* text; length_default_kind kind; uint32_t unit; int32_t value; };
  // Values are stored in thousandths: "12.5px" gives 12500 and "2*" gives 2000. "50%%" reads as a
  // flex of 0.5, stored as 500, and a bare "*" is a flex of 1. An unknown suffix such as "qq"
  // still yields px. A unitless number takes its unit from the default kind, and default_percent
  // scales a fraction, so "0.5" becomes 50%, stored as 50000. Surrounding blanks are skipped.
  const row rows[] = {
      {"12.5px", default_number, unit_px, 12500}, {"50%", default_number, unit_percent, 50000},
      {"2*", default_number, unit_flex, 2000},     {"50%%", default_number, unit_flex, 500},
      {"*", default_number, unit_flex, 1000},      {"10qq", default_number, unit_px, 10000},
      {"1.5em", default_number, unit_em, 1500},    {"3rem", default_number, unit_rem, 3000},
      {"2dip", default_number, unit_dip, 2000},    {"-4pt", default_number, unit_pt, -4000},
      {"1vmin", default_number, unit_vmin, 1000},  {"7#", default_number, unit_number, 7000},
      {"7", default_number, unit_number, 7000},    {"7", default_ppx, unit_ppx, 7000},
      {"7", default_dip, unit_dip, 7000},          {"0.5", default_percent, unit_percent, 50000},
      {"thin", default_number, unit_keyword, 9},   {"MAX-CONTENT", default_number, unit_keyword, 14},
      {"window-icon-width", default_number, unit_keyword, 22},
      {"smaller", default_number, unit_size_step, -1},
      {" 3px ", default_number, unit_px, 3000},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    length l;
    ASSERT_TRUE(l.parse(tool::chars::from_cstr(r.text), r.kind));
    EXPECT_EQ(l.unit(), r.unit);
    EXPECT_EQ(l.value(), r.value);
  }
  // A failed parse leaves the length undefined. Empty text counts as a success and also leaves it
  // undefined.
  length bad;
  EXPECT_FALSE(bad.parse(tool::chars::from_cstr("wide")));
  EXPECT_TRUE(bad.is_undefined());
  length empty;
  EXPECT_TRUE(empty.parse(tool::chars::from_cstr("")));
  EXPECT_TRUE(empty.is_undefined());
  length wide;
  // Parsing works on UTF-16 slices as well as byte slices.
  EXPECT_TRUE(wide.parse(tool::wchars::from_cstr(u"4mm")));
  EXPECT_EQ(wide.unit(), unit_mm);
}

// Each text must print back exactly, so the printer drops trailing zeros ("0.125em", "1.05vw") and
// prints keywords as they were written.
TEST(CssLength, PrintsWhatItParsed) {
  for (const char* text : {"12.5px", "50%", "2*", "0.125em", "-3pt", "thin", "larger", "7", "1.05vw"}) {
    length l;
    l.parse(tool::chars::from_cstr(text));
    EXPECT_STREQ(l.to_string().c_str(), text);
  }
  // A default length prints as an empty string, and a negative fractional value set with set()
  // prints with its decimals.
  EXPECT_STREQ(length().to_string().c_str(), "");
  length half;
  half.set(-0.5, unit_px);
  EXPECT_STREQ(half.to_string().c_str(), "-0.5px");
}

TEST(CssLength, EqualityAndLimits) {
  length zero_px;
  zero_px.set(0, unit_px);
  EXPECT_TRUE(zero_px == length());  // both empty
  length a, b;
  a.parse(tool::chars::from_cstr("10px"));
  b.parse(tool::chars::from_cstr("10px"));
  EXPECT_TRUE(a == b);
  length lo;
  lo.parse(tool::chars::from_cstr("5px"));
  // set_min attaches a lower limit that equality compares, so a no longer matches b. The limit
  // reads back through min_part in the same thousandths.
  a.set_min(lo);
  EXPECT_FALSE(a == b);
  EXPECT_EQ(a.min_part().value(), 5000);
  length copy(a);
  EXPECT_TRUE(copy == a);
  // The integer constructor makes a ppx length, so 3 is stored as 3000.
  EXPECT_EQ(length(3).unit(), unit_ppx);
  EXPECT_EQ(length(3).value(), 3000);
}

// A calc stub that always evaluates to 42 px, so calc results stand apart from ordinary units.
struct fake_calc : calc_expression {
  float evaluate_pixels(const void*) const override { return 42; }
};

// Each holder adds one reference: the handle makes 1, a makes 2, the copy b 3, c's max part 4 and
// the extracted d 5. clear() drops a's reference, and leaving the scope releases b, c and d,
// returning to the handle's single reference.
TEST(CssLength, CalcReferencesAreCounted) {
  tool::handle<fake_calc> expr(new fake_calc());
  {
    length a;
    a.set_calc(expr.ptr());
    EXPECT_EQ(expr->ref_count(), 2);
    length b(a);
    EXPECT_EQ(expr->ref_count(), 3);
    length c;
    c.set_max(a);
    EXPECT_EQ(expr->ref_count(), 4);
    length d = c.max_part();
    EXPECT_EQ(d.calc(), expr.ptr());
    EXPECT_EQ(expr->ref_count(), 5);
    b = b;  // self-assignment keeps the count
    EXPECT_EQ(expr->ref_count(), 5);
    a.clear();
    EXPECT_EQ(expr->ref_count(), 4);
  }
  EXPECT_EQ(expr->ref_count(), 1);
}

// A context with constant metrics: 96 pixels per inch, a 200x50 box, an 800x600 viewport, a zero
// advance of 8, content extents of 100 and 300, and system metrics equal to their code.
// viewport_notes is mutable because note_viewport_units is const yet must count its calls.
struct fixed_context : pixel_context {
  float ppi = 96;
  bool dips = false;
  length font;
  float pixels_per_inch(bool) const override { return ppi; }
  bool css_px_are_dips() const override { return dips; }
  length font_size() const override { return font; }
  length root_font_size() const override { return font; }
  float zero_advance() const override { return 8; }
  float box_size(bool vertical) const override { return vertical ? 50 : 200; }
  float viewport_size(bool vertical) const override { return vertical ? 600 : 800; }
  bool box_units_suspended() const override { return false; }
  void note_viewport_units() const override { ++viewport_notes; }
  float content_extent(bool max, bool) const override { return max ? 300 : 100; }
  float system_metric(int code, bool) const override { return float(code); }
  float evaluate_calc(const calc_expression* e, bool) const override {
    return e ? e->evaluate_pixels(this) : 0;
  }
  float zoom() const override { return NAN; }
  mutable int viewport_notes = 0;
};

TEST(CssLength, ConvertsToDevicePixels) {
  fixed_context ctx;
  ctx.font.parse(tool::chars::from_cstr("12pt"));
  struct row { const char* text; float expected; bool vertical; };
  // At 96 ppi, 1in, 2.54cm, 25.4mm, 72pt and 6pc are each one inch, or 96 px. A percentage uses
  // the base passed to pixels: 50% of 200 is 100 horizontally and 50% of 40 is 20 vertically. The
  // 12pt font is 16 px, so 2em is 32. 10vw is 80 of 800 and 10vh is 60 of 600, while vmin and vmax
  // take the smaller and the larger. max-content reads the max extent, 300. A flex share and an
  // empty length both convert to 0.
  const row rows[] = {
      {"1in", 96, false},  {"2.54cm", 96, false}, {"25.4mm", 96, false}, {"72pt", 96, false},
      {"6pc", 96, false},  {"10px", 10, false},   {"10ppx", 10, false},  {"96dip", 96, false},
      {"50%", 100, false}, {"50%", 20, true},     {"2em", 32, false},    {"2ex", 16, false},
      {"10vw", 80, false}, {"10vh", 60, false},   {"10vmin", 60, false}, {"10vmax", 80, false},
      {"2ch", 16, false},  {"thin", 1, false},    {"thick", 3, false},   {"max-content", 300, false},
      {"window-frame-width", 28, false},          {"3*", 0, false},      {"", 0, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    length l;
    l.parse(tool::chars::from_cstr(r.text));
    pixels conv(ctx, l, 200, 40);
    EXPECT_NEAR(r.vertical ? conv.vertical() : conv.horizontal(), r.expected, 0.01);
  }
  // Converting viewport units must report their use to the context.
  EXPECT_GT(ctx.viewport_notes, 0);
  // When px are dips at 192 ppi, 10px scales by 192/96 to 20.
  ctx.ppi = 192;
  ctx.dips = true;
  length px;
  px.parse(tool::chars::from_cstr("10px"));
  EXPECT_EQ(pixels(ctx, px, 0, 0).width(), 20);
  tool::handle<fake_calc> expr(new fake_calc());
  length calc;
  calc.set_calc(expr.ptr());
  // A calc length goes to evaluate_calc, which here returns the stub's 42.
  EXPECT_EQ(pixels(ctx, calc, 0, 0).width(), 42);
}

}  // namespace
}  // namespace html
