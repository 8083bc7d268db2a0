// Element operations: the neutral answers of a plain element, the element-kind tests,
// the walks along parent and UI-parent chains, the child passes and the hand-over to
// the view.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/dom/element_child_pass.h"
#include "engine/dom/tests/dom_fixture.h"
#include "engine/foundation/ctl.h"
#include "engine/foundation/event_behavior.h"
#include "engine/foundation/event_input.h"
#include "engine/foundation/windowed.h"

namespace html {
namespace {

using testing::block_style;
using testing::give_box;
using testing::make;
using testing::make_box;
using testing::make_text;
using testing::shown_document;

struct names_ready {
  names_ready() { names_init(true); }
};

class ElementOperations : public ::testing::Test {
protected:
  names_ready names_;
  shown_document d;
  tool::handle<element> body = make(tag::t_body);
  void SetUp() override { d.doc->append_child(body.ptr(), nullptr); }
  view* v() { return d.v.ptr(); }
  tool::handle<element> add(int tag_id, element* parent) {
    tool::handle<element> e = make(tag_id);
    parent->append_child(e.ptr(), nullptr);
    return e;
  }
};

TEST_F(ElementOperations, PlainElementGivesTheNeutralAnswers) {
  tool::handle<element> e = add(tag::t_div, body.ptr());
  add(tag::t_span, e.ptr());
  tool::array<tool::handle<element>> items;
  int a = 7, b = 9;
  struct row {
    const char* name;
    std::function<bool()> neutral;
  };
  const std::vector<row> rows = {
      {"is_svg", [&] { return !e->is_svg(); }},
      {"is_svg_element", [&] { return !e->is_svg_element(); }},
      {"in_svg", [&] { return !e->in_svg(); }},
      {"is_table", [&] { return !e->is_table(); }},
      {"is_table_body", [&] { return !e->is_table_body(); }},
      {"is_table_row", [&] { return !e->is_table_row(); }},
      {"is_table_section", [&] { return !e->is_table_section(); }},
      {"is_br", [&] { return !e->is_br(); }},
      {"is_document_body", [&] { return !e->is_document_body(); }},
      {"pseudo_tag", [&] { return e->pseudo_tag() == 0; }},
      {"is_text_root", [&] { return !e->is_text_root(); }},
      {"is_atomic", [&] { return !e->is_atomic(v()); }},
      {"is_block", [&] { return !e->is_block(); }},
      {"is_text_block", [&] { return !e->is_text_block(); }},
      {"is_horizontal_flow", [&] { return !e->is_horizontal_flow(); }},
      {"is_block_flow", [&] { return !e->is_block_flow(); }},
      {"is_image_block", [&] { return !e->is_image_block(); }},
      {"popup_state", [&] { return e->popup_state() == 0; }},
      {"row_count", [&] { return e->row_count() == 0; }},
      {"column_count", [&] { return e->column_count() == 0; }},
      {"row_items", [&] { e->row_items(0, items); return items.is_empty(); }},
      {"column_items", [&] { e->column_items(0, items); return items.is_empty(); }},
      {"row_extent", [&] { return !e->row_extent(0, a, b) && a == 7 && b == 9; }},
      {"column_extent", [&] { return !e->column_extent(0, a, b) && a == 7 && b == 9; }},
      {"row_at", [&] { return !e->row_at(v(), 0, a) && a == 7; }},
      {"column_at", [&] { return !e->column_at(v(), 0, a) && a == 7; }},
      {"cell_at", [&] { return e->cell_at(0, 0) == nullptr; }},
      {"layout_width", [&] { return e->layout_width(v(), 100) == 0; }},
      {"layout_height", [&] { return e->layout_height(v(), 100) == 0; }},
      {"measure_width", [&] { return e->measure_width(v()) == 0; }},
      {"measure_height", [&] { return e->measure_height(v(), 100) == 0; }},
      {"float_into_parent", [&] { return !e->float_into_parent(v()); }},
      {"check_overflow_mode", [&] { return !e->check_overflow_mode(v()); }},
      {"compute_placement", [&] { return !e->compute_placement(v()); }},
      {"draw_content", [&] { return !e->draw_content(v(), nullptr, 0, 0); }},
      {"draw_background", [&] { return !e->draw_background(v(), nullptr, 0, 0); }},
      {"draw_children", [&] { return !e->draw_children(v(), nullptr, 0, 0); }},
      {"natural_width", [&] { return e->natural_width(v()) == int_unset; }},
      {"natural_height", [&] { return e->natural_height(v()) == int_unset; }},
      {"accept_visitor", [&] { return e->accept_visitor(v()) == nullptr; }},
  };
  for (const row& r : rows) EXPECT_TRUE(r.neutral()) << r.name;
}

TEST_F(ElementOperations, ElementKindsByTagPlaceAndState) {
  tool::handle<element> table = add(tag::t_table, body.ptr());
  tool::handle<element> td = add(tag::t_td, table.ptr());
  tool::handle<element> inside = add(tag::t_span, td.ptr());
  tool::handle<element> br = add(tag::t_br, body.ptr());
  tool::handle<element> svg = add(tag::t_svg, body.ptr());
  tool::handle<element> in_svg = add(tag::t_div, svg.ptr());
  tool::handle<element> before = add(tag::t_before, body.ptr());
  tool::handle<element> img = add(tag::t_img, body.ptr());
  tool::handle<element> loose_body = make(tag::t_body);
  tool::handle<element> nested_body = add(tag::t_body, body.ptr());
  struct row {
    const char* name;
    bool got, want;
  };
  const row rows[] = {
      {"TD is a table section", td->is_table_section(), true},
      {"a span in a cell is not", inside->is_table_section(), false},
      {"BR", br->is_br(), true},
      {"SVG root is in SVG", svg->in_svg(), true},
      {"a child of the SVG root", in_svg->in_svg(), true},
      {"the document's BODY", body->is_document_body(), true},
      {"a BODY without a parent", loose_body->is_document_body(), false},
      {"a BODY under another element", nested_body->is_document_body(), false},
      {"IMG is atomic", img->is_atomic(v()), true},
  };
  for (const row& r : rows) EXPECT_EQ(r.got, r.want) << r.name;
  EXPECT_EQ(before->pseudo_tag(), int(tag::t_before));

  EXPECT_EQ(inside->nearest_table_section(), td.ptr());
  EXPECT_EQ(td->nearest_table_section(), td.ptr());
  EXPECT_EQ(br->nearest_table_section(), nullptr);
  EXPECT_EQ(make(tag::t_div)->nearest_table_section(), nullptr);
}

TEST_F(ElementOperations, AtomicByStyleAndBehavior) {
  class caret_atomic : public ctl {
  public:
    explicit caret_atomic(bool atomic) : atomic_(atomic) {}
    tool::string get_name() const override { return tool::string("atomic"); }
    int get_type() const override { return ctl_none; }
    bool is_caret_atomic() const override { return atomic_; }

  private:
    bool atomic_;
  };
  tool::handle<element> e = add(tag::t_div, body.ptr());
  EXPECT_FALSE(e->is_atomic(v()));  // no behavior
  e->behaviors = new caret_atomic(true);
  EXPECT_TRUE(e->is_atomic(v()));
  e->behaviors = new caret_atomic(false);
  EXPECT_FALSE(e->is_atomic(v()));
  // A rendered inline element never is, whatever its behavior says.
  e->behaviors = new caret_atomic(true);
  e->style = block_style();
  e->style->display = display_inline;
  EXPECT_FALSE(e->is_atomic(v()));
  e->behaviors.release();
}

TEST_F(ElementOperations, ChildElementsByElementIndex) {
  tool::handle<element> e = add(tag::t_div, body.ptr());
  e->append_child(make_text(u"one").ptr(), nullptr);
  e->append_child(make_text(u"two").ptr(), nullptr);
  EXPECT_EQ(e->child_element_count(), 0);
  EXPECT_EQ(e->child_element(0), nullptr);
  tool::handle<element> first = add(tag::t_span, e.ptr());
  e->append_child(make_text(u"three").ptr(), nullptr);
  tool::handle<element> second = add(tag::t_span, e.ptr());
  EXPECT_EQ(e->child_element_count(), 2);
  EXPECT_EQ(e->child_element(-1), nullptr);
  EXPECT_EQ(e->child_element(0), first.ptr());
  EXPECT_EQ(e->child_element(1), second.ptr());
  EXPECT_EQ(e->child_element(2), nullptr);
}

TEST_F(ElementOperations, PopupStateNeedsAParent) {
  tool::handle<element> popup = make(tag::t_popup);
  popup->state.low |= state::popup;
  EXPECT_EQ(popup->popup_state(), 0);  // detached
  body->append_child(popup.ptr(), nullptr);
  popup->state.low |= state::popup;  // attaching starts the state afresh
  EXPECT_EQ(popup->popup_state(), 0x8000001);
  popup->state.low &= ~state::popup;
  EXPECT_EQ(popup->popup_state(), 0);
}

TEST_F(ElementOperations, PositionKindsFromTheUsedStyle) {
  tool::handle<element> e = add(tag::t_div, body.ptr());
  e->style = block_style();
  struct row {
    int32_t position;
    bool absolute, relative, fixed, positioned, offset_pairs;
  };
  const row rows[] = {
      {style_value::unset, false, false, false, false, false},
      {position_static, false, false, false, false, false},
      {position_relative, false, true, false, false, false},
      {position_absolute, true, false, false, true, true},
      {position_fixed, false, false, true, true, true},
      {position_popup, false, false, false, true, false},
  };
  for (const row& r : rows) {
    e->style->position = r.position;
    EXPECT_EQ(e->is_absolute(v()), r.absolute) << r.position;
    EXPECT_EQ(e->is_relative(v()), r.relative) << r.position;
    EXPECT_EQ(e->is_fixed(v()), r.fixed) << r.position;
    EXPECT_EQ(e->is_positioned(v()), r.positioned) << r.position;
    EXPECT_EQ(e->has_offset_pairs(v()), r.offset_pairs) << r.position;
  }
  e->style->float_side = 2;
  EXPECT_EQ(e->float_side(v()), 2);
  e->style->float_side = style_value::unset;
  EXPECT_EQ(e->float_side(v()), 0);
}

TEST_F(ElementOperations, VisibleInDefaultTakesMenusAndPopups) {
  for (int t : {int(tag::t_div), int(tag::t_menu), int(tag::t_popup)}) {
    tool::handle<element> e = add(t, body.ptr());
    e->style = block_style();
    e->style->display = display_none;
    EXPECT_FALSE(e->is_visible_in(v())) << t;
    EXPECT_EQ(e->is_visible_in_default(v()), t != tag::t_div) << t;
    EXPECT_TRUE(e->is_not_rendered(v())) << t;
  }
  tool::handle<element> shown = add(tag::t_div, body.ptr());
  shown->style = block_style();
  EXPECT_TRUE(shown->is_visible_in_default(v()));
  EXPECT_FALSE(shown->is_not_rendered(v()));
  shown->style->visibility = visibility_collapse;
  EXPECT_TRUE(shown->is_collapsed(v()));
}

TEST_F(ElementOperations, UiDescendantThroughThePopupOwner) {
  tool::handle<element> owner = add(tag::t_button, body.ptr());
  tool::handle<element> other_owner = add(tag::t_button, body.ptr());
  tool::handle<element> popup = add(tag::t_popup, body.ptr());
  tool::handle<element> item = add(tag::t_li, popup.ptr());
  popup->state.low |= state::popup;

  // Without a popup window and without an owner, the UI parent is the parent.
  EXPECT_EQ(popup->ui_parent(), body.ptr());
  EXPECT_FALSE(item->is_ui_descendant_of(v(), owner.ptr(), false));

  // The owner set for the popup stands in for its parent.
  ASSERT_TRUE(popup->set_ui_owner(owner.ptr()));
  EXPECT_EQ(popup->ui_parent(), owner.ptr());
  EXPECT_TRUE(item->is_ui_descendant_of(v(), owner.ptr(), false));
  EXPECT_TRUE(item->is_ui_descendant_of(v(), body.ptr(), false));
  EXPECT_FALSE(item->is_ui_descendant_of(v(), other_owner.ptr(), false));

  // A popup shown in a popup window of the view leads to that window's owner.
  v()->popup_windows.push(view::popup_window{popup.ptr(), other_owner.ptr(), true});
  EXPECT_EQ(popup->ui_parent(), other_owner.ptr());
  EXPECT_TRUE(item->is_ui_descendant_of(v(), other_owner.ptr(), false));
  v()->popup_windows[0].visible = false;  // a hidden window owns nothing
  EXPECT_EQ(popup->ui_parent(), owner.ptr());

  // include_self: the walk starts at the element itself, else at its layout parent.
  EXPECT_TRUE(item->is_ui_descendant_of(v(), item.ptr(), true));
  EXPECT_FALSE(item->is_ui_descendant_of(v(), item.ptr(), false));
  EXPECT_FALSE(item->is_ui_descendant_of(v(), nullptr, true));
  v()->popup_windows.clear();
}

TEST_F(ElementOperations, NearestMeasuredBoxAndScrollRoot) {
  tool::handle<element> panel = make_box(tag::t_div, body.ptr(), 0, 0, 100, 80);
  tool::handle<element> inner = add(tag::t_span, panel.ptr());
  tool::handle<element> deeper = add(tag::t_span, inner.ptr());
  EXPECT_EQ(deeper->nearest_measured_box(), panel.ptr());
  panel->layout->height = 0;  // an empty box does not count
  EXPECT_EQ(deeper->nearest_measured_box(), d.doc.ptr());  // the topmost ends the walk
  inner->state.low |= state::popup;
  EXPECT_EQ(deeper->nearest_measured_box(), inner.ptr());  // so does a popup
  inner->state.low &= ~state::popup;

  EXPECT_EQ(deeper->nearest_scroll_or_root(v()), d.doc.ptr());
  panel->style->overflow_y = overflow_hidden;
  EXPECT_EQ(deeper->nearest_scroll_or_root(v()), panel.ptr());
  // An atomic element is passed over even when it clips.
  tool::handle<element> img = add(tag::t_img, panel.ptr());
  img->style = block_style();
  img->style->overflow_x = overflow_auto;
  EXPECT_EQ(img->nearest_scroll_or_root(v()), panel.ptr());
  deeper->style = block_style();
  deeper->style->position = position_absolute;
  EXPECT_EQ(deeper->nearest_scroll_or_root(v()), deeper.ptr());
}

// A vertical block stand-in: one column whose row i is child i.
class column_grid : public element {
public:
  column_grid() : element(tag::t_div) {}
  int row_count() override { return child_element_count(); }
  int column_count() override { return 1; }
  element* cell_at(int row, int column) override { return column == 0 ? child_element(row) : nullptr; }
};

TEST_F(ElementOperations, FindCellWalksTheGrid) {
  tool::handle<element> plain = add(tag::t_div, body.ptr());
  tool::handle<element> in_plain = add(tag::t_div, plain.ptr());
  int row = -5, column = -5;
  EXPECT_FALSE(plain->find_cell(in_plain.ptr(), row, column));
  EXPECT_EQ(row, -5);
  EXPECT_EQ(column, -5);

  tool::handle<element> grid(new column_grid());
  body->append_child(grid.ptr(), nullptr);
  add(tag::t_div, grid.ptr());
  tool::handle<element> third;
  add(tag::t_div, grid.ptr());
  third = add(tag::t_div, grid.ptr());
  EXPECT_TRUE(grid->find_cell(third.ptr(), row, column));
  EXPECT_EQ(row, 2);
  EXPECT_EQ(column, 0);
  EXPECT_FALSE(grid->find_cell(in_plain.ptr(), row, column));
}

TEST_F(ElementOperations, VisitOffersElementChildrenInOrder) {
  tool::handle<element> e = add(tag::t_div, body.ptr());
  tool::handle<element> a = add(tag::t_span, e.ptr());
  e->append_child(make_text(u"text").ptr(), nullptr);
  tool::handle<element> b = add(tag::t_span, e.ptr());
  std::vector<element*> seen;
  EXPECT_FALSE(e->visit_with([&](element* c) { seen.push_back(c); return false; }));
  EXPECT_EQ(seen, (std::vector<element*>{a.ptr(), b.ptr()}));
  EXPECT_TRUE(e->visit_with([&](element* c) { return c == b.ptr(); }));
  EXPECT_EQ(e->first_visited(), a.ptr());
  EXPECT_EQ(e->last_visited(), b.ptr());
  EXPECT_EQ(b->first_visited(), nullptr);
}

TEST_F(ElementOperations, HasBothClasses) {
  tool::handle<element> e = add(tag::t_div, body.ptr());
  e->set_attr(attr::a_class, u"one two", nullptr);
  EXPECT_TRUE(e->has_both_classes("one", "two"));
  EXPECT_FALSE(e->has_both_classes("one", "three"));
  EXPECT_FALSE(e->has_both_classes("One", "two"));
}

// Records which elements the passes reach; optionally handles the events it gets, and
// can insert a new element in front of itself while it handles one.
struct pass_log {
  std::vector<std::string> lines;
};

class pass_element : public element {
public:
  pass_element(pass_log* log, const char* name) : element(tag::t_div), log_(log), name_(name) {}
  bool handle_behavior_event(view*, event_behavior&) override {
    log_->lines.push_back(name_);
    if (insert_front) {
      insert_front = false;
      tool::handle<element> added(new pass_element(log_, "added"));
      parent.ptr()->insert_child(0, added.ptr(), nullptr);
    }
    return handles;
  }
  void update_prototype(view* v) override {
    log_->lines.push_back(name_);
    element::update_prototype(v);
  }
  bool handles = false;
  bool insert_front = false;

private:
  pass_log* log_;
  const char* name_;
};

class pass_document : public document {
public:
  explicit pass_document(pass_log* log) : log_(log) {}
  void update_prototype(view*) override { log_->lines.push_back("document"); }

private:
  pass_log* log_;
};

constexpr const char* kNames[] = {"c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9"};

TEST_F(ElementOperations, BroadcastStopsWhereAnEventIsHandled) {
  pass_log log;
  tool::handle<pass_element> root(new pass_element(&log, "root"));
  body->append_child(root.ptr(), nullptr);
  tool::handle<pass_element> a(new pass_element(&log, "a"));
  tool::handle<pass_element> a1(new pass_element(&log, "a1"));
  tool::handle<pass_element> b(new pass_element(&log, "b"));
  tool::handle<pass_element> b1(new pass_element(&log, "b1"));
  root->append_child(a.ptr(), nullptr);
  a->append_child(a1.ptr(), nullptr);
  root->append_child(b.ptr(), nullptr);
  b->append_child(b1.ptr(), nullptr);
  a->handles = true;

  // The source passes the event on without handling it itself.
  event_behavior e(root.ptr(), root.ptr(), 21, 0);
  EXPECT_FALSE(root->broadcast_event(v(), e));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"a", "b", "b1"}));

  // Any other element handles it first; handled, its children do not hear of it.
  log.lines.clear();
  event_behavior from_b(b.ptr(), b.ptr(), 21, 0);
  root->handles = false;
  EXPECT_FALSE(root->broadcast_event(v(), from_b));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"root", "a", "b1"}));
  root->handles = true;
  log.lines.clear();
  EXPECT_TRUE(root->broadcast_event(v(), from_b));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"root"}));
}

TEST_F(ElementOperations, ChildPassesReachEachChildOnceWithFewOrManyChildren) {
  for (int count : {7, 9}) {
    pass_log log;
    tool::handle<pass_element> root(new pass_element(&log, "root"));
    body->append_child(root.ptr(), nullptr);
    std::vector<tool::handle<pass_element>> kids;
    for (int i = 0; i < count; ++i) {
      kids.emplace_back(new pass_element(&log, kNames[i]));
      root->append_child(kids.back().ptr(), nullptr);
    }
    // The first child puts a new element in front of itself while it handles the event:
    // the walk meets the first child a second time and passes over it.
    kids[0]->insert_front = true;
    event_behavior e(root.ptr(), root.ptr(), 21, 0);
    root->broadcast_event(v(), e);
    ASSERT_EQ(int(log.lines.size()), count) << count;
    for (int i = 0; i < count; ++i)
      EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), kNames[i]), 1) << count << " " << i;
    EXPECT_EQ(seen_elements(count).uses_buckets(), count > seen_elements::list_limit);
    root->remove(true, nullptr);
  }
}

TEST_F(ElementOperations, UpdatePrototypePassesOverDocumentChildren) {
  pass_log log;
  tool::handle<pass_element> root(new pass_element(&log, "root"));
  body->append_child(root.ptr(), nullptr);
  tool::handle<pass_element> a(new pass_element(&log, "a"));
  tool::handle<pass_document> frame_doc(new pass_document(&log));
  tool::handle<pass_element> b(new pass_element(&log, "b"));
  tool::handle<pass_element> b1(new pass_element(&log, "b1"));
  root->append_child(a.ptr(), nullptr);
  root->append_child(frame_doc.ptr(), nullptr);
  root->append_child(b.ptr(), nullptr);
  b->append_child(b1.ptr(), nullptr);
  root->update_prototype(v());
  EXPECT_EQ(log.lines, (std::vector<std::string>{"root", "a", "b", "b1"}));

  // A resolved style may bind script prototypes, which only the style binding can read.
  b->style = block_style();
  EXPECT_THROW(b->update_prototype(v()), std::logic_error);
}

class recording_view : public view {
public:
  bool handle_element_event_a(element* e, event&) override {
    a_seen = e;
    return true;
  }
  bool handle_element_event_b(element* e, event&) override {
    b_seen = e;
    return false;
  }
  element* a_seen = nullptr;
  element* b_seen = nullptr;
};

TEST_F(ElementOperations, EventsAndWindowsGoToTheView) {
  tool::handle<element> e = add(tag::t_div, body.ptr());
  event_behavior ev(e.ptr(), e.ptr(), 21, 0);
  tool::handle<recording_view> rv(new recording_view());
  EXPECT_TRUE(e->accept_a(rv.ptr(), ev));
  EXPECT_FALSE(e->accept_b(rv.ptr(), ev));
  EXPECT_EQ(rv->a_seen, e.ptr());
  EXPECT_EQ(rv->b_seen, e.ptr());
  EXPECT_FALSE(e->accept_a(nullptr, ev));
  // The base view has no event routing yet and says so.
  EXPECT_THROW(e->accept_a(v(), ev), std::logic_error);

  int window_handle = 0;
  tool::handle<behavior::windowed> w(new behavior::windowed(v(), &window_handle, e.ptr(), 0xFFFF));
  EXPECT_EQ(e->accept_visitor(v()), static_cast<iwindow*>(w.ptr()));
  EXPECT_EQ(body->accept_visitor(v()), nullptr);
  w->detach(v(), e.ptr());
  EXPECT_EQ(e->accept_visitor(v()), nullptr);
}

TEST_F(ElementOperations, OperationsOfLaterPartsFailLoudlyWithTheirName) {
  tool::handle<element> e = add(tag::t_div, body.ptr());
  tool::ustring text;
  struct row {
    const char* name;
    std::function<void()> call;
  };
  const std::vector<row> rows = {
      {"html::element::set_html", [&] { e->set_html(v(), "<b>x</b>", 8); }},
      {"html::element::resolved_style", [&] { e->resolved_style(); }},
      {"html::element::acc_name", [&] { e->acc_name(v(), text); }},
      {"html::element::update_scrollbars", [&] { e->update_scrollbars_deferred(v()); }},
      {"html::element::first_position", [&] { e->first_position(); }},
      {"html::element::handle_focus_event", [&] {
         event_focus f(e.ptr(), 0, 0);
         e->handle_focus_event(v(), f);
       }},
  };
  for (const row& r : rows) {
    try {
      r.call();
      ADD_FAILURE() << r.name << " did not fail";
    } catch (const std::logic_error& error) {
      EXPECT_NE(std::string(error.what()).find(r.name), std::string::npos) << error.what();
    }
  }
}

TEST_F(ElementOperations, BehaviorsHandleTheElementsBehaviorEvents) {
  class taker : public ctl {
  public:
    explicit taker(bool takes) : takes_(takes) {}
    tool::string get_name() const override { return tool::string("taker"); }
    int get_type() const override { return ctl_none; }
    bool handle_behavior_event(gui_view*, event_target*, event_behavior&) override {
      ++calls;
      return takes_;
    }
    int calls = 0;

  private:
    bool takes_;
  };
  tool::handle<element> e = add(tag::t_div, body.ptr());
  event_behavior ev(body.ptr(), e.ptr(), 21, 0);
  EXPECT_FALSE(e->handle_behavior_event(v(), ev));
  tool::handle<taker> first(new taker(false)), second(new taker(true));
  e->behaviors = first;
  first->next = second;
  EXPECT_TRUE(e->handle_behavior_event(v(), ev));
  EXPECT_EQ(first->calls, 1);
  EXPECT_EQ(second->calls, 1);
  e->behaviors.release();
  first->next.release();
}


// An inline-text container stand-in.
class text_block_stand_in : public element {
public:
  text_block_stand_in() : element(tag::t_p) {}
  bool is_block() const override { return true; }
  bool is_text_block() const override { return true; }
};

class node_collector : public node_visitor {
public:
  explicit node_collector(node* stop) : stop_(stop) {}
  bool visit(node* n) override {
    seen.push_back(n);
    return n == stop_;
  }
  std::vector<node*> seen;

private:
  node* stop_;
};

TEST_F(ElementOperations, NodeOperationsAnsweredThroughElements) {
  body->style = block_style();
  tool::handle<element> span = add(tag::t_span, body.ptr());
  tool::handle<text> t = make_text(u"words");
  span->append_child(t.ptr(), nullptr);
  EXPECT_EQ(t->block_level_ancestor(v()), body.ptr());
  EXPECT_EQ(t->block_level_ancestor_2(v()), body.ptr());
  EXPECT_EQ(t->text_container(), nullptr);

  tool::handle<element> para(new text_block_stand_in());
  body->append_child(para.ptr(), nullptr);
  tool::handle<text> inside = make_text(u"more");
  para->append_child(inside.ptr(), nullptr);
  EXPECT_EQ(inside->text_container(), para.ptr());

  // Behind a parent that is not visible the box is empty; a visible one needs the caret
  // range box, which is not built yet.
  int_rect box{1, 2, 3, 4};
  t->get_box(box, v());
  EXPECT_EQ(box, int_rect{});
  span->style = block_style();
  d.doc->style = block_style();
  EXPECT_THROW(t->get_box(box, v()), std::logic_error);
  EXPECT_THROW(para->get_box(box, v()), std::logic_error);  // a block's ink box

  tool::handle<element> mixed = add(tag::t_div, body.ptr());
  tool::handle<text> first = make_text(u"a");
  mixed->append_child(first.ptr(), nullptr);
  tool::handle<element> middle = add(tag::t_b, mixed.ptr());
  mixed->append_child(make_text(u"c").ptr(), nullptr);
  node_collector all(nullptr), until_middle(middle.ptr());
  EXPECT_FALSE(mixed->visit_nodes(all));
  EXPECT_EQ(all.seen.size(), 3u);
  EXPECT_TRUE(mixed->visit_nodes(until_middle));
  EXPECT_EQ(until_middle.seen, (std::vector<node*>{first.ptr(), middle.ptr()}));
  node_collector none(nullptr);
  EXPECT_FALSE(t->visit_nodes(none));

  // Teardown reached through the node unbinds the whole element.
  give_box(mixed.ptr(), 0, 0, 10, 10);
  node* as_node = mixed.ptr();
  as_node->teardown(v());
  EXPECT_TRUE(mixed->layout->is_empty_record());
  EXPECT_TRUE(mixed->style->is_null());
}

}  // namespace
}  // namespace html
