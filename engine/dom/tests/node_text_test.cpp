/*
 * Tests the node base and text nodes: unique ids, the two reference counts that keep a node alive,
 * type queries and sibling links, detaching, deep equality, and text editing, splitting, merging
 * and caret stepping. Nodes are built with the fixture's make and make_text and joined with
 * append_child. That call sets the parent, node_index and sibling links the tests read.
 */
#include <gtest/gtest.h>

#include "engine/dom/assertion.h"
#include "engine/dom/tests/dom_fixture.h"

namespace html {
namespace {

using testing::make;
using testing::make_text;

// Node uids are negative and below -1000, and each new node takes the next lower one.
TEST(NodeIds, NegativeAndDecreasing) {
  tool::handle<node> a = make_text(u"a");
  tool::handle<node> b = make_text(u"b");
  EXPECT_LT(a->uid, -1000);
  EXPECT_EQ(b->uid, a->uid - 1);
}

// Counts deletions through a subclass, so lifetime tests see when a node goes.
int deleted_texts = 0;
struct counted_text : text {
  counted_text() : text(u"x") {}
  ~counted_text() override { ++deleted_texts; }
};

// A node has an engine count and a host count, and it is deleted only when both reach zero,
// whichever drops last.
TEST(NodeLifetime, EitherCountKeepsTheNodeAlive) {
  deleted_texts = 0;
  auto* n = new counted_text();
  n->add_ref();
  n->ext_add_ref();
  n->release();  // the engine lets go; the host still holds it
  EXPECT_EQ(deleted_texts, 0);
  n->ext_release();
  EXPECT_EQ(deleted_texts, 1);

  auto* m = new counted_text();
  m->ext_add_ref();
  m->add_ref();
  m->ext_release();  // the host lets go; the engine still holds it
  EXPECT_EQ(deleted_texts, 1);
  m->release();
  EXPECT_EQ(deleted_texts, 2);
}

TEST(NodeBase, TypesQueryAndSiblings) {
  tool::handle<element> p = make(tag::t_div);
  tool::handle<text> t = make_text(u"hi");
  tool::handle<node> c(new comment(tool::wchars::from_cstr(u"note")));
  p->append_child(t.ptr(), nullptr);
  p->append_child(c.ptr(), nullptr);
  // A comment is a kind of text node, and every node type answers to node's tag.
  EXPECT_TRUE(c->is_of_type(text::type_tag()));
  EXPECT_TRUE(c->is_of_type(node::type_tag()));
  EXPECT_FALSE(t->is_of_type(comment::type_tag()));
  EXPECT_TRUE(p->is_of_type(node::type_tag()));
  // A comment reports DOM node type 8.
  EXPECT_EQ(c->node_type(), 8);
  EXPECT_STREQ(c->node_name().c_str(), "#comment");
  void* out = nullptr;
  // A query for "!seo" hands out the node as its script_expando_interface, and queries for other
  // names fail.
  EXPECT_TRUE(t->query("!seo", &out));
  EXPECT_EQ(out, static_cast<script_expando_interface*>(t.ptr()));
  EXPECT_FALSE(t->query("other", &out));
  EXPECT_EQ(t->next_sibling(), c.ptr());
  EXPECT_EQ(c->previous_sibling(), t.ptr());
  EXPECT_EQ(c->next_sibling(), nullptr);
  EXPECT_EQ(t->previous_sibling(), nullptr);
  // t is a descendant of p, and p counts as its own descendant only when the second argument is
  // true.
  EXPECT_FALSE(t->is_descendant_of(p.ptr(), false) == false);
  EXPECT_FALSE(p->is_descendant_of(p.ptr(), false));
  EXPECT_TRUE(p->is_descendant_of(p.ptr(), true));
}

TEST(NodeBase, DetachFromAnotherElementOnlyResetsTheLayoutParent) {
  tool::handle<element> p = make(tag::t_div), other = make(tag::t_div);
  tool::handle<text> t = make_text(u"x");
  p->append_child(t.ptr(), nullptr);
  t->layout_parent = other.ptr();
  // Detaching from an element that is not the parent keeps the parent and index, and only resets
  // layout_parent back to the parent.
  t->detach_from(other.ptr());
  EXPECT_EQ(t->parent.ptr(), p.ptr());
  EXPECT_EQ(t->layout_parent.ptr(), p.ptr());
  EXPECT_EQ(t->node_index, 0);
}

TEST(NodeBase, DeepEqualityUsesIdentityKeys) {
  // Builds an option whose value attribute serves as its identity key, with one text child.
  auto build = [](const char16_t* key) {
    tool::handle<element> e = make(tag::t_option);
    e->atts.set(attr::a_value, key);
    e->append_child(make_text(u"label").ptr(), nullptr);
    return e;
  };
  EXPECT_TRUE(build(u"a")->is_equal_node(build(u"a").ptr()));
  EXPECT_FALSE(build(u"a")->is_equal_node(build(u"b").ptr()));
  tool::handle<node> c1(new comment(tool::wchars::from_cstr(u"c")));
  tool::handle<node> c2(new comment(tool::wchars::from_cstr(u"c")));
  EXPECT_FALSE(c1->is_equal_node(c2.ptr()));  // comments never compare equal
}

TEST(TextNode, SetCharsQueuesTheContainerOnlyOnChange) {
  testing::shown_document d;
  tool::handle<element> div = make(tag::t_div);
  d.doc->append_child(div.ptr(), nullptr);
  tool::handle<text> t = make_text(u"abc");
  div->append_child(t.ptr(), nullptr);
  // Setting identical text returns false and queues nothing. A change returns true and queues the
  // document for remeasure.
  EXPECT_FALSE(t->set_chars(tool::wchars::from_cstr(u"abc"), d.v.ptr()));
  EXPECT_EQ(d.v->update_queue().length(), 0);
  EXPECT_TRUE(t->set_chars(tool::wchars::from_cstr(u"abcd"), d.v.ptr()));
  EXPECT_EQ(d.v->queued_kind(d.doc.ptr()), update_remeasure);  // the topmost container
}

TEST(TextNode, BlankFlagsSplitAndMerge) {
  // Only tabs, spaces and line breaks count as blank, so a no-break space is not blank.
  EXPECT_TRUE(make_text(u"")->is_blank());
  EXPECT_TRUE(make_text(u"\t \n")->is_blank());
  EXPECT_FALSE(make_text(u"\u00A0")->is_blank());

  tool::handle<text> t = make_text(u"abc");
  EXPECT_EQ(t->char_flag(1), 0);
  // set_char_flag returns whether the flag changed, and positions outside the text read as 0.
  EXPECT_FALSE(t->set_char_flag(1, 0));
  EXPECT_TRUE(t->set_char_flag(1, 7));
  EXPECT_EQ(t->char_flag(1), 7);
  EXPECT_EQ(t->char_flag(-1), 0);
  EXPECT_EQ(t->char_flag(3), 0);
  uint16_t set[] = {3, 7};
  // char_flag_in tests the flag at position 1 against a list of two values.
  EXPECT_TRUE(t->char_flag_in(1, set, 2));

  EXPECT_EQ(t->split_at(nullptr, 1, false), nullptr);  // no parent
  tool::handle<element> p = make(tag::t_p);
  p->append_child(t.ptr(), nullptr);
  // Splitting at either end gives nothing. Splitting "abc" at 1 leaves "a" and inserts "bc" right
  // after it, at index 1.
  EXPECT_EQ(t->split_at(nullptr, 0, false), nullptr);
  EXPECT_EQ(t->split_at(nullptr, 3, false), nullptr);
  node* tail = t->split_at(nullptr, 1, false);
  ASSERT_NE(tail, nullptr);
  EXPECT_EQ(p->children.length(), 2);
  EXPECT_EQ(t->get_text(), u"a");
  EXPECT_EQ(tail->get_text(), u"bc");
  EXPECT_EQ(tail->node_index, 1);
  // With true, a split at the end of "a" is allowed and yields an empty tail.
  node* empty_tail = t->split_at(nullptr, 1, true);
  EXPECT_EQ(empty_tail->get_text(), u"");

  // Each merge joins one following text sibling and returns 1: first the empty tail, then "bc".
  EXPECT_EQ(t->merge_with_next(nullptr), 1);  // joins the empty one
  EXPECT_EQ(t->merge_with_next(nullptr), 1);
  EXPECT_EQ(t->get_text(), u"abc");
  EXPECT_EQ(p->children.length(), 1);
  // With no text sibling the merge fails the engine assertion, whose message is the checked
  // condition.
  try {
    t->merge_with_next(nullptr);
    FAIL() << "merging the last child must fail";
  } catch (const engine_assertion& e) {
    EXPECT_STREQ(e.what(), "nn && nn->is_text()");
  }
}

TEST(TextNode, StepsByCodeUnits) {
  tool::handle<element> p = make(tag::t_p);
  // The text is "a" plus one emoji stored as a surrogate pair, three code units in all.
  tool::handle<text> t = make_text(u"a\U0001F600");
  p->append_child(t.ptr(), nullptr);
  bookmark b = t->first_position();
  struct step { int pos; bool after; char16_t ch; };
  // Each step moves through code-unit positions, alternating before and after, and reports the
  // unit it passed. The two halves of the pair are passed one at a time.
  const step expected[] = {{0, true, u'a'}, {1, false, 0}, {1, true, 0xD83D},
                           {2, false, 0}, {2, true, 0xDE00}};
  for (const step& s : expected) {
    char16_t ch = 1;
    ASSERT_TRUE(t->step_forward(b, ch));
    EXPECT_EQ(b.owner.ptr(), t.ptr());
    EXPECT_EQ(b.pos, s.pos);
    EXPECT_EQ(b.after, s.after);
    EXPECT_EQ(ch, s.ch);
  }
  char16_t ch = 0;
  t->step_forward(b, ch);  // leaves the node: after it in the parent
  EXPECT_EQ(b.owner.ptr(), p.ptr());
  EXPECT_EQ(b.pos, 0);
  EXPECT_TRUE(b.after);

  bookmark back(t.ptr(), 0, false);
  // Stepping back from the start also leaves the node, landing before it in the parent.
  t->step_backward(back, ch);
  EXPECT_EQ(back.owner.ptr(), p.ptr());
  EXPECT_FALSE(back.after);

  bookmark n(t.ptr(), 0, true);
  t->normalize_position(n);  // after 'a' is before the pair
  EXPECT_EQ(n.pos, 1);
  EXPECT_FALSE(n.after);
  bookmark plain(t.ptr(), 1, false);
  t->normalize_position(plain);
  EXPECT_EQ(plain.pos, 1);

  // Clamping moves a position past the end to after the last unit, 2, and a negative one to before
  // unit 0. char_at outside the text gives 0.
  bookmark far(t.ptr(), 9, false);
  EXPECT_EQ(t->clamp_position(far), 2);
  EXPECT_TRUE(far.after);
  bookmark neg(t.ptr(), -4, true);
  EXPECT_EQ(t->clamp_position(neg), 0);
  EXPECT_FALSE(neg.after);
  EXPECT_EQ(t->char_at(bookmark(t.ptr(), 5, false)), 0);
}

}  // namespace
}  // namespace html
