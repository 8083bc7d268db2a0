#include <gtest/gtest.h>

#include <algorithm>

#include "engine/dom/assertion.h"
#include "engine/dom/tests/dom_fixture.h"
#include "engine/foundation/windowed.h"

namespace html {
namespace {

using testing::give_box;
using testing::make_box;

// A view that keeps a window for one element and has its own resolution.
class windowed_view : public view {
public:
  iwindow* window_of(element* e) const override { return e == windowed ? &window : nullptr; }
  element* windowed = nullptr;
  mutable iwindow window;
};

// document at 5, 7, 400 x 300
//   frame at 20, 30, 200 x 200 (the view keeps a window for it)
//     box at 10, 10, 50 x 40
struct framed_scene {
  tool::handle<windowed_view> v{new windowed_view()};
  tool::handle<document> doc{new document()};
  tool::handle<element> frame, box;
  framed_scene() {
    doc->set_view(v.ptr());
    v->set_doc(doc.ptr());
    give_box(doc.ptr(), 5, 7, 400, 300);
    frame = make_box(tag::t_div, doc.ptr(), 20, 30, 200, 200);
    box = make_box(tag::t_div, frame.ptr(), 10, 10, 50, 40);
  }
  ~framed_scene() { doc->set_view(nullptr); }
};

TEST(ElementGeometry, AncestorPositionsAndResolution) {
  framed_scene s;
  windowed_view* v = s.v.ptr();
  EXPECT_EQ(s.box->document_position(v), (point{35, 47}));
  EXPECT_EQ(s.box->to_absolute(v, point{1, 2}), (point{36, 49}));
  EXPECT_EQ(s.box->get_content_box(5, v), (int_rect{35, 47, 85, 87}));
  point out{-1, -1};
  // No element keeps a window: relative to the topmost ancestor, the document.
  EXPECT_EQ(s.box->position_in_ancestor(v), (point{30, 40}));
  ASSERT_TRUE(s.box->offset_in_ancestor(v, out));
  EXPECT_EQ(out, (point{30, 40}));
  v->windowed = s.frame.ptr();
  EXPECT_EQ(s.box->position_in_ancestor(v), (point{10, 10}));
  EXPECT_EQ(s.box->get_content_box(6, v), (int_rect{10, 10, 60, 50}));
  ASSERT_TRUE(s.box->offset_in_ancestor(v, out));
  EXPECT_EQ(out, (point{10, 10}));
  EXPECT_FALSE(s.box->offset_in_ancestor(nullptr, out));

  // The surface is the containing ancestor up to the document, whose view answers.
  EXPECT_EQ(s.box->surface_element(v), s.frame.ptr());
  EXPECT_EQ(s.doc->surface_element(v), nullptr);
  v->ppi_x = 144;
  v->ppi_y = 192;
  float x_dpi = 0, y_dpi = 0;
  s.box->resolution(v, x_dpi, y_dpi);
  EXPECT_EQ(x_dpi, 144.0f);
  EXPECT_EQ(y_dpi, 192.0f);
  s.box->style->position = position_fixed;
  EXPECT_EQ(s.box->surface_element(v), s.doc.ptr());
  s.box->state.low |= state::popup;
  EXPECT_EQ(s.box->surface_element(v), s.doc.ptr());
}

TEST(ElementGeometry, PlacedElementsAreWhereTheViewKeepsThem) {
  framed_scene s;
  windowed_view* v = s.v.ptr();
  s.box->placement = new placement_record();
  s.box->placement->x = 100;
  s.box->placement->y = 50;
  // In the root less the document's own position; the transform walk stops there.
  EXPECT_EQ(s.box->position_in_root(v), (point{95, 43}));
  EXPECT_EQ(s.box->transform_point(v, 1, 1), (point{101, 51}));
  EXPECT_EQ(s.box->untransform_point(v, 101, 51), (point{1, 1}));
}

TEST(ElementGeometry, ClipBoxesInnerRectanglesAndEdgeValues) {
  framed_scene s;
  windowed_view* v = s.v.ptr();
  layout_data& l = *s.box->layout;
  l.padding = {1, 1, 1, 1};
  l.border = {2, 2, 2, 2};
  l.margin = {4, 4, 4, 4};
  struct row { int clip; int_rect expected; };
  const row rows[] = {
      {1, {9, 9, 61, 51}},  {2, {3, 3, 67, 57}}, {3, {10, 10, 60, 50}},
      {4, {7, 7, 63, 53}}, {0, {7, 7, 63, 53}}, {style_value::unset, {7, 7, 63, 53}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.clip);
    s.box->style->foreground_clip = r.clip;
    EXPECT_EQ(s.box->box_by_clip(v, 1), r.expected);
  }
  EXPECT_EQ(s.box->inner_rect_at(v, 1), (int_rect{10, 10, 10, 10}));  // empty, moved
  l.inner = int_rect{5, 5, 15, 15};
  EXPECT_EQ(s.box->inner_rect_at(v, 4), (int_rect{40, 52, 50, 62}));
  l.edge_values = {1, 2, 3, 4};
  EXPECT_EQ(s.box->layout_edge_rect(v), (int_rect{1, 2, 3, 4}));
  tool::handle<element> bare(new element(tag::t_div));
  EXPECT_EQ(bare->inner_rect_at(v, 4), (int_rect{}));

  // A square of 1.2em around the inner rectangle's centre widens the target area.
  EXPECT_THROW(s.box->in_target_area(v, 10, 10), engine_assertion);  // no font size known
  s.box->style->font_size.set(10, unit_pt);  // 1.2em = 12pt = 16px at 96 dpi
  struct target { int x, y; bool in; };
  const target targets[] = {{10, 10, true}, {2, 10, true}, {1, 10, false}, {18, 18, true},
                            {10, 19, false}};
  for (const target& t : targets) {
    SCOPED_TRACE(t.x * 100 + t.y);
    EXPECT_EQ(s.box->in_target_area(v, t.x, t.y), t.in);
  }
  l.inner = int_rect{};
  EXPECT_FALSE(s.box->in_target_area(v, 0, 0));
}

TEST(ElementGeometry, DeviceIndependentPixels) {
  framed_scene s;
  windowed_view* v = s.v.ptr();
  s.box->layout->scroll_y = 30;
  s.box->layout->min_content_width = 50;
  s.box->layout->min_content_height = 120;
  EXPECT_EQ(s.box->position_dips(v), (point{10, 10}));  // not scaled: as they are
  v->ppi_x = v->ppi_y = 192;
  EXPECT_EQ(s.box->position_dips(v), (point{5, 5}));
  EXPECT_EQ(s.box->size_dips(v), (point{25, 20}));
  EXPECT_EQ(s.box->box_size_dips(v), (point{25, 20}));
  EXPECT_EQ(s.box->scroll_offset_dips(v), (point{0, 15}));
  EXPECT_EQ(s.box->scroll_content_size_dips(v), (point{25, 60}));
  s.frame->style->position = position_relative;
  EXPECT_EQ(s.box->nearest_positioned_container(v), s.frame.ptr());
  EXPECT_EQ(s.box->position_in_container_dips(v), (point{5, 5}));
  s.frame->style->position = position_static;
  EXPECT_EQ(s.box->nearest_positioned_container(v), s.doc.ptr());
  s.box->set_scroll_offset_dips(v, 0, 10);
  EXPECT_EQ(s.box->scroll_offset(), (point{0, 20}));
}

// A text block that places each character 10 wide on a line 12 high.
class mono_text_block : public testing::box_element {
public:
  mono_text_block() : box_element(tag::t_p) {}
  bool is_text_block() const override { return true; }
  bool caret_rect(view*, const bookmark& b, int_rect& out) override {
    int index = b.owner.ptr() == second ? 3 + b.linear() : b.linear();
    out = int_rect{index * 10, 0, index * 10 + 1, 12};
    return true;
  }
  node* second = nullptr;
};

TEST(ElementGeometry, InlineElementsCoverTheirTextRuns) {
  framed_scene s;
  windowed_view* v = s.v.ptr();
  tool::handle<mono_text_block> paragraph(new mono_text_block());
  s.box->append_child(paragraph.ptr(), nullptr);
  give_box(paragraph.ptr(), 4, 6, 200, 12);
  tool::handle<element> span(new element(tag::t_span));
  paragraph->append_child(testing::make_text(u"abc").ptr(), nullptr);
  paragraph->append_child(span.ptr(), nullptr);
  tool::handle<text> inner = testing::make_text(u"de");
  span->append_child(inner.ptr(), nullptr);
  paragraph->second = inner.ptr();
  span->style = testing::block_style();
  span->style->display = display_inline;
  // Characters 3 and 4 (carets 30 to 51), offset by the paragraph's box of the kind.
  EXPECT_EQ(span->get_content_box(0, v), (int_rect{30, 0, 51, 12}));
  EXPECT_EQ(span->get_content_box(1, v), (int_rect{34, 6, 55, 18}));
  span->style->visibility = visibility_hidden;
  EXPECT_EQ(span->get_content_box(1, v), (int_rect{0, 0, 0, 0}));
}

TEST(RectHelpers, SubtractAndIncludePoints) {
  int_rect r{10, 20, 30, 40};
  EXPECT_EQ(r.subtract_point(point{5, 5}), (int_rect{5, 15, 25, 35}));
  r.include_point(50, 0);
  EXPECT_EQ(r, (int_rect{10, 0, 50, 40}));
  int_rect empty;
  empty.include_point(3, 4);
  empty.include_point(7, 9);  // still empty: only the last point remains
  EXPECT_EQ(empty, (int_rect{7, 9, 7, 9}));
}

TEST(ElementGeometry, OwnTransformOnly) {
  framed_scene s;
  windowed_view* v = s.v.ptr();
  EXPECT_EQ(s.box->transform_point_if_any(v, 3, 4), (point{3, 4}));
  s.box->style->has_transform = true;
  const float m[6] = {2, 0, 0, 3, 1, 1};
  std::copy(m, m + 6, s.box->style->transform);
  EXPECT_EQ(s.box->transform_point_if_any(v, 3, 4), (point{7, 13}));
  s.box->style = style::null_style();  // unresolved: no transform applies
  EXPECT_EQ(s.box->transform_point_if_any(v, 3, 4), (point{3, 4}));
}

}  // namespace
}  // namespace html
