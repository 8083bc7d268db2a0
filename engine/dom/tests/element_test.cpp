#include <gtest/gtest.h>

#include "engine/dom/element_iterators.h"
#include "engine/dom/names/attributes.h"
#include "engine/dom/tests/dom_fixture.h"

namespace html {
namespace {

using testing::make;
using testing::make_text;

TEST(ElementLifecycle, FreshElementAndTeardown) {
  tool::handle<element> e = make(tag::t_div);
  EXPECT_EQ(e->state.low, 0u);
  EXPECT_TRUE(e->style->is_null());
  EXPECT_TRUE(e->computed_style->is_null());
  EXPECT_TRUE(e->layout->is_empty_record());
  EXPECT_EQ(e->first_child(), nullptr);

  testing::shown_document d;
  d.doc->append_child(e.ptr(), nullptr);
  e->atts.set(attr::a_title, u"t");
  e->append_child(make(tag::t_span).ptr(), nullptr);
  e->state.low = state::checked;
  e->flags |= element_flag::state_initialised;
  e->teardown(d.v.ptr());
  EXPECT_EQ(e->flags, 0u);  // the guard is cleared with all flags
  EXPECT_EQ(e->children.length(), 1);
  EXPECT_EQ(e->state.low, state::checked);
  EXPECT_TRUE(e->atts.exists(attr::a_title));
  e->flags |= element_flag::tearing_down;
  e->teardown(d.v.ptr());  // re-entered: returns at once
  EXPECT_EQ(e->flags, element_flag::tearing_down);
}

TEST(ElementLifecycle, StateBeforeAttachAndDestructionUnlinksChildren) {
  tool::handle<element> p = make(tag::t_div);
  tool::handle<element> kept = make(tag::t_span), fresh = make(tag::t_span);
  kept->state.low = state::checked;
  kept->flags |= element_flag::state_initialised;
  fresh->state.low = state::checked;  // never initialised: attach zeroes it
  p->append_child(kept.ptr(), nullptr);
  p->append_child(fresh.ptr(), nullptr);
  EXPECT_EQ(kept->state.low, state::checked);
  EXPECT_EQ(fresh->state.low, 0u);
  tool::weak_handle<element> watch(p);
  p.release();
  EXPECT_EQ(watch.ptr(), nullptr);
  EXPECT_EQ(kept->parent.ptr(), nullptr);
  EXPECT_EQ(kept->node_index, -1);
}

TEST(ElementLifecycle, LanguageIsInheritedLowerCasedAndCached) {
  tool::handle<element> p = make(tag::t_div), c = make(tag::t_span);
  p->append_child(c.ptr(), nullptr);
  p->atts.set(attr::a_lang, u"DE-AT");
  EXPECT_EQ(c->language(), u"de-at");
  EXPECT_EQ(c->language_cache, u"de-at");
  EXPECT_EQ(p->language_cache, u"de-at");
  EXPECT_EQ(c->theme(), u"");
}

TEST(AttributeList, ClassTokensAtCountAndReaders) {
  attribute_list a;
  EXPECT_TRUE(a.set(attr::a_class, u"one  two"));
  ASSERT_EQ(a.class_tokens().length(), 2);
  EXPECT_TRUE(tool::ustring(a.class_tokens()[1]) == u"two");
  EXPECT_FALSE(a.set(attr::a_class, u"one  two"));
  int at = attr::atom_of("@click");
  a.set(at, u"x");
  a.set(at, u"y");
  EXPECT_EQ(a.at_count(), 1);
  attribute_list copy(a);
  EXPECT_EQ(copy.class_tokens().length(), 2);
  EXPECT_TRUE(a.remove(attr::a_class));
  EXPECT_EQ(a.class_tokens().length(), 0);
  EXPECT_EQ(copy.class_tokens().length(), 2);  // the copy keeps its own tokens
  a.remove(at);
  EXPECT_EQ(a.at_count(), 0);
  EXPECT_EQ(a.at(99).atom, 0);

  struct row { const char16_t* value; uint8_t b; int width; int border; };
  const row rows[] = {{u"false", 0, 0, -32768}, {u"FALSE", 1, 0, -32768}, {u"", 1, 0, 7},
                      {u"40%", 1, -40, -32768},  {u"40px", 1, 40, -32768}, {u"12", 1, 12, 12}};
  for (const row& r : rows) {
    attribute_list l;
    l.set(attr::a_checked, r.value);
    l.set(attr::a_width, r.value);
    l.set(attr::a_border, r.value);
    EXPECT_EQ(l.get_bool(attr::a_checked), r.b);
    EXPECT_EQ(l.get_width_int(), r.width);
    EXPECT_EQ(l.get_border(7), r.border);
  }
  attribute_list none;
  EXPECT_EQ(none.get_bool(attr::a_checked), 255);
  EXPECT_EQ(none.get_width_int(), 2147483647);
  EXPECT_EQ(none.get_int(attr::a_tabindex, -5), -5);
  attribute_list w;
  w.set(attr::a_width, u"12");
  EXPECT_EQ(w.get_width_length().unit(), unit_dip);
}

TEST(ElementAttributes, NotificationsHooksAndDetachedElements) {
  tool::handle<element> loose = make(tag::t_div);
  EXPECT_TRUE(loose->set_attr(attr::a_disabled, u"", nullptr));  // detached: no hook
  EXPECT_EQ(loose->state.low & state::disabled, 0u);
  EXPECT_FALSE(loose->set_attr(attr::a_disabled, u"", nullptr));

  testing::shown_document d;
  tool::handle<element> e = make(tag::t_a);
  d.doc->append_child(e.ptr(), nullptr);
  d.v->clear_update_queue();
  EXPECT_TRUE(e->set_attr(attr::a_href, u"x.htm", d.v.ptr()));
  EXPECT_TRUE(e->state.low & state::link);
  EXPECT_FALSE(e->set_attr(attr::a_class, u"big", d.v.ptr()));  // changed, no hook handles it
  EXPECT_EQ(d.v->queued_kind(d.doc.ptr()), update_remeasure);  // the block container
  EXPECT_TRUE(e->set_attr(attr::a_id, u"go", d.v.ptr()));
  EXPECT_EQ(d.doc->element_by_id(u"go"), e.ptr());
  EXPECT_TRUE(e->remove_attr(attr::a_href, d.v.ptr()));
  EXPECT_FALSE(e->state.low & state::link);
  EXPECT_FALSE(e->set_attr(attr::a_title, u"t", d.v.ptr()));  // stored, but no hook handles it
  EXPECT_TRUE(e->has_class("big"));
  EXPECT_FALSE(e->has_class("BIG"));
  tool::ustring option;
  e->atts.set(attr::atom_of("for"), u"field");
  EXPECT_TRUE(e->get_option("-for", option));
  EXPECT_EQ(option, u"field");

  d.v->begin_layout_pass(e.ptr());
  d.v->clear_update_queue();
  e->set_attr(attr::a_class, u"small", d.v.ptr());  // laid out right now: only recorded
  EXPECT_EQ(d.v->update_queue().length(), 0);
  EXPECT_EQ(d.v->layout_pass_flags(), pass_attribute_changed);
  d.v->end_layout_pass();
}

TEST(ElementAttributes, ReplaceKeepsIdAndTypedValues) {
  tool::handle<element> e = make(tag::t_div);
  e->atts.set(attr::a_id, u"keep");
  e->atts.set(attr::a_title, u"old");
  attribute_list other;
  other.set(attr::a_name, u"n");
  other.set(attr::a_value, u"v");
  EXPECT_TRUE(e->replace_attributes(other, nullptr, false));
  EXPECT_TRUE(e->atts.exists(attr::a_id));
  EXPECT_FALSE(e->atts.exists(attr::a_title));
  EXPECT_EQ(e->atts.at(1).atom, attr::a_value);  // new ones arrive in reverse order

  struct row { const char16_t* value; const char16_t* as; int tag; };
  const row rows[] = {{u"12", u"integer", tool::vk_int}, {u"x", u"float", tool::vk_string},
                      {u"1.5", u"numeric", tool::vk_float}, {u"12", nullptr, tool::vk_string}};
  for (const row& r : rows) {
    tool::handle<element> v = make(tag::t_div);
    v->atts.set(attr::a_value, r.value);
    if (r.as) v->atts.set(attr::a_as, r.as);
    tool::value out;
    ASSERT_TRUE(v->get_typed_value_attr(out));
    EXPECT_EQ(int(out.type()), r.tag);
  }
}

TEST(UiState, CoupledBitsTransitionTable) {
  struct row { uint32_t start; bool add; uint32_t mask; uint32_t expected; };
  const row rows[] = {
      {state::collapsed, true, state::expanded, state::expanded},
      {0, true, state::expanded | state::collapsed, state::expanded},
      {state::expanded, false, state::expanded, state::collapsed},
      {state::collapsed, false, state::collapsed, state::expanded},
      {state::expanded, false, state::expanded | state::collapsed, 0},
      {0, false, state::expanded, 0},  // removing an unset bit hands nothing over
      {state::unchecked, true, state::checked, state::checked},
      {state::checked, true, state::unchecked, state::unchecked},
  };
  for (const row& r : rows) {
    ui_state s{r.start, 0};
    if (r.add) s.add(r.mask, 0);
    else s.remove(r.mask, 0);
    EXPECT_EQ(s.low, r.expected) << std::hex << r.start << " " << r.mask;
  }
  ui_state h;
  h.add(0, state::never_focusable);
  h.add(0, state::forced_tab_stop);
  EXPECT_EQ(h.high, state::forced_tab_stop);
  h.add(0, state::content_non_editable);
  h.add(0, state::content_editable | state::content_non_editable);
  EXPECT_EQ(h.high & (state::content_editable | state::content_non_editable), state::content_editable);
  h.add(0, state::has_children);  // derived bits cannot be written
  EXPECT_FALSE(h.high & state::has_children);
  ui_state dir;
  dir.set_rtl(true);
  EXPECT_TRUE(dir.set_ltr(true));
  EXPECT_EQ(dir.low, state::ltr);
}

TEST(UiState, DerivedAndAttributeDrivenBits) {
  tool::handle<element> e = make(tag::t_div);
  EXPECT_TRUE(e->effective_state(false).low & state::empty);
  e->append_child(make_text(u"  ").ptr(), nullptr);
  EXPECT_TRUE(e->effective_state(false).low & state::empty);
  e->append_child(make(tag::t_span).ptr(), nullptr);
  ui_state one = e->effective_state(false);
  EXPECT_TRUE(one.high & state::has_child);
  EXPECT_TRUE(one.high & state::has_children);
  EXPECT_FALSE(one.low & state::empty);
  e->append_child(make(tag::t_span).ptr(), nullptr);
  ui_state two = e->effective_state(false);
  EXPECT_FALSE(two.high & state::has_child);
  EXPECT_TRUE(two.high & state::has_children);

  tool::handle<element> option = make(tag::t_option);
  option->append_child(make(tag::t_option).ptr(), nullptr);
  option->init_state();
  ui_state os = option->effective_state(false);
  EXPECT_TRUE(os.low & state::collapsed);
  EXPECT_TRUE(os.high & state::node);

  tool::handle<element> editable = make(tag::t_div), input = make(tag::t_input);
  editable->state.high |= state::content_editable;
  editable->append_child(input.ptr(), nullptr);
  EXPECT_TRUE(input->effective_state(true).low & state::disabled);
  EXPECT_FALSE(input->effective_state(false).low & state::disabled);

  struct row { const char16_t* tabindex; bool disabled; bool focusable; };
  const row rows[] = {{u"-1", false, false}, {u"0", false, true}, {u"0", true, false}, {nullptr, false, false}};
  for (const row& r : rows) {
    tool::handle<element> f = make(tag::t_div);
    if (r.tabindex) f->atts.set(attr::a_tabindex, r.tabindex);
    if (r.disabled) f->atts.set(attr::a_disabled, u"");
    f->init_state();
    EXPECT_EQ(f->is_focusable(nullptr), r.focusable);
  }
}

TEST(UiState, LeavingTheViewMovesHoverAndFocusToTheParent) {
  testing::shown_document d;
  tool::handle<element> p = make(tag::t_div), c = make(tag::t_button);
  d.doc->append_child(p.ptr(), nullptr);
  p->append_child(c.ptr(), nullptr);
  c->state.low |= state::hover | state::focus;
  d.v->set_hover(c.ptr());
  d.v->set_focus(c.ptr());
  d.v->set_capture(c.ptr());
  c->remove(true, d.v.ptr());
  EXPECT_EQ(d.v->hover_element(), p.ptr());
  ASSERT_EQ(d.v->pending_focus.length(), 1);
  EXPECT_EQ(d.v->pending_focus[0].ptr(), p.ptr());
  EXPECT_EQ(d.v->capture_element(), nullptr);
  EXPECT_FALSE(c->state.low & (state::hover | state::focus));
}

TEST(ElementIterators, DescendantsInPreorderWithSkip) {
  tool::handle<element> root = make(tag::t_div);
  tool::handle<element> a = make(tag::t_p), a1 = make(tag::t_b), b = make(tag::t_p);
  root->append_child(a.ptr(), nullptr);
  root->append_child(make_text(u"t").ptr(), nullptr);
  root->append_child(b.ptr(), nullptr);
  a->append_child(a1.ptr(), nullptr);
  element_descendants_iterator it(root.ptr());
  tool::handle<element> e;
  std::vector<element*> seen;
  while (it.next(e)) seen.push_back(e.ptr());
  EXPECT_EQ(seen, (std::vector<element*>{a.ptr(), a1.ptr(), b.ptr()}));
  element_descendants_iterator skipping(root.ptr());
  skipping.next(e);
  skipping.skip_children();
  skipping.next(e);
  EXPECT_EQ(e.ptr(), b.ptr());
  element_children_iterator kids(root.ptr());
  int count = 0;
  while (kids.next(e)) ++count;
  EXPECT_EQ(count, 2);
}

}  // namespace
}  // namespace html
