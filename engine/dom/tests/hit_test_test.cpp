#include <gtest/gtest.h>

#include <string>

#include "engine/dom/tests/dom_fixture.h"

namespace html {
namespace {

using testing::give_box;
using testing::make_box;

// The document as layout makes it: a block that hit-tests its children.
class box_document : public document {
public:
  element* hit_test_children(view* v, int x, int y, bool) override {
    for (element* c = last_element_child(); c; c = prev_element_child(c)) {
      point at = c->position();
      if (element* hit = c->hit_test(v, x - at.x, y - at.y, true)) return hit;
    }
    return nullptr;
  }
};

// A view whose hit hook refuses one element.
class picky_view : public view {
public:
  bool hit_hook(element* e, int, int) override { return e != refused; }
  element* refused = nullptr;
};

// root document 400 x 400
//   card at 10, 10, 100 x 100 (border 1)
//     badge at 150, 0, 20 x 20, absolutely positioned against the card
struct card_scene {
  tool::handle<picky_view> v{new picky_view()};
  tool::handle<document> doc{new box_document()};
  tool::handle<element> card, badge;
  card_scene() {
    doc->set_view(v.ptr());
    v->set_doc(doc.ptr());
    give_box(doc.ptr(), 0, 0, 400, 400);
    card = make_box(tag::t_div, doc.ptr(), 10, 10, 100, 100);
    card->layout->border = {1, 1, 1, 1};
    card->style->position = position_relative;
    badge = make_box(tag::t_div, card.ptr(), 150, 0, 20, 20);
    badge->style->position = position_absolute;
    badge->attach_to_positioning_container(v.ptr());
  }
  ~card_scene() { doc->set_view(nullptr); }
};

TEST(ElementHitTest, OwnHitTestTable) {
  card_scene s;
  picky_view* v = s.v.ptr();
  struct row { const char* name; int x, y; bool strict; const element* expected; };
  // Points relative to the card's content origin.
  const row rows[] = {
      {"inside", 50, 50, true, s.card.ptr()},
      {"on the border", -1, -1, true, s.card.ptr()},
      {"outside, strict", -5, 50, true, nullptr},
      {"outside, not strict", -5, 50, false, s.card.ptr()},
      {"positioned child outside the box", 155, 5, true, s.badge.ptr()},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(s.card->hit_test_element(v, r.x, r.y, r.strict), r.expected);
  }
  EXPECT_EQ(s.card->hit_test(v, 165, 5, true), s.badge.ptr());
  EXPECT_EQ(s.card->hit_test(v, 165, 25, true), nullptr);

  // The view may refuse the box; the root answers anyway unless strict.
  v->refused = s.card.ptr();
  EXPECT_EQ(s.card->hit_test_element(v, 50, 50, true), nullptr);
  EXPECT_EQ(s.doc->hit_test(v, 60, 60, true), s.doc.ptr());
  EXPECT_EQ(v->element_at(60, 60), s.doc.ptr());
  v->refused = s.doc.ptr();
  EXPECT_EQ(s.doc->hit_test_element(v, 500, 500, true), nullptr);
  EXPECT_EQ(s.doc->hit_test_element(v, 5, 5, false), s.doc.ptr());
  v->refused = nullptr;

  // Scrollbars are part of the element.
  s.card->layout->scrollbars.vertical = new scrollbar(true, false);
  s.card->layout->scrollbars.vertical->set_placement(int_rect{100, 0, 110, 100});
  EXPECT_EQ(s.card->hit_test_element(v, 105, 50, true), s.card.ptr());
  EXPECT_EQ(s.card->hit_test(v, 105, 50, true), s.card.ptr());
}

TEST(ElementHitTest, RoundedCornersClipWhenOverflowIsHidden) {
  card_scene s;
  picky_view* v = s.v.ptr();
  html::style& st = *s.card->style;
  for (int i = 0; i < 8; ++i) st.border_radius[i].set(20, unit_px);
  // Border box -1 .. 101: the corner's centre lies at 19, 19.
  EXPECT_EQ(s.card->hit_test_element(v, 0, 0, true), s.card.ptr());  // corners clip only with hidden overflow
  st.overflow_x = overflow_hidden;
  struct row { int x, y; bool hit; };
  const row rows[] = {{0, 0, false}, {5, 5, true}, {2, 19, true}, {50, 50, true},
                      {99, 99, false}, {93, 93, true}, {99, 50, true}};
  for (const row& r : rows) {
    SCOPED_TRACE(std::to_string(r.x) + "," + std::to_string(r.y));
    EXPECT_EQ(s.card->hit_test_element(v, r.x, r.y, false) != nullptr, r.hit);
  }
  st.border_radius[1].clear();  // a corner needs both radii
  st.border_radius[3].clear();
  st.border_radius[5].clear();
  st.border_radius[7].clear();
  EXPECT_EQ(s.card->hit_test_element(v, 0, 0, true), s.card.ptr());
}

TEST(ElementHitTest, FloatsAndWhereTheViewFindsPoints) {
  card_scene s;
  picky_view* v = s.v.ptr();
  // The float lies inside a plain element, which does not hit-test its children: only
  // the card's floats context finds it, and before the card's children.
  tool::handle<element> holder(new element(tag::t_div));
  s.card->append_child(holder.ptr(), nullptr);
  give_box(holder.ptr(), 60, 5, 30, 30);
  tool::handle<element> floated(new element(tag::t_div));
  holder->append_child(floated.ptr(), nullptr);
  give_box(floated.ptr(), 0, 0, 30, 30);
  EXPECT_EQ(s.card->hit_test(v, 70, 10, true), holder.ptr());
  s.card->ensure_float_context(v, true)->add_right(floated.ptr(), point{60, 5});
  EXPECT_EQ(s.card->hit_test(v, 70, 10, true), floated.ptr());
  EXPECT_EQ(v->element_at(80, 25), floated.ptr());
  EXPECT_TRUE(s.card->contains_position(v, 80, 25));
  EXPECT_FALSE(floated->contains_position(v, 20, 20));
  EXPECT_FALSE(s.card->contains_position(v, 300, 300));
}

TEST(ElementScrollbars, CreatedForScrollOnlyAndCountedInTheInsets) {
  struct row {
    const char* name;
    int overflow_x, overflow_y;
    bool rtl, start_side;
    bool vertical, horizontal;
    int_sides insets;
  };
  // Layers: 1 on every side of each of margin and padding; placed bars are 10 thick.
  const row rows[] = {
      {"visible", 0, 0, false, false, false, false, {2, 2, 2, 2}},
      {"auto makes none", 3, 3, false, false, false, false, {2, 2, 2, 2}},
      {"scroll both", 2, 2, false, false, true, true, {2, 2, 12, 12}},
      {"right to left", 0, 2, true, false, true, false, {12, 2, 2, 2}},
      {"start side", 0, 2, false, true, true, false, {2, 2, 12, 2}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    tool::handle<element> e(new element(tag::t_div));
    give_box(e.ptr(), 0, 0, 100, 100);
    e->layout->margin = e->layout->padding = {1, 1, 1, 1};
    e->style->overflow_x = r.overflow_x;
    e->style->overflow_y = r.overflow_y;
    if (r.start_side) e->style->content_valign = 3;
    if (r.rtl) e->state.low |= state::rtl;
    // Layout places the bars after they exist; their thickness counts from then on.
    e->ensure_scrollbars(nullptr);
    scrollbar_record& bars = e->layout->scrollbars;
    EXPECT_EQ(bool(bars.vertical), r.vertical);
    EXPECT_EQ(bool(bars.horizontal), r.horizontal);
    if (bars.vertical) {
      bars.vertical->set_placement(int_rect{90, 0, 100, 90});
      EXPECT_EQ(bool(bars.vertical->reversed), r.start_side);
    }
    if (bars.horizontal) bars.horizontal->set_placement(int_rect{0, 90, 90, 100});
    EXPECT_EQ(e->ensure_scrollbars(nullptr), r.insets);
    EXPECT_EQ(e->has_scrollbar(), r.vertical || r.horizontal);
  }
  // Hidden-scroll and the scroll indicator keep a bar out of the insets and the box.
  tool::handle<element> e(new element(tag::t_div));
  give_box(e.ptr(), 0, 0, 100, 100);
  e->layout->scrollbars.vertical = new scrollbar(true, false);
  e->layout->scrollbars.vertical->set_placement(int_rect{90, 0, 100, 100});
  e->style->overflow_y = overflow_scroll_indicator;
  EXPECT_EQ(e->ensure_scrollbars(nullptr), (int_sides{0, 0, 0, 0}));
  EXPECT_EQ(e->content_origin(nullptr), (int_rect{0, 0, 100, 100}));
  e->style->overflow_y = overflow_scroll;
  EXPECT_EQ(e->content_origin(nullptr), (int_rect{0, 0, 90, 100}));
  e->state.low |= state::rtl;
  EXPECT_EQ(e->content_origin(nullptr), (int_rect{10, 0, 100, 100}));
  EXPECT_TRUE(e->point_in_scrollbar(point{95, 5}));
  EXPECT_FALSE(e->point_in_scrollbar(point{85, 5}));
  e->layout->scrollbars.vertical->cached[0] = new tool::resource();
  e->layout->scrollbars.reset_bars();
  EXPECT_FALSE(e->layout->scrollbars.vertical->cached[0]);
  EXPECT_TRUE(e->layout->scrollbars.vertical->is_plain_bar());
  EXPECT_EQ(e->layout->scrollbars.vertical->placement_size(), (int_rect{0, 0, 10, 100}));
}

TEST(ElementScrolling, RequestsWaitForMeasuresAndTheUpdatePass) {
  card_scene s;
  picky_view* v = s.v.ptr();
  element& c = *s.card;
  c.scroll_request(v, 0, 10, false, 0);  // not measured yet
  ASSERT_EQ(v->pending_scrolls.length(), 1);
  c.scroll_request(v, 0, 20, true, 4);
  ASSERT_EQ(v->pending_scrolls.length(), 1);  // the latest request for the element wins
  EXPECT_EQ(v->pending_scrolls[0].y, 20);
  EXPECT_TRUE(v->pending_scrolls[0].smooth);
  EXPECT_EQ(v->pending_scrolls[0].extra, 4);

  c.layout->min_content_width = c.layout->max_content_width = 100;
  c.layout->min_content_height = c.layout->max_content_height = 300;
  v->relaid_out.push(s.doc.ptr());  // inside an element the pass lays out again
  c.scroll_request(v, 0, 30, false, 0);
  EXPECT_EQ(v->pending_scrolls[0].y, 30);
  EXPECT_TRUE(v->scrolls.is_empty());
  v->relaid_out.clear();
  c.scroll_request(v, 0, 40, false, 0);
  ASSERT_EQ(v->scrolls.length(), 1);
  EXPECT_EQ(c.scroll_offset(), (point{0, 40}));
  s.badge->scroll_request(v, 1, 1, false, 0);  // another element is appended
  EXPECT_EQ(v->pending_scrolls.length(), 2);
}

}  // namespace
}  // namespace html
