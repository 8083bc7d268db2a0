#include <gtest/gtest.h>

#include "engine/dom/assertion.h"
#include "engine/dom/tests/dom_fixture.h"
#include "engine/view/engine_options.h"

namespace html {
namespace {

using testing::give_box;
using testing::make_box;
using testing::shown_document;

// Engine options are process-wide: each test that sets one puts it back.
struct option_scope {
  int code;
  option_scope(int c, int value) : code(c) { set_engine_option(c, value); }
  ~option_scope() { set_engine_option(code, 0); }
};

// A block that counts how often layout measures it.
class counting_box : public testing::box_element {
public:
  explicit counting_box(int tag_id = tag::t_div) : box_element(tag_id) {}
  void measure(view*) override {
    ++measures;
    layout->valid = true;
  }
  int measures = 0;
};

tool::handle<counting_box> make_counting(element* parent, int tag_id = tag::t_div) {
  tool::handle<counting_box> e(new counting_box(tag_id));
  if (parent) parent->append_child(e.ptr(), nullptr);
  give_box(e.ptr(), 0, 0, 10, 10);
  return e;
}

bool measured(const element* e) { return e->flags & element_flag::measured; }

TEST(LayoutInvalidation, ResetLayoutWalksChildrenAndSkipsFramesOnRequest) {
  for (bool isolate_frames : {false, true}) {
    SCOPED_TRACE(isolate_frames);
    option_scope frames(option_frame_isolation, isolate_frames ? 0x2 : 0x1);
    shown_document d;
    tool::handle<element> body = make_box(tag::t_body, d.doc.ptr(), 0, 0, 100, 100);
    tool::handle<element> div = make_box(tag::t_div, body.ptr(), 0, 0, 10, 10);
    tool::handle<element> frame = make_box(tag::t_frame, body.ptr(), 0, 0, 10, 10);
    tool::handle<element> hidden = make_box(tag::t_div, body.ptr(), 0, 0, 10, 10);
    tool::handle<element> under_hidden = make_box(tag::t_div, hidden.ptr(), 0, 0, 5, 5);
    hidden->style->display = display_none;
    body->language_cache = u"en";
    tool::handle<floats_ctx> floats = body->ensure_float_context(d.v.ptr(), true);
    floats->add_left(div.ptr(), point{});

    body->reset_layout(d.v.ptr(), false);
    EXPECT_TRUE(floats->is_empty());
    EXPECT_TRUE(body->language_cache.is_empty());
    EXPECT_FALSE(measured(body.ptr()));
    EXPECT_TRUE(body->style->is_null());
    EXPECT_FALSE(measured(div.ptr()));
    EXPECT_EQ(measured(frame.ptr()), isolate_frames);
    // A child that is not rendered keeps its layout, and so does everything below it.
    EXPECT_TRUE(measured(hidden.ptr()));
    EXPECT_TRUE(measured(under_hidden.ptr()));
    hidden->reset_layout(d.v.ptr(), true);
    EXPECT_FALSE(measured(under_hidden.ptr()));
  }
  // Not measured and never styled: nothing to reset unless asked in full.
  tool::handle<element> fresh(new element(tag::t_div));
  fresh->language_cache = u"de";
  fresh->reset_layout(nullptr, false);
  EXPECT_FALSE(fresh->language_cache.is_empty());
  fresh->reset_layout(nullptr, true);
  EXPECT_TRUE(fresh->language_cache.is_empty());
}

TEST(LayoutInvalidation, RequestMeasureRestylesThroughTheView) {
  shown_document d;
  view* v = d.v.ptr();
  tool::handle<element> body = make_box(tag::t_body, d.doc.ptr(), 0, 0, 100, 100);
  tool::handle<element> list = make_box(tag::t_div, body.ptr(), 0, 0, 10, 10);
  tool::handle<element> item = make_box(tag::t_div, list.ptr(), 0, 0, 10, 10);
  tool::handle<element> frame = make_box(tag::t_frame, list.ptr(), 0, 0, 10, 10);
  tool::handle<element> other = make_box(tag::t_div, body.ptr(), 0, 0, 10, 10);
  option_scope frames(option_frame_isolation, 0x1);

  item->request_measure(v);
  EXPECT_EQ(v->pending_restyle_root(), item.ptr());
  EXPECT_EQ(v->idle_requests, 1);
  EXPECT_TRUE(item->style->is_null());
  EXPECT_FALSE(list->style->is_null());

  other->request_measure(v);  // elsewhere: the root stays
  EXPECT_EQ(v->pending_restyle_root(), item.ptr());
  list->request_measure(v);  // an ancestor widens it
  EXPECT_EQ(v->pending_restyle_root(), list.ptr());
  EXPECT_TRUE(list->style->is_null());
  EXPECT_FALSE(frame->style->is_null());  // frames keep their styles under option 421
  EXPECT_EQ(v->idle_requests, 1);

  // Restyling at once needs the style binding; the bare view refuses loudly.
  option_scope at_once(option_restyle_at_once, 1);
  EXPECT_THROW(body->request_measure(v), engine_assertion);
}

class restyling_view : public view {
public:
  void ensure_style_and_update(element* e) override { restyled.push(e); }
  tool::array<tool::handle<element>> restyled;
};

TEST(LayoutInvalidation, RestyleAtOnceClearsAPendingRootInside) {
  tool::handle<restyling_view> v(new restyling_view());
  tool::handle<document> doc(new document());
  doc->set_view(v.ptr());
  v->set_doc(doc.ptr());
  tool::handle<element> outer = make_box(tag::t_div, doc.ptr(), 0, 0, 10, 10);
  tool::handle<element> inner = make_box(tag::t_div, outer.ptr(), 0, 0, 10, 10);
  tool::handle<element> aside = make_box(tag::t_div, doc.ptr(), 0, 0, 10, 10);
  inner->request_measure(v.ptr());
  {
    option_scope at_once(option_restyle_at_once, 1);
    aside->request_measure(v.ptr());  // a root elsewhere is left alone
    EXPECT_EQ(v->pending_restyle_root(), inner.ptr());
    EXPECT_TRUE(v->restyled.is_empty());
    outer->request_measure(v.ptr());
    EXPECT_EQ(v->pending_restyle_root(), nullptr);
    ASSERT_EQ(v->restyled.length(), 1);
    EXPECT_EQ(v->restyled[0].ptr(), outer.ptr());
    aside->request_measure(v.ptr());  // no root: at once
    EXPECT_EQ(v->restyled.length(), 2);
  }
  doc->set_view(nullptr);
}

TEST(LayoutInvalidation, FloatsArePlacedIntoTheContextOnTheirSide) {
  shown_document d;
  view* v = d.v.ptr();
  give_box(d.doc.ptr(), 0, 0, 500, 500);
  tool::handle<element> context = make_box(tag::t_div, d.doc.ptr(), 10, 10, 300, 300);
  tool::handle<element> section = make_box(tag::t_div, context.ptr(), 5, 20, 200, 200);
  tool::handle<element> left = make_box(tag::t_div, section.ptr(), 0, 0, 30, 30);
  tool::handle<element> right = make_box(tag::t_div, section.ptr(), 150, 40, 30, 30);
  tool::handle<element> mirrored = make_box(tag::t_div, section.ptr(), 0, 100, 30, 30);
  tool::handle<element> plain = make_box(tag::t_div, section.ptr(), 0, 150, 30, 30);
  left->style->float_side = 1;
  right->style->float_side = 2;
  mirrored->style->float_side = 1;
  mirrored->style->mirror = 3;
  left->layout->max_content_width = 33;

  section->place_float(v, nullptr);  // no context: nothing
  EXPECT_EQ(context->layout->floats.ptr(), nullptr);
  section->place_float(v, context.ptr());
  floats_ctx* floats = context->layout->floats.ptr();
  ASSERT_NE(floats, nullptr);
  ASSERT_EQ(floats->left().length(), 1);
  ASSERT_EQ(floats->right().length(), 2);
  EXPECT_EQ(floats->left()[0].target.ptr(), left.ptr());
  EXPECT_EQ(floats->left()[0].at, (point{5, 20}));
  EXPECT_EQ(floats->right()[0].at, (point{155, 60}));
  EXPECT_EQ(floats->right()[1].target.ptr(), mirrored.ptr());
  EXPECT_FALSE(floats->holds(plain.ptr()));
  EXPECT_EQ(left->layout->asked_width, 33);  // measured at its intrinsic width
  // The floats take part in hit testing of their context.
  EXPECT_EQ(context->hit_test(v, 160, 65, true), right.ptr());

  // Placing again after a change: the cached measures go and the floats come back.
  left->layout->max_content_width = 44;
  context->relayout_floats(context.ptr());
  EXPECT_EQ(floats->count(), 3);
  EXPECT_EQ(left->layout->asked_width, 44);
  EXPECT_EQ(context->layout->min_content_width, int_unset);

  // An unmeasured record only drops its cached measures.
  tool::handle<element> idle = make_box(tag::t_div, context.ptr(), 0, 0, 10, 10);
  idle->layout->valid = false;
  idle->layout->min_content_width = 9;
  idle->ensure_float_context(v, true)->add_left(left.ptr(), point{});
  idle->relayout_floats(context.ptr());
  EXPECT_EQ(idle->layout->min_content_width, int_unset);
  EXPECT_EQ(idle->layout->floats->count(), 1);
}

TEST(LayoutInvalidation, PositionedElementsMoveBetweenContainers) {
  shown_document d;
  view* v = d.v.ptr();
  give_box(d.doc.ptr(), 0, 0, 500, 500);
  tool::handle<element> body = make_box(tag::t_body, d.doc.ptr(), 0, 0, 500, 500);
  tool::handle<element> a = make_box(tag::t_div, body.ptr(), 0, 0, 100, 100);
  tool::handle<element> b = make_box(tag::t_div, a.ptr(), 0, 0, 50, 50);
  tool::handle<element> target = make_box(tag::t_div, b.ptr(), 7, 8, 10, 10);
  target->style->position = position_absolute;
  a->style->position = position_relative;

  EXPECT_EQ(target->attach_to_positioning_container(v), a.ptr());
  EXPECT_TRUE(a->layout->positioned.holds(target.ptr()));
  target->positioning_container.release();  // forgotten: found again, now nearer
  b->style->overflow_y = overflow_hidden;
  EXPECT_EQ(target->attach_to_positioning_container(v), b.ptr());
  target->positioning_container = a.ptr();
  b->layout->positioned.reset();
  EXPECT_EQ(target->attach_to_positioning_container(v), a.ptr());  // the stored one holds

  // The container places it: its position counts from the container's content.
  EXPECT_EQ(target->position_in_root(v), (point{7, 8}));
  EXPECT_EQ(a->hit_test(v, 9, 9, true), target.ptr());
  a->refresh_positioned(v);
  EXPECT_TRUE(a->layout->positioned.is_empty());
  EXPECT_EQ(d.v->refreshed.length(), 1);
  a->layout->positioned.add(v, a.ptr(), target.ptr());
  a->layout->positioned.remove(target.ptr());
  EXPECT_EQ(target->positioning_container.ptr(), nullptr);
}

TEST(LayoutInvalidation, EnsureLayoutSubtreeMeasuresWhatIsOutOfDate) {
  tool::handle<counting_box> root = make_counting(nullptr);
  tool::handle<counting_box> a = make_counting(root.ptr());
  tool::handle<counting_box> b = make_counting(a.ptr());
  b->flags &= ~element_flag::layout_valid;
  root->ensure_layout_subtree(nullptr);
  EXPECT_EQ(root->measures + a->measures, 0);
  EXPECT_EQ(b->measures, 1);
  EXPECT_TRUE(b->has_layout());
  b->style = style::null_style();
  EXPECT_FALSE(b->has_layout());  // measured, but the style is not resolved
}

}  // namespace
}  // namespace html
