/*
 * Tests how an element works out its declared width and height, its min and max sizes and its size
 * bounds from its style, a placement record and its measured intrinsic sizes. The tests also check
 * how content is offset inside a box, horizontally and vertically. A counting element subclass
 * fixes its intrinsic measures at 40/120 wide and 25 high and records each measuring pass, so the
 * tests can show that widths are measured once and then reused. Each size test builds a 400×300
 * body, appends the element, gives it a 100×10 box and then changes one style field at a time. The
 * alignment tests run tables of rows instead.
 */
#include <gtest/gtest.h>

#include "engine/dom/assertion.h"
#include "engine/dom/tests/dom_fixture.h"

namespace html {
namespace {

using testing::make_box;
using testing::shown_document;

// An element that counts its measuring and stores fixed measures.
class measured_box : public testing::box_element {
public:
  measured_box() : box_element(tag::t_div) {}
  // Each call counts one width pass and stores min-content 40 and max-content 120, so the
  // min-content and max-content keywords resolve to these numbers.
  void compute_intrinsic_widths(view*) override {
    ++width_passes;
    layout->min_content_width = 40;
    layout->max_content_width = 120;
  }
  // Counts a height pass and stores a min-content height of 25, which is also what it returns.
  int layout_width(view*, int) override {
    ++height_passes;
    layout->min_content_height = 25;
    layout->max_content_height = int_inherit;  // measured as nothing: reads 0
    return 25;
  }
  // The tests read these counters to prove that a second query measures nothing again.
  int width_passes = 0, height_passes = 0;
};

// Builds a pixel length, so each style assignment stays on one line.
length px(double n) {
  length l;
  l.set(n, unit_px);
  return l;
}
// Builds a length holding only a keyword code such as kw_max_content.
length keyword(int code) {
  length l;
  l.set_keyword(code);
  return l;
}

TEST(ElementSizes, DeclaredSizesTable) {
  shown_document d;
  tool::handle<element> body = make_box(tag::t_body, d.doc.ptr(), 0, 0, 400, 300);
  tool::handle<measured_box> e(new measured_box());
  body->append_child(e.ptr(), nullptr);
  testing::give_box(e.ptr(), 0, 0, 100, 10);
  html::style& s = *e->style;
  view* v = d.v.ptr();

  // With nothing declared the width reads 0, and max_width reports INT_MAX as "no maximum".
  EXPECT_EQ(e->width(v), 0);
  EXPECT_EQ(e->max_width(v), 2147483647);
  // A min-width of 50 raises the width from 0 to 50.
  s.min_width = px(50);
  EXPECT_EQ(e->width(v), 50);
  s.width.set_percent(25);
  EXPECT_EQ(e->width(v), 100);  // a quarter of the parent's 400
  // One inch resolves to 96 px, which is larger than the min-width of 50.
  s.width.set(1, unit_in);
  EXPECT_EQ(e->width(v), 96);

  // The pixel, percent and inch widths never needed intrinsic measuring.
  EXPECT_EQ(e->width_passes, 0);
  s.max_width = keyword(kw_max_content);
  EXPECT_EQ(e->max_width(v), 120);  // measured first
  EXPECT_EQ(e->width_passes, 1);
  s.min_width = keyword(kw_min_content);
  EXPECT_EQ(e->min_width(v), 40);
  EXPECT_EQ(e->width_passes, 1);  // cached

  EXPECT_EQ(e->height(v), 25);  // no height: at least the min-content height
  s.min_height = px(30);
  EXPECT_EQ(e->height(v), 30);
  // The stored int_inherit reads as 0, and a single height pass has served all three height
  // queries.
  EXPECT_EQ(e->max_content_height(v), 0);
  EXPECT_EQ(e->height_passes, 1);
  // The test expects the declared 12 even though min-height is 30.
  s.height = px(12);
  EXPECT_EQ(e->height(v), 12);

  // A placement record overrides the style: its int_inherit height reads 0 and its width of 77
  // replaces the declared inch.
  e->placement = new placement_record();
  e->placement->height = int_inherit;
  EXPECT_EQ(e->height(v), 0);
  e->placement->width = 77;
  EXPECT_EQ(e->width(v), 77);

  s.width.set(2, unit_em);
  EXPECT_EQ(e->min_height(v), 30);
  // Once the placement is released, width() goes back to the em-based style width.
  e->placement.release();
  EXPECT_THROW(e->width(v), engine_assertion);  // font metrics are not known here
}

TEST(ElementSizes, BoundsTakeTheLargestDeclaredValue) {
  shown_document d;
  tool::handle<element> body = make_box(tag::t_body, d.doc.ptr(), 0, 0, 400, 300);
  tool::handle<measured_box> e(new measured_box());
  body->append_child(e.ptr(), nullptr);
  testing::give_box(e.ptr(), 0, 0, 100, 10);
  html::style& s = *e->style;
  view* v = d.v.ptr();

  // height_bound gives int_unset when no declared value fixes a size.
  EXPECT_EQ(e->height_bound(v, 300), int_unset);
  s.min_height = keyword(kw_max_content);
  EXPECT_EQ(e->height_bound(v, 300), int_unset);  // min only enters a defined bound
  s.max_height = px(20);
  EXPECT_EQ(e->height_bound(v, 300), 20);
  // With height 10, min 15 and max 20 the bound is the largest of the three, 20.
  s.height = px(10);
  s.min_height = px(15);
  EXPECT_EQ(e->height_bound(v, 300), 20);
  s.min_height = keyword(kw_max_content);
  s.max_height.clear();
  // The larger of -5 and the min-height's max-content height of 0 is 0.
  s.height = px(-5);
  EXPECT_EQ(e->height_bound(v, 300), 0);  // max-content height measured as nothing

  // 50% of a containing height of 300 is 150, but it has no value while the containing size is
  // int_unset.
  s.height.set_percent(50);
  EXPECT_EQ(e->height_bound(v, int_unset), int_unset);  // containing size unknown
  EXPECT_EQ(e->height_bound(v, 300), 150);
  s.height.set_flex(1);
  EXPECT_EQ(e->height_bound(v, 300), int_unset);

  s.width = keyword(kw_min_content);
  s.max_width.set_flex(1);
  EXPECT_EQ(e->width_bound(v, 400), 40);  // a flex maximum ends the bound
  // The max-content maximum of 120 loses to the min-width of 200.
  s.max_width = keyword(kw_max_content);
  s.min_width = px(200);
  EXPECT_EQ(e->width_bound(v, 400), 200);
}

}  // namespace
}  // namespace html

namespace html {
namespace {

// Marks a style property as left undeclared in a row.
constexpr int U = style_value::unset;

// Each row's content is 160 wide in the 100-wide box, except in two rows, so it overflows by 60.
// "end" takes all 60, "centre" half of it (30), and a mirror or an rtl direction swaps which side
// gets 0 and which gets 60. Every row that answers false still leaves content_x at 0.
TEST(ElementSizes, ContentAlignmentOffsets) {
  struct row {
    const char* name;
    int halign, direction, mirror, overflow_x, min_content;
    bool answer;
    int offset;
  };
  // The box is 100 wide.
  const row rows[] = {
      {"fits", 3, U, U, U, 60, false, 0},         {"start", U, U, U, U, 160, true, 0},
      {"start rtl", U, 1, U, U, 160, true, 60},  {"centre", 2, U, U, U, 160, true, 30},
      {"end", 3, U, U, U, 160, true, 60},         {"end mirrored", 3, U, 3, U, 160, true, 0},
      {"start mirrored", 1, U, 3, U, 160, true, 60}, {"5 with direction", 5, 0, U, U, 160, true, 60},
      {"5 without", 5, U, U, U, 160, true, 0},    {"6 ltr", 6, 0, U, U, 160, true, 60},
      {"6 rtl", 6, 1, U, U, 160, true, 0},        {"scrolls", 3, U, U, 2, 160, false, 0},
      {"hidden end", 3, U, U, 1, 160, true, 60},  {"exactly fits", 3, U, U, U, 100, true, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    tool::handle<element> e(new element(tag::t_div));
    testing::give_box(e.ptr(), 0, 0, 100, 50);
    e->style->content_halign = r.halign;
    e->style->direction = r.direction;
    e->style->mirror = r.mirror;
    e->style->overflow_x = r.overflow_x;
    e->layout->min_content_width = r.min_content;
    // Seeding content_x with 7 shows whether the call writes the offset.
    e->layout->content_x = 7;
    EXPECT_EQ(e->align_content_x(nullptr), r.answer);
    EXPECT_EQ(e->layout->content_x, r.offset);
  }
}

// Offsets are content height minus the box height of 50, rounded toward zero. Bottom with 20 gives
// -30, middle with 20 gives -15, and middle with 21 gives -14 (half of -29). An inline display
// forces 0, and overflow content of 80 aligned to the bottom gives +30.
TEST(ElementSizes, VerticalContentAlignment) {
  struct row {
    const char* name;
    int display, valign, vertical_align, overflow_y, min_content, offset;
  };
  // The box is 50 high; 7 marks an offset left as it was.
  const row rows[] = {
      {"top", 3, U, U, U, 20, 0},           {"middle", 3, 2, U, U, 20, -15},
      {"bottom", 3, 3, U, U, 20, -30},      {"vertical-align", 3, U, 3, U, 21, -29},
      {"inline forced", 1, 3, U, U, 20, 0}, {"overflowing", 3, 3, U, U, 80, 30},
      {"overflow scrolls", 3, 3, U, 2, 80, 7}, {"odd middle", 3, 2, U, U, 21, -14},
  };
  // A fresh element for each row keeps one row's style from leaking into the next.
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    tool::handle<element> e(new element(tag::t_div));
    testing::give_box(e.ptr(), 0, 0, 100, 50);
    e->style->display = r.display;
    e->style->content_valign = r.valign;
    e->style->vertical_align = r.vertical_align;
    e->style->overflow_y = r.overflow_y;
    e->layout->min_content_height = r.min_content;
    e->layout->content_y = 7;
    EXPECT_TRUE(e->align_content_y(nullptr));
    EXPECT_EQ(e->layout->content_y, r.offset);
  }
}

}  // namespace
}  // namespace html
