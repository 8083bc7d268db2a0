#include <gtest/gtest.h>

#include "engine/dom/tests/dom_fixture.h"

namespace html {
namespace {

using testing::block_style;
using testing::give_box;
using testing::make_box;
using testing::shown_document;

constexpr int U = style_value::unset;

TEST(DisplayPredicates, Table) {
  struct row {
    const char* name;
    int display, visibility, float_side, position, opacity;
    bool popup, placed;
    // visible_in, visible_box, inline_box, block_box, out_of_flow, inline_level,
    // block_level, can_scroll, in_flow
    bool expect[9];
  };
  const row rows[] = {
      {"block", 3, 0, 0, 0, U, false, false, {1, 1, 0, 0, 0, 0, 1, 1, 1}},
      {"unset display", U, U, U, U, U, false, false, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"none, popup", 0, 0, 0, 0, U, true, false, {1, 1, 0, 0, 0, 0, 0, 0, 0}},
      {"inline", 1, 0, 0, 0, U, false, false, {1, 1, 1, 0, 0, 1, 0, 0, 1}},
      {"inline floated", 1, 0, 1, 0, U, false, false, {1, 1, 0, 1, 0, 1, 0, 1, 1}},
      {"inline absolute", 1, 0, 0, 2, U, false, false, {1, 1, 0, 1, 1, 1, 0, 1, 0}},
      {"inline relative", 1, 0, 0, 1, U, false, false, {1, 1, 1, 0, 0, 1, 0, 0, 1}},
      {"inline-block", 2, 0, 0, 0, U, false, false, {1, 1, 0, 1, 0, 1, 0, 1, 1}},
      {"inline-table", 7, 0, 0, 0, U, false, false, {1, 1, 0, 1, 0, 1, 0, 1, 1}},
      {"list-item hidden", 5, 1, 0, 0, U, false, false, {0, 0, 0, 0, 0, 0, 1, 1, 1}},
      {"table-cell collapse", 10, 2, 0, 0, U, false, false, {0, 0, 0, 0, 0, 0, 1, 1, 0}},
      {"block visibility none", 3, 3, 0, 0, U, false, false, {0, 0, 0, 0, 0, 0, 1, 0, 0}},
      {"block transparent", 3, 0, 0, 0, 0, false, false, {1, 0, 0, 0, 0, 0, 1, 1, 1}},
      {"block opacity -1", 3, 0, 0, 0, -1, false, false, {1, 1, 0, 0, 0, 0, 1, 1, 1}},
      {"block placed", 3, 0, 0, 0, U, false, true, {1, 1, 0, 1, 1, 0, 1, 1, 0}},
      {"block fixed", 3, 0, 0, 3, U, false, false, {1, 1, 0, 1, 1, 0, 1, 1, 0}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    tool::handle<element> e(new element(tag::t_div));
    tool::handle<html::style> s(new html::style());
    s->display = r.display;
    s->visibility = r.visibility;
    s->float_side = r.float_side;
    s->position = r.position;
    s->opacity = r.opacity;
    e->style = s;
    if (r.popup) e->state.low |= state::popup;
    if (r.placed) e->placement = new placement_record();
    const bool got[9] = {e->is_visible_in(nullptr),     e->is_visible_box(nullptr),
                         e->is_inline_box(nullptr),     e->is_block_box(nullptr),
                         e->is_out_of_flow(nullptr),    e->is_inline_level(nullptr),
                         e->is_block_level(nullptr),    e->can_scroll_content(nullptr),
                         e->is_in_flow(nullptr)};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(got[i], r.expect[i]) << "predicate " << i;
  }
}

TEST(DisplayPredicates, OverflowScrollingAndTableKinds) {
  struct row { int overflow_x, overflow_y; bool x, y; int max; };
  const row rows[] = {{U, U, false, false, 0}, {2, 0, true, false, 2}, {0, 3, false, true, 3},
                      {5, 1, true, false, 5}, {4, 4, false, false, 4}, {-1, 1, false, false, 1},
                      {U + 1, 2, false, true, 2}};
  for (const row& r : rows) {
    html::style s;
    s.overflow_x = r.overflow_x;
    s.overflow_y = r.overflow_y;
    EXPECT_EQ(s.scrolls_x(), r.x);
    EXPECT_EQ(s.scrolls_y(), r.y);
    EXPECT_EQ(s.scrolls(), r.x || r.y);
    EXPECT_EQ(s.overflow_max(), r.max);
  }
  tool::handle<element> e(new element(tag::t_tr));
  tool::handle<html::style> s(new html::style());
  s->display = display_block;
  s->flow = 11;
  e->style = s;
  EXPECT_TRUE(e->is_table_row_like(nullptr));
  s->flow = U;
  EXPECT_FALSE(e->is_table_row_like(nullptr));
  s->display = display_table_row;
  EXPECT_TRUE(e->is_table_row_like(nullptr));
  s->display = display_inline_table;
  EXPECT_TRUE(e->is_table_like(nullptr) && e->is_inline_table(nullptr));
  s->display = display_table_cell;
  EXPECT_TRUE(e->is_table_cell(nullptr) && !e->is_table_like(nullptr));
}

TEST(VisibilityChains, HiddenAncestorsStopElementsAndPopups) {
  shown_document d;
  give_box(d.doc.ptr(), 0, 0, 500, 500);
  tool::handle<element> body = make_box(tag::t_body, d.doc.ptr(), 0, 0, 500, 500);
  tool::handle<element> hidden = make_box(tag::t_div, body.ptr(), 0, 0, 100, 100);
  tool::handle<element> leaf = make_box(tag::t_span, hidden.ptr(), 0, 0, 10, 10);
  hidden->style->visibility = visibility_hidden;

  EXPECT_FALSE(leaf->is_visible_chain(d.v.ptr(), nullptr));
  EXPECT_TRUE(leaf->is_visible_chain(d.v.ptr(), hidden.ptr()));
  EXPECT_TRUE(leaf->is_shown_up_to(d.v.ptr(), nullptr));  // hidden still takes space
  hidden->state.low |= state::popup;
  EXPECT_TRUE(leaf->is_visible_chain(d.v.ptr(), nullptr));
  hidden->state.low &= ~state::popup;

  hidden->style->visibility = visibility_visible;
  hidden->style->opacity = 0;
  EXPECT_TRUE(leaf->is_visible_chain(d.v.ptr(), nullptr));
  EXPECT_FALSE(leaf->is_visible_box_chain(d.v.ptr(), nullptr));
  hidden->style->display = display_none;
  EXPECT_FALSE(leaf->is_shown_up_to(d.v.ptr(), nullptr));
  EXPECT_TRUE(leaf->is_shown_up_to(d.v.ptr(), hidden.ptr()));
}

TEST(MeasureState, DropMeasureEnsureLayoutAndDeferredContainers) {
  tool::handle<element> e(new element(tag::t_div));
  e->flags2 = 0x180;
  EXPECT_EQ(e->drop_measure(nullptr), e.ptr());
  EXPECT_EQ(e->flags2, 0x180u);  // not measured: nothing changes

  give_box(e.ptr(), 1, 2, 30, 40);
  e->flags2 = 0x181;
  e->layout->min_content_width = e->layout->max_content_width = 10;
  EXPECT_TRUE(e->has_width_measure());
  EXPECT_EQ(e->min_content_size(), (point{10, 0}));
  EXPECT_FALSE(e->has_height_measure());
  e->drop_measure(nullptr);
  EXPECT_EQ(e->flags2, 0x1u);
  EXPECT_FALSE(e->flags & element_flag::measured);
  EXPECT_EQ(e->layout->width, 0);
  EXPECT_FALSE(e->has_width_measure());

  EXPECT_EQ(e->min_content_size(), (point{0, 0}));  // measures forgotten read as 0
  EXPECT_EQ(e->ensure_layout(nullptr), 0);
  EXPECT_TRUE(e->flags & element_flag::measured);
  EXPECT_TRUE(e->flags & element_flag::layout_valid);

  {
    shown_document d;
    tool::handle<element> shown = make_box(tag::t_div, d.doc.ptr(), 0, 0, 10, 10);
    shown->refresh(d.v.ptr());
    EXPECT_EQ(d.v->refreshed.length(), 1);
    EXPECT_EQ(d.v->pending_restyle_root(), shown.ptr());  // restyled before measuring again
    EXPECT_TRUE(shown->style->is_null());
    shown->refresh(nullptr);
    EXPECT_TRUE(shown->style->is_null());
  }

  for (int children : {8, 9}) {
    SCOPED_TRACE(children);
    shown_document d;
    tool::handle<element> outer = make_box(tag::t_div, d.doc.ptr(), 0, 0, 10, 10);
    tool::handle<element> list = make_box(tag::t_div, outer.ptr(), 0, 0, 10, 10);
    list->style->overflow_y = overflow_auto;
    for (int i = 0; i < children; ++i) make_box(tag::t_div, list.ptr(), 0, 0, 1, 1);
    bool marked = outer->mark_deferred_containers(d.v.ptr(), outer.ptr(), 0, 3);
    EXPECT_EQ(marked, children == 9);
    EXPECT_EQ(bool(list->flags & element_flag::deferred_measure), children == 9);
    EXPECT_EQ(d.v->timers.length(), children == 9 ? 1 : 0);
    if (children == 9) {
      EXPECT_EQ(d.v->timers[0].target.ptr(), list.ptr());
      EXPECT_EQ(d.v->timers[0].ms, 20);
      EXPECT_EQ(d.v->timers[0].id, 5);
      EXPECT_FALSE(outer->mark_deferred_containers(d.v.ptr(), list.ptr(), 0, 3));  // once
      EXPECT_FALSE(outer->mark_deferred_containers(d.v.ptr(), outer.ptr(), 0, 1));  // too deep
    }
  }
}

TEST(Containers, ContainingBlocksAndPositioningContainers) {
  shown_document d;
  tool::handle<element> body = make_box(tag::t_body, d.doc.ptr(), 0, 0, 500, 500);
  tool::handle<element> plain = make_box(tag::t_div, body.ptr(), 0, 0, 100, 100);
  tool::handle<element> relative = make_box(tag::t_div, plain.ptr(), 0, 0, 100, 100);
  tool::handle<element> inner = make_box(tag::t_div, relative.ptr(), 0, 0, 50, 50);
  tool::handle<element> target = make_box(tag::t_div, inner.ptr(), 0, 0, 10, 10);
  relative->style->position = position_relative;

  EXPECT_TRUE(body->is_containing_block(d.v.ptr()));
  EXPECT_TRUE(relative->is_containing_block(d.v.ptr()));
  EXPECT_FALSE(plain->is_containing_block(d.v.ptr()));
  EXPECT_EQ(target->containing_block(d.v.ptr()), relative.ptr());
  body->style->flow = 3;  // a parent flow other than 10 makes its children containing blocks
  EXPECT_TRUE(plain->is_containing_block(d.v.ptr()));
  body->style->flow = 10;
  EXPECT_FALSE(plain->is_containing_block(d.v.ptr()));

  target->style->position = position_absolute;
  EXPECT_EQ(target->find_positioning_container(d.v.ptr()), relative.ptr());
  inner->style->overflow_y = overflow_hidden;
  EXPECT_EQ(target->find_positioning_container(d.v.ptr()), inner.ptr());
  target->style->position = position_fixed;
  EXPECT_EQ(target->find_positioning_container(d.v.ptr()), d.doc.ptr());
  target->positioning_container = plain.ptr();
  EXPECT_EQ(target->find_positioning_container(d.v.ptr()), plain.ptr());
  target->positioning_container.release();
  target->state.low |= state::popup;
  EXPECT_EQ(target->find_positioning_container(d.v.ptr()), d.doc.ptr());
}

}  // namespace
}  // namespace html

namespace html {
namespace {

length px_length(double n) {
  length l;
  l.set(n, unit_px);
  return l;
}

TEST(DisplayPredicates, FixedGeometry) {
  struct row {
    const char* name;
    int overflow_x, overflow_y, position, display;
    bool left_top, height_set, percent_max;
    int expected;
  };
  // Sizes not given below are a width and a height of 10px.
  const row rows[] = {
      {"visible overflow", 0, 0, 0, 3, false, true, false, 0},
      {"one axis clips", 1, 0, 0, 3, false, true, false, 0},
      {"clipped block of given size", 1, 2, 0, 3, false, true, false, 1},
      {"clipped inline", 1, 1, 0, 1, false, true, false, 0},
      {"height from content", 1, 1, 0, 3, false, false, false, 0},
      {"percentage maximum", 1, 1, 0, 3, false, true, true, 0},
      {"absolute at left and top", 1, 1, 2, 1, true, false, false, 1},
      {"absolute without top", 1, 1, 2, 1, false, false, false, 0},
      {"relative at left and top", 1, 1, 1, 1, true, false, false, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    tool::handle<element> e(new element(tag::t_div));
    tool::handle<html::style> s(new html::style());
    s->overflow_x = r.overflow_x;
    s->overflow_y = r.overflow_y;
    s->position = r.position;
    s->display = r.display;
    s->width = px_length(10);
    if (r.height_set) s->height = px_length(10);
    if (r.left_top) s->left = s->top = px_length(0);
    if (r.percent_max) s->max_width.set_percent(50);
    e->style = s;
    EXPECT_EQ(e->has_fixed_geometry(nullptr), r.expected);
  }
  tool::handle<element> e(new element(tag::t_div));
  EXPECT_EQ(e->has_fixed_geometry(nullptr), 0);  // not styled yet
  e->placement = new placement_record();
  EXPECT_EQ(e->has_fixed_geometry(nullptr), 1);
  e->state.low |= state::popup;
  EXPECT_EQ(e->has_fixed_geometry(nullptr), 0x8000001);
}

TEST(DisplayPredicates, AncestorsOwnViewAndInlineParents) {
  shown_document d;
  tool::handle<element> body = make_box(tag::t_body, d.doc.ptr(), 0, 0, 100, 100);
  tool::handle<element> leaf = make_box(tag::t_span, body.ptr(), 0, 0, 10, 10);
  EXPECT_TRUE(leaf->no_ancestor_flagged(d.v.ptr()));
  body->style->overflow_color = gool::color_v::rgba(1, 2, 3, 128);  // see-through
  EXPECT_TRUE(leaf->no_ancestor_flagged(d.v.ptr()));
  body->style->overflow_color = gool::color_v::rgba(1, 2, 3);
  EXPECT_FALSE(leaf->no_ancestor_flagged(d.v.ptr()));
  EXPECT_FALSE(body->no_ancestor_flagged(d.v.ptr()));

  leaf->style->display = display_inline_block;
  EXPECT_TRUE(leaf->is_block_box_in_own_view());
  tool::handle<element> detached(new element(tag::t_span));
  detached->style = leaf->style;
  EXPECT_FALSE(detached->is_block_box_in_own_view());  // no view of its own

  EXPECT_FALSE(leaf->in_inline_parent());
  class text_block : public testing::box_element {
  public:
    text_block() : box_element(tag::t_p) {}
    bool is_text_block() const override { return true; }
  };
  tool::handle<element> paragraph(new text_block());
  paragraph->append_child(detached.ptr(), nullptr);
  EXPECT_TRUE(detached->in_inline_parent());
}

}  // namespace
}  // namespace html
