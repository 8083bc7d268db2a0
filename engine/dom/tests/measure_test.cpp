/*
 * Tests how an element sizes and places itself: used widths and heights for a containing size,
 * sums of margins, borders and padding, the setters that store content and outer sizes, deferred
 * measuring, and scroll positions. Each test builds a sized_scene: a 400x300 body in a shown
 * document holding one laid_out_box. The box's fixed intrinsic widths and its recorded layout
 * calls let the expected numbers be traced. Style fields are set directly on the element's style
 * before each query.
 */
#include <gtest/gtest.h>

#include "engine/dom/assertion.h"
#include "engine/dom/tests/dom_fixture.h"

namespace html {
namespace {

using testing::give_box;
using testing::make_box;
using testing::shown_document;

// Shorthand for the unset style value, used where a row leaves a property unset.
constexpr int U = style_value::unset;

// Builds a length of n pixels.
length px(double n) {
  length l;
  l.set(n, unit_px);
  return l;
}

// A block whose content is 40 to 120 wide and, laid out, 25 high; it records the
// widths and heights it is laid out at.
class laid_out_box : public testing::box_element {
public:
  laid_out_box() : box_element(tag::t_div) {}
  // Reports fixed min-content and max-content widths of 40 and 120.
  void compute_intrinsic_widths(view*) override {
    layout->min_content_width = 40;
    layout->max_content_width = 120;
  }
  // Records each width it is laid out at and reports a content height of 25.
  int layout_width(view*, int w) override {
    widths.push(w);
    layout->width = w;
    layout->height = 25;
    layout->min_content_height = 25;
    layout->max_content_height = 25;
    return 25;
  }
  // Records each height it is given and returns the current width.
  int layout_height(view*, int h) override {
    heights.push(h);
    layout->height = h;
    return layout->width;
  }
  void update_scrollbars(view*) override { ++scrollbar_updates; }
  tool::array<int> widths, heights;
  int scrollbar_updates = 0;
};

// Holds the document, the body and one laid_out_box, which starts with a 100x10 box at the origin.
struct sized_scene {
  shown_document d;
  tool::handle<element> body;
  tool::handle<laid_out_box> e{new laid_out_box()};
  sized_scene() {
    body = make_box(tag::t_body, d.doc.ptr(), 0, 0, 400, 300);
    body->append_child(e.ptr(), nullptr);
    give_box(e.ptr(), 0, 0, 100, 10);
  }
  view* v() const { return d.v.ptr(); }
};

TEST(ElementSizes, UsedSizesForAContainingSize) {
  struct row {
    const char* name;
    double width_percent;  // < 0: no width
    double min_width, max_width;  // < 0: none
    int overflow_x, base, expected;
  };
  // An auto width is the min-content 40, and overflow_x 1 gives 0. A percentage is taken of the
  // base: 50% of 400 is 200, and with an unset base it falls back to auto. max-width caps 200 to
  // 150, but a maximum of 0 is ignored. In the last row 10% of 400 is 40, which is under the cap
  // of 50, and is then raised to the minimum of 90.
  const row rows[] = {
      {"auto takes the content", -1, -1, -1, U, 400, 40},
      {"auto clipped takes nothing", -1, -1, -1, 1, 400, 0},
      {"auto at least the minimum", -1, 60, -1, U, 400, 60},
      {"percentage of the base", 50, -1, -1, U, 400, 200},
      {"percentage without base is auto", 50, -1, -1, U, U, 40},
      {"clamped to the maximum", 50, -1, 150, U, 400, 150},
      {"a zero maximum is none", 50, -1, 0, U, 400, 200},
      {"the minimum wins over the maximum", 10, 90, 50, U, 400, 90},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    sized_scene s;
    html::style& st = *s.e->style;
    if (r.width_percent >= 0) st.width.set_percent(r.width_percent);
    if (r.min_width >= 0) st.min_width = px(r.min_width);
    if (r.max_width >= 0) st.max_width = px(r.max_width);
    st.overflow_x = r.overflow_x;
    EXPECT_EQ(s.e->width_for(s.v(), r.base), r.expected);
  }
  sized_scene s;
  EXPECT_EQ(s.e->height_for(s.v(), 300), 25);  // the content height, measured at the width
  // Measuring the height lays the box out exactly once.
  EXPECT_EQ(s.e->widths.length(), 1);
  s.e->style->height.set_percent(10);
  // 10% of the 300 base is 30.
  EXPECT_EQ(s.e->height_for(s.v(), 300), 30);
  // A placement record's height takes precedence over the style.
  s.e->placement = new placement_record();
  s.e->placement->height = 7;
  EXPECT_EQ(s.e->height_for(s.v(), 300), 7);
}

TEST(ElementSizes, DeclaredWidthAtLeastTheMinimum) {
  sized_scene s;
  html::style& st = *s.e->style;
  st.min_width = px(30);
  EXPECT_EQ(s.e->max_width_for(s.v(), true), 30);  // no width: the minimum
  st.width = px(80);
  EXPECT_EQ(s.e->max_width_for(s.v(), true), 80);
  // With false the declared width is ignored and only the minimum, 30, is returned.
  EXPECT_EQ(s.e->max_width_for(s.v(), false), 30);
  st.width = px(20);
  // A declared 20 below the minimum of 30 is raised to 30.
  EXPECT_EQ(s.e->max_width_for(s.v(), true), 30);
  st.height.set_flex(1);
  st.min_height = px(5);
  EXPECT_EQ(s.e->max_height_for(s.v(), true), 5);  // a flex share is no declared size
}

TEST(ElementSizes, EdgesAndExtras) {
  sized_scene s;
  html::style& st = *s.e->style;
  // As the expected sums show, horizontal sums use sides 0 and 2 and vertical sums use sides 1 and
  // 3.
  for (int side = 0; side < 4; ++side) {
    st.margin[side] = px(1 + side);        // 1 2 3 4
    st.padding[side] = px(10 * (side + 1));  // 10 20 30 40
    st.border_width[side] = px(100);
  }
  // Borders without a style have no width; a style without a width is "medium" (2).
  st.border_style[0] = 1;
  st.border_width[1].clear();
  st.border_style[1] = 1;
  // Side 0 adds margin 1, padding 10 and a styled 100 border. Side 2 adds margin 3 and padding 30,
  // and its unstyled border counts as 0. The total is 144.
  EXPECT_EQ(s.e->horizontal_edges(s.v()), 1 + 3 + 10 + 30 + 100);
  // Sides 1 and 3 give 2+20 and 4+40, plus the medium 2 of side 1, for a total of 68.
  EXPECT_EQ(s.e->vertical_edges(s.v()), 2 + 4 + 20 + 40 + 2);
  s.e->style->float_side = 1;
  EXPECT_EQ(s.e->outer_width(s.v()), 0);  // a float has no outer width in the line
  s.e->style->float_side = U;
  // Without a float the result is the content's 40 plus the 144 of horizontal edges.
  EXPECT_EQ(s.e->outer_width(s.v()), 40 + 144);

  struct row { const char* name; int overflow_x; bool halve; int expected; };
  st.border_style[2] = 1;
  st.border_width[0] = px(5);
  st.border_width[2] = px(3);
  // Extras are padding plus borders, without margins: 10+30+5+3. Halving turns the borders 5 and 3
  // into 2 each. Hidden overflow drops the end padding of 30. Scrolling also drops the end
  // padding, leaving only 10.
  const row rows[] = {
      {"visible", U, false, 10 + 30 + 5 + 3},
      {"halved, the odd pixel to the end", U, true, 10 + 30 + 2 + 2},
      {"hidden drops the end padding", 1, false, 10 + 5 + 3},
      {"scrolling drops the borders", 2, false, 10},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    st.overflow_x = r.overflow_x;
    EXPECT_EQ(s.e->horizontal_extras_split(s.v(), r.halve), r.expected);
    // horizontal_extras does no halving, so it is compared only on the unhalved rows.
    if (!r.halve) {
      EXPECT_EQ(s.e->horizontal_extras(s.v()), r.expected);
    }
  }
  // Vertical extras are the paddings 20 and 40 plus side 1's medium border of 2.
  EXPECT_EQ(s.e->vertical_extras(s.v()), 20 + 40 + 2);
}

TEST(ElementMeasure, SetContentWidthStoresAndNotifies) {
  sized_scene s;
  view* v = s.v();
  // The call returns the height layout_width reported, 25, and the view records the new content
  // width 90 once.
  EXPECT_EQ(s.e->set_content_width(v, 90), 25);
  EXPECT_EQ(s.e->layout->width, 90);
  ASSERT_EQ(v->content_sizes.length(), 1);
  EXPECT_EQ(v->content_sizes[0].size, 90);
  s.e->set_content_width(v, 90);
  EXPECT_EQ(v->content_sizes.length(), 1);  // the same width again: no news

  // An explicit placement overrides the width and gives the height.
  s.e->placement = new placement_record();
  s.e->placement->width = 70;
  s.e->placement->height = int_inherit;
  // The placement width 70 replaces the requested 90. With the height set to int_inherit the call
  // returns 0 and the stored height ends at 0.
  EXPECT_EQ(s.e->set_content_width(v, 90), 0);
  EXPECT_EQ(s.e->widths.last(), 70);
  EXPECT_EQ(s.e->layout->height, 0);
  // Dropping the placement makes later calls use the requested sizes again.
  s.e->placement.release();

  // Overflowing content that layout allows to wait is measured on a timer.
  s.e->flags |= 0x1000;
  s.e->style->overflow_y = overflow_auto;
  int laid_out = s.e->widths.length();
  // The flag bit together with overflow_y auto postpones layout. The call returns 0, lays nothing
  // out, sets deferred_measure and starts one view timer.
  EXPECT_EQ(s.e->set_content_width(v, 60), 0);
  EXPECT_EQ(s.e->widths.length(), laid_out);
  EXPECT_TRUE(s.e->flags & element_flag::deferred_measure);
  ASSERT_EQ(v->timers.length(), 1);
  EXPECT_EQ(v->timers[0].id, 5);
  EXPECT_EQ(s.e->set_content_height(v, 33), 60);  // deferred: stored only
  // No layout_height call happens while measuring is deferred.
  EXPECT_TRUE(s.e->heights.is_empty());

  // after_measure runs the postponed layout with the stored 60 and 33, clears the flag, updates
  // the scrollbars once, records one size change and posts one event.
  EXPECT_TRUE(s.e->after_measure(v));
  EXPECT_FALSE(s.e->flags & element_flag::deferred_measure);
  EXPECT_EQ(s.e->widths.last(), 60);
  EXPECT_EQ(s.e->heights.last(), 33);
  EXPECT_EQ(s.e->scrollbar_updates, 1);
  EXPECT_EQ(v->size_changes.length(), 1);
  ASSERT_EQ(v->posted_events.length(), 1);
  EXPECT_EQ(v->posted_events[0].code, 149u);
  s.e->after_measure(v);
  EXPECT_EQ(v->posted_events.length(), 1);  // replaced, not queued twice
  EXPECT_EQ(v->size_changes.length(), 1);   // same size: nothing to announce

  // A plain element without a layout record of its own is never written.
  tool::handle<element> bare(new element(tag::t_div));
  // Setters on an element without its own layout record return 0 and leave the shared empty record
  // untouched.
  EXPECT_EQ(bare->set_content_width(v, 50), 0);
  EXPECT_EQ(bare->set_content_height(v, 50), 0);
  bare->set_position(3, 4);
  EXPECT_TRUE(layout_data::empty_record()->width == 0 && layout_data::empty_record()->x == 0);
}

TEST(ElementMeasure, PositionAndOuterSizeSetters) {
  sized_scene s;
  view* v = s.v();
  layout_data& l = *s.e->layout;
  l.margin = {1, 2, 3, 4};
  l.border = {5, 6, 7, 8};
  l.padding = {10, 20, 30, 40};
  // From the margin corner (100,200), x adds margin 1, border 5 and padding 10 to reach 116, and y
  // adds 2, 6 and 20 to reach 228.
  s.e->set_position_from_margin(100, 200);
  EXPECT_EQ(s.e->position(), (point{116, 228}));
  // From the border corner only border and padding are added, giving 15 and 26.
  s.e->set_position_from_border(0, 0);
  EXPECT_EQ(s.e->position(), (point{15, 26}));
  s.e->set_x(1);
  s.e->set_y(2);
  EXPECT_EQ(s.e->position(), (point{1, 2}));
  // A 100x100 border box leaves 100-5-7-10-30 = 48 by 100-6-8-20-40 = 26 of content.
  s.e->set_border_size(100, 100);
  EXPECT_EQ(s.e->size(), (point{48, 26}));
  s.e->set_border_width(v, 100);
  EXPECT_EQ(s.e->widths.last(), 48);
  // 48 minus the margins 1 and 3 is 44.
  s.e->set_outer_width(v, 100, false);
  EXPECT_EQ(s.e->widths.last(), 44);  // margins too
  s.e->style->display = display_table_cell;
  s.e->set_outer_width(v, 100, false);
  EXPECT_EQ(s.e->widths.last(), 48);  // a cell's margins do not count
  s.e->set_outer_width(v, 100, true);
  EXPECT_EQ(s.e->widths.last(), 100 - 3 - 3 - 40);  // half borders, the odd pixel first
  // Halving turns the borders 6 and 8 into 3 and 4, and the paddings 20+40 are then taken off.
  s.e->set_outer_height(v, 100, true);
  EXPECT_EQ(s.e->heights.last(), 100 - 3 - 4 - 60);
  // Without halving, the full borders 6+8 and paddings 60 are subtracted, and a cell's margins are
  // not: 50-14-60.
  s.e->store_outer_height(v, 50, false);
  EXPECT_EQ(s.e->size().y, 50 - 14 - 60);
}

TEST(ElementMeasure, ScrollPositionsGoToTheBars) {
  sized_scene s;
  view* v = s.v();
  // With no scrollbars, the hook stores the offset directly.
  s.e->scrollbars_hook(v, 5, 6, false);
  EXPECT_EQ(s.e->scroll_offset(), (point{5, 6}));
  s.e->layout->scrollbars.vertical = new scrollbar(true, false);
  EXPECT_EQ(s.e->scroll_offset(), (point{5, 0}));  // an unset bar reads its minimum
  // Once a vertical bar exists, the y offset is written into the bar and read back from it.
  s.e->scrollbars_hook(v, 7, 30, false);
  EXPECT_EQ(s.e->layout->scrollbars.vertical->pos, 30);
  EXPECT_EQ(s.e->scroll_offset(), (point{7, 30}));
  // A reversed bar mirrors its positions: a stored pos of 0 reads as 91, and setting 20 stores
  // 91-20 = 71, which reads back as 20.
  scrollbar reversed(false, true);
  EXPECT_EQ(reversed.position(), 91);  // 100 - 0 - 10 + 1
  reversed.set_position(20);
  EXPECT_EQ(reversed.pos, 71);
  EXPECT_EQ(reversed.position(), 20);
}

}  // namespace
}  // namespace html
