#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/dom/tests/dom_fixture.h"
#include "engine/foundation/ctl.h"

namespace html {
namespace {

using testing::give_box;
using testing::make_box;
using testing::shown_document;

// body (content 300 x 200 at 8, 8 in the document; border 1, padding 2)
//   panel   at 10, 10, 100 x 100, its content scrolled down by 20
//     item  at 0, 30, 100 x 20
//   overlay at 50, 50, 100 x 50 (after the panel, so on top of it)
//   hidden  at 200, 10, 50 x 50, visibility hidden
//     inner at 0, 0, 10 x 10
struct scene {
  shown_document d;
  tool::handle<element> body, panel, item, overlay, hidden, inner;
  scene() {
    give_box(d.doc.ptr(), 5, 7, 400, 300);
    body = make_box(tag::t_body, d.doc.ptr(), 8, 8, 300, 200);
    body->layout->border = {1, 1, 1, 1};
    body->layout->padding = {2, 2, 2, 2};
    panel = make_box(tag::t_div, body.ptr(), 10, 10, 100, 100);
    panel->layout->scroll_y = 20;
    item = make_box(tag::t_div, panel.ptr(), 0, 30, 100, 20);
    overlay = make_box(tag::t_div, body.ptr(), 50, 50, 100, 50);
    hidden = make_box(tag::t_div, body.ptr(), 200, 10, 50, 50);
    hidden->style->visibility = visibility_hidden;
    inner = make_box(tag::t_div, hidden.ptr(), 0, 0, 10, 10);
  }
  view* v() const { return d.v.ptr(); }
};

TEST(ElementGeometry, BoxesInEveryCoordinateKind) {
  scene s;
  struct row { int kind; int_rect expected; };
  const row rows[] = {
      {0, {0, 0, 100, 20}},    {1, {0, 30, 100, 50}},   {2, {0, 30, 100, 50}},
      {3, {18, 28, 118, 48}},  {4, {23, 35, 123, 55}},  {5, {23, 35, 123, 55}},
      {6, {18, 28, 118, 48}},  {9, {0, 0, 100, 20}},  // 6: from the topmost ancestor
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.kind);
    EXPECT_EQ(s.item->get_content_box(r.kind, s.v()), r.expected);
  }
  EXPECT_EQ(s.item->position_in_root(s.v()), (point{18, 28}));
  EXPECT_EQ(s.item->document_position(s.v()), (point{23, 35}));

  // A block's own box stays at the origin wherever it is placed.
  EXPECT_EQ(s.body->get_content_box(0, s.v()), (int_rect{0, 0, 300, 200}));
  EXPECT_EQ(s.body->get_padding_box(0, s.v()), (int_rect{-2, -2, 302, 202}));
  EXPECT_EQ(s.body->get_border_box(1, s.v()), (int_rect{5, 5, 311, 211}));
  s.item->layout->margin = {1, 2, 3, 4};
  int_rect border = s.item->get_border_box(1, s.v());
  EXPECT_EQ(s.item->get_margin_box(1, s.v()),
            (int_rect{border.left - 1, border.top - 2, border.right + 3, border.bottom + 4}));

  // An element without a layout record of its own has an empty box at the origin.
  tool::handle<element> bare(new element(tag::t_div));
  EXPECT_EQ(bare->get_border_box(3, s.v()), (int_rect{0, 0, 0, 0}));
  EXPECT_EQ(bare->position(), (point{0, 0}));
}

TEST(ElementGeometry, HitTestingPointsToElements) {
  scene s;
  struct row { int x, y; const element* expected; };
  // Points in the body's own coordinates (its content box at 0, 0).
  const row rows[] = {
      {5, 5, s.body.ptr()},      {15, 15, s.panel.ptr()},   {15, 25, s.item.ptr()},
      {109, 39, s.item.ptr()},   {109, 40, s.panel.ptr()},  {60, 60, s.overlay.ptr()},
      {149, 99, s.overlay.ptr()}, {205, 15, s.body.ptr()},  {-3, -3, s.body.ptr()},
      {302, 202, s.body.ptr()},  {-4, 0, nullptr},          {303, 5, nullptr},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::to_string(r.x) + "," + std::to_string(r.y));
    EXPECT_EQ(s.body->hit_test(s.v(), r.x, r.y, true), r.expected);
  }
  // Without the strict test a visible element answers for every point its descendants
  // do not take.
  EXPECT_EQ(s.body->hit_test(s.v(), -4, 0, false), s.body.ptr());
  EXPECT_EQ(s.body->hit_test(s.v(), 15, 25, false), s.item.ptr());
  // Hidden through an ancestor: nothing below it is hit, even when asked directly.
  EXPECT_EQ(s.inner->hit_test(s.v(), 5, 5, false), nullptr);
  s.hidden->style->visibility = visibility_visible;
  EXPECT_EQ(s.body->hit_test(s.v(), 205, 15, true), s.inner.ptr());
  // Content offsets move the content like scrolling does.
  s.panel->layout->scroll_y = 0;
  s.panel->layout->content_y = 20;
  EXPECT_EQ(s.panel->scroll_offset(), (point{0, 20}));
  EXPECT_EQ(s.body->hit_test(s.v(), 15, 25, true), s.item.ptr());
}

TEST(ElementGeometry, PointsFromTheParentThroughTransforms) {
  scene s;
  view* v = s.v();
  EXPECT_EQ(s.item->point_from_parent(v, 7, 9), (point{7, 9}));
  float* m = s.item->style->transform;
  s.item->style->has_transform = true;
  const float scale_and_move[6] = {2, 0, 0, 4, 10, 20};
  std::copy(scale_and_move, scale_and_move + 6, m);
  EXPECT_EQ(s.item->point_from_parent(v, 30, 60), (point{10, 10}));
  const float rotate[6] = {0, 1, -1, 0, 0, 0};  // a quarter turn
  std::copy(rotate, rotate + 6, m);
  EXPECT_EQ(s.item->point_from_parent(v, -3, 5), (point{5, 3}));
  const float flat[6] = {1, 2, 2, 4, 0, 0};  // determinant 0
  std::copy(flat, flat + 6, m);
  EXPECT_EQ(s.item->point_from_parent(v, 3, 4), (point{3, 4}));
}

}  // namespace
}  // namespace html

namespace html {
namespace {

class scroll_taker : public ctl {
public:
  explicit scroll_taker(bool takes) : takes_(takes) {}
  tool::string get_name() const override { return tool::string("scroll-taker"); }
  int get_type() const override { return ctl_none; }
  bool get_scroll_info(gui_view*, event_target*, scroll_info& out) override {
    if (takes_) out.content.bottom = 999;
    return takes_;
  }
  bool on_scroll(gui_view*, event_target*, int x, int y, bool) override {
    if (takes_) taken = point{x, y};
    return takes_;
  }
  point taken{-1, -1};

private:
  bool takes_;
};

TEST(ElementScrolling, ScrollInfoAndScrollRequests) {
  scene s;
  view* v = s.v();
  s.panel->layout->min_content_width = 100;
  s.panel->layout->min_content_height = 50;
  s.panel->layout->overflow_height = 400;
  s.panel->layout->content_x = 3;
  html::scroll_info info;
  ASSERT_TRUE(s.panel->scroll_info(v, info));
  EXPECT_EQ(info.pos, (point{3, 20}));
  EXPECT_EQ(info.view_width, 100);
  EXPECT_EQ(info.view_height, 100);
  EXPECT_EQ(info.content, (int_rect{0, 0, 100, 400}));

  s.panel->scroll_to(v, 3, 20, false, 0);  // already there: nothing to do
  EXPECT_TRUE(v->scrolls.is_empty());
  s.panel->scroll_to(v, 3, 60, true, 7);
  ASSERT_EQ(v->scrolls.length(), 1);
  EXPECT_EQ(v->scrolls[0].mode, 3);
  EXPECT_EQ(v->scrolls[0].extra, 7);
  EXPECT_EQ(s.panel->scroll_offset(), (point{3, 60}));
  EXPECT_EQ(s.body->hit_test(v, 15, 25, true), s.panel.ptr());  // the item scrolled out of sight

  auto* declines = new scroll_taker(false);
  auto* takes = new scroll_taker(true);
  s.panel->behaviors = declines;
  declines->next = takes;
  ASSERT_TRUE(s.panel->scroll_info(v, info));
  EXPECT_EQ(info.content.bottom, 999);
  s.panel->scroll_to(v, 0, 0, false, 0);
  EXPECT_EQ(takes->taken, (point{0, 0}));
  EXPECT_EQ(v->scrolls.length(), 1);  // the behavior took it
  s.panel->behaviors.release();
}

TEST(ElementGeometry, OffsetsBasesAndTransformsToTheView) {
  scene s;
  view* v = s.v();
  EXPECT_EQ(s.item->offset_from(v, s.overlay.ptr()), (point{18 - 58, 28 - 58}));
  EXPECT_EQ(s.item->offset_from(v, s.item.ptr()), (point{0, 0}));

  // Relative offsets add up along an unbroken chain of relatively positioned ancestors.
  s.item->style->position = position_relative;
  s.item->style->left.set(4, unit_px);
  s.item->style->bottom.set(6, unit_px);
  EXPECT_EQ(s.item->relative_offset(v, nullptr), (point{4, -6}));
  s.panel->style->position = position_relative;
  s.panel->style->right.set(10, unit_px);
  s.panel->style->top.set(1, unit_px);
  s.panel->style->bottom.set(50, unit_px);
  EXPECT_EQ(s.item->relative_offset(v, nullptr), (point{-6, -5}));
  EXPECT_EQ(s.item->relative_offset(v, s.panel.ptr()), (point{4, -6}));

  EXPECT_EQ(s.item->positioning_base(v), s.panel.ptr());
  s.item->style->position = position_absolute;
  EXPECT_EQ(s.item->positioning_base(v), s.panel.ptr());  // the relative panel contains it
  s.item->style->position = position_fixed;
  EXPECT_EQ(s.item->positioning_base(v), s.d.doc.ptr());
  s.item->style->position = position_static;

  // Without transforms a point maps by the position in the root, both ways.
  EXPECT_EQ(s.item->transform_point(v, 1, 2), (point{19, 30}));
  EXPECT_EQ(s.item->untransform_point(v, 19, 30), (point{1, 2}));
  // The panel's own transform (scale 2 about its origin) applies to everything inside it.
  s.panel->style->has_transform = true;
  const float twice[6] = {2, 0, 0, 2, 0, 0};
  std::copy(twice, twice + 6, s.panel->style->transform);
  EXPECT_EQ(s.item->transform_point(v, 1, 2), (point{18 + 2, 18 + 2 * (10 + 2)}));
  EXPECT_EQ(s.item->untransform_point(v, 20, 42), (point{1, 2}));
  EXPECT_EQ(s.item->view_to_local(point{20, 42}), (point{1, 2}));
}

}  // namespace
}  // namespace html

namespace html {
namespace {

TEST(ElementGeometry, HitBoxWithOutlineAndHitMargins) {
  scene s;
  view* v = s.v();
  html::style& st = *s.overlay->style;
  s.overlay->layout->border = {1, 1, 1, 1};
  EXPECT_EQ(s.overlay->get_outer_box(v, 1), (int_rect{49, 49, 151, 101}));
  st.outline_style = 1;
  st.outline_width.set(2, unit_px);
  st.outline_offset.set(1, unit_px);
  st.outline_shift_x.set(10, unit_px);
  // Grown by 2 * 1 + 1 and then 2 + 1, moved 10 right, united with the border box.
  EXPECT_EQ(s.overlay->get_outer_box(v, 1), (int_rect{49, 43, 167, 107}));
  EXPECT_EQ(s.overlay->get_outer_extents(v).right, 16);
  EXPECT_EQ(s.body->hit_test(v, 165, 60, true), s.overlay.ptr());

  st.hit_margin[3].set(5, unit_px);  // the hit margin replaces the outline's reach
  EXPECT_EQ(s.overlay->get_outer_box(v, 1), (int_rect{49, 49, 151, 106}));
  EXPECT_EQ(s.body->hit_test(v, 165, 60, true), s.body.ptr());
  EXPECT_EQ(s.body->hit_test(v, 100, 105, true), s.overlay.ptr());
}

}  // namespace
}  // namespace html
