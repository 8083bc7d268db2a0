/*
 * Tests the element tree's structural operations: inserting, moving, removing, cloning, splitting,
 * merging and swapping nodes, and the bookkeeping each must keep. expect_invariants walks a
 * subtree recursively and checks each child's node_index and parent, and also the element ranks
 * when the parent marks them valid. tags_of prints children as space-separated tag names, with "#"
 * for non-elements. The fixture builds a document holding a ul with li, b and i children, then
 * empties the view's update queue, so each test sees only the updates its own calls queue.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/dom/assertion.h"
#include "engine/dom/names/attributes.h"
#include "engine/dom/tests/dom_fixture.h"

namespace html {
namespace {

using testing::make;
using testing::make_text;

// Every child knows its position and its parent; valid element indices are ranks.
void expect_invariants(element* e) {
  // Only element children advance the rank, so element indices skip text nodes.
  int rank = 0;
  for (int i = 0; i < e->children.length(); ++i) {
    node* c = e->children[i].ptr();
    EXPECT_EQ(c->node_index, i);
    EXPECT_EQ(c->parent.ptr(), e);
    if (c->is_element()) {
      // Ranks are checked only while the flag says they are current, because renumbering happens
      // lazily.
      if (e->flags & element_flag::element_indices_valid) {
        EXPECT_EQ(static_cast<element*>(c)->element_index, rank);
      }
      ++rank;
      expect_invariants(static_cast<element*>(c));
    }
  }
}

// The tags of the children, for compact expectations.
std::string tags_of(element* e) {
  std::string out;
  for (const tool::handle<node>& c : e->children) {
    if (!out.empty()) out += ' ';
    out += c->is_element() ? c->node_name().c_str() : "#";
  }
  return out;
}

struct tree : ::testing::Test {
  testing::shown_document d;
  tool::handle<element> list = make(tag::t_ul);
  tool::handle<element> a = make(tag::t_li), b = make(tag::t_b), c = make(tag::t_i);
  // The setup appends with a null view, and clearing the queue afterwards leaves no update from
  // the setup behind.
  void SetUp() override {
    d.doc->append_child(list.ptr(), nullptr);
    for (element* e : {a.ptr(), b.ptr(), c.ptr()}) list->append_child(e, nullptr);
    d.v->clear_update_queue();
  }
};

// Out-of-range positions clamp: 99 appends at the end and -3 inserts at the front. The view then
// has the list queued for remeasure, and its latest content note records added children.
TEST_F(tree, InsertClampsAndMovesWithinTheParent) {
  list->insert_child(2, a.ptr(), d.v.ptr());  // moving the first to 2 makes it last
  EXPECT_EQ(tags_of(list.ptr()), "b i li");
  expect_invariants(list.ptr());
  list->insert_child(99, make(tag::t_u).ptr(), d.v.ptr());
  list->insert_child(-3, make(tag::t_s).ptr(), d.v.ptr());
  EXPECT_EQ(tags_of(list.ptr()), "s b i li u");
  expect_invariants(list.ptr());
  EXPECT_EQ(d.v->queued_kind(list.ptr()), update_remeasure);
  ASSERT_GT(d.v->content_notes.length(), 0);
  EXPECT_EQ(d.v->content_notes[d.v->content_notes.length() - 1].kind, change_children_added);
}

// Each call would place a node under itself or under its own descendant. Every one returns false
// and leaves the tree as it was.
TEST_F(tree, CyclesAreRefused) {
  tool::handle<element> inner = make(tag::t_span);
  a->append_child(inner.ptr(), nullptr);
  EXPECT_FALSE(inner->append_child(list.ptr(), d.v.ptr()));
  EXPECT_FALSE(inner->insert_child(0, a.ptr(), d.v.ptr()));
  EXPECT_FALSE(a->append_child(a.ptr(), nullptr));
  tool::handle<node> nodes[] = {tool::handle<node>(list.ptr())};
  EXPECT_FALSE(inner->insert_children(0, tool::slice<tool::handle<node>>(nodes, 1), nullptr));
  EXPECT_FALSE(inner->replace_child(nullptr, list.ptr(), nullptr));
  EXPECT_FALSE(element::swap_elements(a.ptr(), inner.ptr(), nullptr));
  EXPECT_EQ(tags_of(list.ptr()), "li b i");
  EXPECT_EQ(inner->parent.ptr(), a.ptr());
  expect_invariants(d.doc.ptr());
}

// Inserting a fragment moves its children into place in order and empties the fragment; the
// fragment itself never appears among the list's children.
TEST_F(tree, FragmentsHandOverAllTheirNodes) {
  tool::handle<document_fragment> f(new document_fragment());
  f->append_child(make(tag::t_u).ptr(), nullptr);
  f->append_child(make_text(u"t").ptr(), nullptr);
  list->insert_child(1, f.ptr(), d.v.ptr());
  EXPECT_EQ(tags_of(list.ptr()), "li u # b i");
  EXPECT_EQ(f->children.length(), 0);
  expect_invariants(list.ptr());
}

// remove(false) detaches the node (index -1, not connected) but keeps the document as its parent
// and its state initialised. remove(true) nulls the parent and clears that flag, and a node
// without a parent refuses removal.
TEST_F(tree, RemoveToDocumentOrToNothing) {
  EXPECT_TRUE(b->remove(false, d.v.ptr()));
  EXPECT_EQ(b->parent.ptr(), d.doc.ptr());
  EXPECT_EQ(b->node_index, -1);
  EXPECT_FALSE(b->is_connected());
  EXPECT_EQ(b->get_document(), d.doc.ptr());
  EXPECT_TRUE(b->flags & element_flag::state_initialised);
  EXPECT_TRUE(c->remove(true, d.v.ptr()));
  EXPECT_EQ(c->parent.ptr(), nullptr);
  EXPECT_FALSE(c->flags & element_flag::state_initialised);
  EXPECT_EQ(tags_of(list.ptr()), "li");
  expect_invariants(list.ptr());
  EXPECT_FALSE(make(tag::t_p)->remove(true, nullptr));  // no parent: refused
}

// remove_children takes a from-to range: a range past the end and the empty range 2..2 remove
// nothing, and an end of 99 clamps to the length. Removed nodes get a null parent and index -1.
TEST_F(tree, RangeRemovalAndClearing) {
  list->remove_children(5, 9, d.v.ptr());
  EXPECT_EQ(list->children.length(), 3);
  list->remove_children(2, 2, d.v.ptr());
  EXPECT_EQ(list->children.length(), 3);
  list->remove_children(1, 99, d.v.ptr());
  EXPECT_EQ(tags_of(list.ptr()), "li");
  EXPECT_EQ(b->parent.ptr(), nullptr);
  EXPECT_EQ(c->node_index, -1);
  list->remove_all_children(d.v.ptr());
  EXPECT_EQ(list->children.length(), 0);
  EXPECT_EQ(a->parent.ptr(), nullptr);
}

// The clone gets a new uid and keeps only disabled of the three states set on the source. It still
// compares equal node for node, and clone_element(false, false) copies no children.
TEST_F(tree, CloneCarriesOnlyFinalStates) {
  a->atts.set(attr::a_id, u"x");
  a->state.low = state::disabled | state::checked | state::hover;
  a->append_child(make_text(u"label").ptr(), nullptr);
  tool::handle<element> copy = a->clone_element(true, true);
  EXPECT_NE(copy->uid, a->uid);
  EXPECT_EQ(copy->state.low, state::disabled);
  EXPECT_TRUE(copy->flags & element_flag::state_initialised);
  EXPECT_EQ(copy->get_text(), u"label");
  EXPECT_TRUE(copy->is_equal_node(a.ptr()));
  expect_invariants(copy.ptr());
  EXPECT_EQ(a->clone_element(false, false)->children.length(), 0);
}

// split_at at either end (0 or the child count 3) returns null. At 1 it inserts a new li after the
// source that takes the later children and the class but not the id. merge_with_next returns 1,
// the source's child count before the merge.
TEST_F(tree, SplitAndMerge) {
  for (const char16_t* s : {u"1", u"2", u"3"}) a->append_child(make_text(s).ptr(), nullptr);
  a->atts.set(attr::a_id, u"first");
  a->atts.set(attr::a_class, u"item");
  EXPECT_EQ(a->split_at(d.v.ptr(), 0, false), nullptr);
  EXPECT_EQ(a->split_at(d.v.ptr(), 3, false), nullptr);
  auto* second = static_cast<element*>(a->split_at(d.v.ptr(), 1, false));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(a->get_text(), u"1");
  EXPECT_EQ(second->get_text(), u"23");
  EXPECT_FALSE(second->atts.exists(attr::a_id));
  EXPECT_TRUE(second->has_class("item"));
  EXPECT_EQ(tags_of(list.ptr()), "li li b i");
  expect_invariants(list.ptr());
  EXPECT_EQ(a->merge_with_next(d.v.ptr()), 1);
  EXPECT_EQ(a->get_text(), u"123");
  EXPECT_EQ(tags_of(list.ptr()), "li b i");
  expect_invariants(list.ptr());
  // The next sibling is now the b, so the tag check in merge_with_next fails.
  try {
    a->merge_with_next(d.v.ptr());  // followed by a B
    FAIL();
  } catch (const engine_assertion& e) {
    EXPECT_STREQ(e.what(), "ne->tag == tag");
  }
  c->append_child(make_text(u"x").ptr(), nullptr);
  list->append_child(make_text(u"tail").ptr(), nullptr);
  // The i's next sibling is the appended "tail" text, so the element check fails.
  try {
    c->merge_with_next(d.v.ptr());
    FAIL();
  } catch (const engine_assertion& e) {
    EXPECT_STREQ(e.what(), "nn && nn->is_element()");
  }
}

// Swapping within one parent exchanges positions, and swapping across parents exchanges the
// parents too. The tr and td pair is refused and stays where it was.
TEST_F(tree, SwapWithinAndAcrossParents) {
  EXPECT_TRUE(element::swap_elements(a.ptr(), c.ptr(), d.v.ptr()));
  EXPECT_EQ(tags_of(list.ptr()), "i b li");
  expect_invariants(list.ptr());
  tool::handle<element> other = make(tag::t_div), x = make(tag::t_span);
  d.doc->append_child(other.ptr(), nullptr);
  other->append_child(x.ptr(), nullptr);
  EXPECT_TRUE(element::swap_elements(b.ptr(), x.ptr(), d.v.ptr()));
  EXPECT_EQ(tags_of(list.ptr()), "i span li");
  EXPECT_EQ(tags_of(other.ptr()), "b");
  expect_invariants(d.doc.ptr());
  tool::handle<element> tr = make(tag::t_tr), td = make(tag::t_td);
  list->append_child(tr.ptr(), nullptr);
  other->append_child(td.ptr(), nullptr);
  EXPECT_FALSE(element::swap_elements(tr.ptr(), td.ptr(), d.v.ptr()));
  EXPECT_EQ(tr->parent.ptr(), list.ptr());
}

// Inserting text with a null view marks the ranks stale, and the next rank query renumbers them: c
// sits at node index 3 but ranks 2. child_element returns null outside 0..count-1.
TEST_F(tree, ElementIndicesAreRenumberedLazily) {
  list->insert_child(1, make_text(u"t").ptr(), nullptr);
  EXPECT_FALSE(list->flags & element_flag::element_indices_valid);
  EXPECT_EQ(c->element_index_in_parent(), 2);
  EXPECT_TRUE(list->flags & element_flag::element_indices_valid);
  EXPECT_EQ(list->child_element(1), b.ptr());
  EXPECT_EQ(list->child_element(-1), nullptr);
  EXPECT_EQ(list->child_element(3), nullptr);
  EXPECT_EQ(list->child_element_count(), 3);
  tool::handle<element> only_text = make(tag::t_p);
  only_text->append_child(make_text(u"x").ptr(), nullptr);
  EXPECT_EQ(only_text->child_element_count(), 0);
  EXPECT_EQ(only_text->child_element(0), nullptr);
  EXPECT_EQ(element::common_parent(a.ptr(), c.ptr()), list.ptr());
  // The common parent of an element with itself is its parent, and a detached node shares no
  // ancestor with the tree.
  EXPECT_EQ(element::common_parent(a.ptr(), a.ptr()), list.ptr());
  EXPECT_EQ(node::common_ancestor(a.ptr(), make(tag::t_p).ptr()), nullptr);
}

// While the list is in its own layout pass, an insert queues no update and writes no content note;
// it only sets pass_child_inserted on the pass.
TEST_F(tree, InsertDuringTheElementsLayoutPassOnlyRenumbers) {
  d.v->begin_layout_pass(list.ptr());
  list->insert_child(0, make(tag::t_u).ptr(), d.v.ptr());
  EXPECT_EQ(d.v->update_queue().length(), 0);
  EXPECT_EQ(d.v->content_notes.length(), 0);
  EXPECT_EQ(d.v->layout_pass_flags(), pass_child_inserted);
  d.v->end_layout_pass();
  expect_invariants(list.ptr());
}

// set_content_text replaces every child with a single text node and detaches the old ones.
// copy_children_from makes distinct copies rather than sharing nodes.
TEST_F(tree, ContentTextAndCopies) {
  a->append_child(make(tag::t_b).ptr(), nullptr);
  tool::handle<node> old = a->children[0];
  a->set_content_text(d.v.ptr(), u"plain", 5);
  EXPECT_EQ(a->get_text(), u"plain");
  EXPECT_EQ(old->parent.ptr(), nullptr);
  b->copy_children_from(a.ptr(), d.v.ptr());
  EXPECT_EQ(b->get_text(), u"plain");
  EXPECT_NE(b->children[0].ptr(), a->children[0].ptr());
  b->copy_children_from(b.ptr(), d.v.ptr());  // from itself: nothing to copy from
  EXPECT_EQ(b->get_text(), u"plain");
}

TEST(TreeTeardown, DeepTreesGoWithoutLeaks) {
  // A long chain and a wide fan, released from the root: ASan reports any leak.
  tool::handle<element> root = make(tag::t_div);
  // Tracks the deepest element so a weak handle can show that the whole chain is freed.
  element* at = root.ptr();
  for (int i = 0; i < 200; ++i) {
    tool::handle<element> next = make(tag::t_div);
    at->append_child(next.ptr(), nullptr);
    // Each level also gets a text sibling, which widens the tree.
    at->append_child(make_text(u"x").ptr(), nullptr);
    at = next.ptr();
  }
  tool::weak_handle<element> deepest(at);
  root.release();
  EXPECT_EQ(deepest.ptr(), nullptr);
}

}  // namespace
}  // namespace html
