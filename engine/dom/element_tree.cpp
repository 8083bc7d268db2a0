// Changing an element's children, keeping node and element indices valid, and telling
// the view about each change.
#include "engine/dom/assertion.h"
#include "engine/dom/document.h"
#include "engine/dom/element.h"
#include "engine/dom/names/attributes.h"
#include "engine/dom/names/tags.h"
#include "engine/dom/text.h"
#include "engine/view/view.h"

namespace html {
namespace {

// A node may not become a child of itself or of one of its own descendants: that would
// make the tree a cycle that keeps itself alive.
bool would_cycle(const element* host, const node* n) {
  return n && n->is_element() && host->is_descendant_of(static_cast<const element*>(n), true);
}

// Clamps a negative start to 0 and rewrites only node_index; element_index stays stale until
// element_index_in_parent rebuilds it, which is why callers clear element_indices_valid.
void renumber_from(element* e, int from) {
  for (int k = from < 0 ? 0 : from; k < e->children.length(); ++k) e->children[k]->node_index = k;
}

}  // namespace

bool element::append_child(node* n, view* v) {
  if (!n || would_cycle(this, n)) return false;
  // The old parent's array may hold the only reference, so this handle keeps n alive while it is
  // unlinked and re-attached.
  tool::handle<node> hold(n);
  if (n->is_fragment()) {
    tool::array<tool::handle<node>> nodes;
    // A fragment is never inserted itself: its children are moved out and appended in its place.
    n->take_children(nodes);
    return append_nodes(nodes.to_slice(), v);
  }
  if (n->is_connected()) {
    // The old parent is told about the loss through v, and the removal below runs without a view.
    if (element* old = n->parent_element(); old && v) {
      v->request_element_update(old, update_remeasure);
      v->notify_content_changed(old, change_child_removed);
    }
    n->remove(false, nullptr);
  }
  n->attach(this, children.length());
  children.push(hold);
  // Stale element indices are rebuilt lazily by element_index_in_parent.
  flags &= ~element_flag::element_indices_valid;
  // Inside a layout pass the tree changes with no measuring or notification work.
  if (v && v->outside_layout_pass(this, pass_child_inserted)) {
    if (n->is_element()) init_state();
    drop_measure(v);
    // After the push this is n itself when n is an element.
    if (element* last = last_element_child()) last->request_measure();
    v->request_element_update(this, update_remeasure);
    v->notify_content_changed(this, change_children_added);
  }
  return true;
}

bool element::append_nodes(tool::slice<tool::handle<node>> nodes, view* v) {
  return insert_children(children.length(), nodes, v);
}

bool element::insert_child(int index, node* n, view* v) {
  if (!n || would_cycle(this, n)) return false;
  tool::handle<node> hold(n);
  if (n->is_fragment()) {
    tool::array<tool::handle<node>> nodes;
    n->take_children(nodes);
    return insert_children(index, nodes.to_slice(), v);
  }
  // When n is already a child here, its record is pulled out first, so index counts positions in
  // the list without n. With children [a,n,b], insert_child(2, n) gives [a,b], then [a,b,n].
  if (n->parent_element() == this && n->node_index >= 0) {
    int old = n->node_index;
    remove_child_record(n);
    renumber_from(this, old);
  } else if (n->parent_element() && n->is_connected()) {
    n->remove(false, v);
  }
  // Out-of-range positions are clamped: -3 becomes 0, and anything past the end appends.
  if (index < 0) index = 0;
  if (index > children.length()) index = children.length();
  n->attach(this, index);
  children.insert(index, hold);
  flags &= ~element_flag::element_indices_valid;
  if (v && v->outside_layout_pass(this, pass_child_inserted)) {
    // A full pass assigns both node and element indices, so the valid flag can be set again
    // afterwards.
    int rank = 0;
    for (int k = 0; k < children.length(); ++k) {
      children[k]->node_index = k;
      if (children[k]->is_element()) {
        auto* e = static_cast<element*>(children[k].ptr());
        e->element_index = rank++;
        e->request_measure();
      }
    }
    flags |= element_flag::element_indices_valid;
    if (n->is_element()) {
      static_cast<element*>(n)->drop_measure(v);
      init_state();
    }
    drop_measure(v);
    v->request_element_update(this, update_remeasure);
    v->notify_content_changed(this, change_children_added);
  } else {
    // Children before index keep their numbers; any gap from an earlier same-parent move was
    // already closed by renumber_from at the old slot.
    renumber_from(this, index);
  }
  return true;
}

bool element::insert_children(int index, tool::slice<tool::handle<node>> nodes, view* v) {
  // Every node is checked before any is inserted, so a refusal leaves the tree unchanged.
  for (const tool::handle<node>& n : nodes)
    if (!n || would_cycle(this, n.ptr())) return false;
  if (index < 0) index = 0;
  if (index > children.length()) index = children.length();
  int i = index;
  // Order is kept: inserting [x,y] at 1 into [a,b] gives [a,x,y,b], and renumber_from(1) sets x=1,
  // y=2, b=3.
  for (const tool::handle<node>& n : nodes) {
    n->attach(this, i);
    children.insert(i, n);
    ++i;
  }
  flags &= ~element_flag::element_indices_valid;
  renumber_from(this, index);
  if (!v || !v->outside_layout_pass(this, pass_child_inserted)) return true;
  for (int k = index; k < children.length(); ++k)
    if (children[k]->is_element()) static_cast<element*>(children[k].ptr())->request_measure();
  init_state();
  drop_measure(v);
  v->request_element_update(this, update_remeasure);
  v->notify_content_changed(this, change_children_added);
  return true;
}

void element::remove_child_record(node* child) {
  // The slot is dropped only when it still holds this child, so a stale node_index cannot remove a
  // different node; the child's index becomes -1 either way.
  if (!child || child->node_index < 0) return;
  if (child->node_index < children.length() && children[child->node_index].ptr() == child)
    children.remove(child->node_index, 1);
  child->node_index = -1;
}

bool element::remove(bool detach, view* v) {
  // Keeps this element alive through teardown and unlinking, and p is captured before node::remove
  // clears the parent link.
  tool::handle<element> hold(this);
  bool was_connected = is_connected();
  element* p = parent.ptr();
  if (v && was_connected) on_leaving_view(v, this, true);
  // The parent's array held the only reference before `hold` took one.
  if (v && (detach || (p && ref_count() == 2))) teardown(v);
  if (!node::remove(detach, v)) return false;
  // The subtree leaves the view even though the node stays alive; the former parent is passed
  // because the link is already gone.
  leave_view_subtree(v, false, p);
  style_set.release();
  // Detaching clears the initialised state so the element is set up again if reinserted; a plain
  // removal marks it as initialised.
  if (detach) flags &= ~element_flag::state_initialised;
  else flags |= element_flag::state_initialised;
  return true;
}

void element::leave_view_subtree(view* v, bool all, element* former_parent) {
  // Children are walked only when this element has a style or all is set, using a copy of the list
  // so leave_view cannot disturb the walk; children leave before their parent.
  if (!style->is_null() || all)
    for (const tool::handle<node>& child : tool::array<tool::handle<node>>(children))
      if (child->is_element()) static_cast<element*>(child.ptr())->leave_view_subtree(v, all);
  leave_view(v, former_parent);
}

// Removes the half-open range [from, to). With 5 children, remove_children(3, 10) clamps to to=5
// and removes children 3 and 4; a from outside 0..count-1 does nothing.
void element::remove_children(int from, int to, view* v) {
  int count = children.length();
  if (from < 0 || from >= count) return;
  if (to > count) to = count;
  if (from >= to) return;
  if (v) v->request_element_update(this, update_remeasure);
  tool::handle<element> hold(this);
  for (int k = from; k < to; ++k) {
    node* c = children[k].ptr();
    if (v && c->is_element()) static_cast<element*>(c)->teardown(v);
    // Links are released while the array still holds its references; removing the slots afterwards
    // may free the nodes.
    c->layout_parent.release();
    c->parent.release();
    c->node_index = -1;
  }
  children.remove(from, to - from);
  flags &= ~element_flag::element_indices_valid;
  // Numbering restarts at 0 across the whole list, even though only children from from onward
  // moved.
  renumber_from(this, 0);
  drop_measure(v);
}

bool element::replace_child(node* old_child, node* new_node, view* v) {
  if (!old_child || old_child->parent_element() != this || !new_node) return false;
  // Replacing a node with itself skips the cycle check, which would otherwise find the node under
  // this element.
  if (old_child != new_node && would_cycle(this, new_node)) return false;
  tool::handle<node> hold(old_child);
  // The slot is captured before removal, so the new node lands where the old one was.
  int i = old_child->node_index;
  old_child->remove(true, v);
  return insert_child(i, new_node, v);
}

void element::renumber_children(view* v, int kind, bool notify) {
  int rank = 0;
  // Rebuilds node and element indices for all children and asks each element child to measure
  // again.
  for (int k = 0; k < children.length(); ++k) {
    children[k]->node_index = k;
    if (children[k]->is_element()) {
      auto* e = static_cast<element*>(children[k].ptr());
      e->element_index = rank++;
      e->request_measure();
    }
  }
  init_state();
  flags |= element_flag::element_indices_valid;
  if (notify && v) {
    v->request_element_update(this, update_remeasure);
    v->notify_content_changed(this, kind);
  } else {
    // Without a notification only this element's measurement is dropped.
    drop_measure(v);
  }
  if ((kind & change_style_refresh) && v) {
    // A style refresh repaints the nearest block container (or this element when there is none)
    // and queues it only when nothing is already queued for it.
    element* root = block_container(false);
    if (!root) root = this;
    v->refresh_area(root);
    reset_layout(v, false);
    if (v->queued_kind(root) == 0) v->request_element_update(root, update_remeasure);
    // The next element sibling is restyled as well, as long as it has a style.
    if (element* next = next_element_sibling())
      if (!next->style->is_null()) {
        next->request_measure();
        next->drop_styles();
      }
  }
}

void element::remove_all_children(view* v) {
  if (children.is_empty()) return;
  tool::handle<element> hold(this);
  if (v) {
    // Element children are torn down while their parent links still exist, before any is unlinked.
    for (element* c = first_element_child(); c; c = next_element_child(c)) c->teardown(v);
    v->request_element_update(this, update_remeasure);
    v->notify_content_changed(this, change_child_removed);
  }
  drop_measure(v);
  // Removing from the end keeps the indices of the remaining children unchanged; the handle `last`
  // keeps each child alive until detach_from has run.
  while (!children.is_empty()) {
    tool::handle<node> last = children[children.length() - 1];
    children.remove(children.length() - 1, 1);
    last->detach_from(this);
  }
}

void element::set_content_text(view* v, const char16_t* units, int count) {
  // Old children are unlinked too, so none keeps a parent that no longer lists it.
  while (!children.is_empty()) {
    tool::handle<node> last = children[children.length() - 1];
    children.remove(children.length() - 1, 1);
    last->detach_from(this);
  }
  // A count of zero or less still appends a text node, with empty content.
  tool::handle<node> t(new text(tool::wchars(units, count > 0 ? size_t(count) : 0)));
  append_child(t.ptr(), v);
}

node* element::split_at(view* v, int index, bool force) {
  element* p = parent.ptr();
  if (!p) return nullptr;
  int n = children.length();
  // Without force, both halves must be non-empty: with 4 children, index 1 leaves 1 here and moves
  // 3 to the sibling. With force the index is clamped instead, so either half may be empty.
  if (!force && (index < 1 || index >= n)) return nullptr;
  if (index < 0) index = 0;
  if (index > n) index = n;
  int new_tag = tag_id();
  // A tree root or synthetic element splits into a p element instead of its own tag.
  if ((flags & element_flag::tree_root) || (state.low & state::synthetic)) new_tag = tag::t_p;
  tool::handle<element> sibling(new element(new_tag));
  sibling->atts.assign(atts);
  // The id attribute stays on this element only.
  sibling->atts.remove(attr::a_id);
  tool::array<tool::handle<node>> moved;
  for (int k = index; k < n; ++k) moved.push(children[k]);
  // Truncating the array drops its references, but the handles in moved keep those children alive
  // until the sibling takes them.
  children.size(index);
  // The sibling is not in the tree yet, so the children are appended without a view.
  sibling->append_nodes(moved.to_slice(), nullptr);
  drop_measure(v);
  // The sibling goes directly after this element in the parent.
  p->insert_child(node_index + 1, sibling.ptr(), v);
  return sibling.ptr();
}

int element::merge_with_next(view* v) {
  node* nn = next_sibling();
  PV_ENGINE_ASSERT(nn && nn->is_element());
  tool::handle<element> ne(static_cast<element*>(nn));
  PV_ENGINE_ASSERT_TEXT(ne->tag_id() == tag_id(), "ne->tag == tag");
  // The result is this element's old child count, which is also the index of the first child moved
  // in: with 2 children here and 3 in the next sibling, it returns 2 and this ends with 5.
  int n = children.length();
  // The handle ne keeps the sibling alive after it is detached from the parent.
  ne->remove(true, v);
  tool::array<tool::handle<node>> moved(ne->children);
  // Children are unlinked from the sibling before its list is cleared, then appended here in
  // order.
  for (const tool::handle<node>& c : moved) c->detach_from(ne.ptr());
  ne->children.clear();
  append_nodes(moved.to_slice(), v);
  return n;
}

tool::handle<element> element::clone_element(bool deep, bool with_attributes) const {
  tool::handle<element> copy(new element(tag_id()));
  if (with_attributes) copy->atts.assign(atts);
  if (deep) {
    for (int i = 0; i < children.length(); ++i) {
      // Each child is cloned through its own clone, so a deep copy recurses down the whole
      // subtree.
      tool::handle<node> c = children[i]->clone();
      c->attach(copy.ptr(), i);
      copy->children.push(c);
    }
    copy->flags &= ~element_flag::element_indices_valid;
  }
  // Only the bits selected by these masks are copied; the clone's other state bits start clear.
  copy->state.low = state.low & 0x8181u;
  copy->state.high = state.high & 0x6000006u;
  // The tree_root flag follows the source, and the clone is marked as already initialised.
  copy->flags = (copy->flags & ~element_flag::tree_root) | (flags & element_flag::tree_root) |
                element_flag::state_initialised;
  copy->drop_measure(nullptr);
  return copy;
}

tool::handle<node> element::clone() const { return clone_element(true, true); }

void element::copy_children_from(const element* other, view* v) {
  // Copying from itself is refused because the source's children would be cleared before they
  // could be read.
  if (!other || other == this) return;
  drop_measure(v);
  for (element* c = first_element_child(); c; c = next_element_child(c)) c->teardown(v);
  while (!children.is_empty()) {
    tool::handle<node> last = children[children.length() - 1];
    children.remove(children.length() - 1, 1);
    last->detach_from(this);
  }
  for (const tool::handle<node>& c : other->children) {
    tool::handle<node> copy = c->clone();
    // Clones are appended without a view; measurement was already dropped above.
    append_child(copy.ptr(), nullptr);
  }
}

bool element::swap_elements(element* a, element* b, view* v) {
  if (!a || !b || a == b) return false;
  auto row_or_cell = [](int t) { return t == tag::t_tr || t == tag::t_td; };
  // A row or cell swaps only with an element of the same tag: tr with td and tr with div are
  // refused, while div with span is allowed.
  if ((row_or_cell(a->tag_id()) || row_or_cell(b->tag_id())) && a->tag_id() != b->tag_id())
    return false;
  tool::handle<element> pa(a->parent.ptr()), pb(b->parent.ptr());
  if (!pa || !pb || a->node_index < 0 || b->node_index < 0) return false;
  // Neither may sit inside the other: the swap would make one its own ancestor.
  if (a->is_descendant_of(b, false) || b->is_descendant_of(a, false)) return false;
  // Overwriting a parent's slot drops that array's reference to the element, so these handles keep
  // both a and b alive until they are stored in their new slots.
  tool::handle<element> ha(a), hb(b);
  int ia = a->node_index, ib = b->node_index;
  pa->children[ia] = hb;
  pb->children[ib] = ha;
  a->node_index = ib;
  b->node_index = ia;
  a->parent = pb.ptr();
  a->layout_parent = pb.ptr();
  b->parent = pa.ptr();
  b->layout_parent = pa.ptr();
  pa->flags &= ~element_flag::element_indices_valid;
  pb->flags &= ~element_flag::element_indices_valid;
  if (v) {
    // Swapping within one parent needs only a repaint and a new measurement; across parents both
    // sides are restyled and notified.
    if (pa == pb) {
      v->refresh_area(a);
      v->refresh_area(b);
      pa->drop_measure(v);
    } else {
      for (element* p : {pa.ptr(), pb.ptr()}) {
        p->drop_measure(v);
        p->drop_styles();
        v->notify_content_changed(p, change_swapped);
      }
      v->request_element_update(a, update_content);
      v->request_element_update(b, update_content);
    }
  }
  return true;
}

void element::on_leaving_view(view* v, element* e, bool) {
  if (!v || !e) return;
  if ((e->state.low & state::hover) && v->hover_element() == e) {
    // The pointer is no longer over it: the hover moves up and the bits go with it.
    v->set_hover(e->parent.ptr());
    e->state.low &= ~state::hover;
    e->state.high &= ~state::hover_extras;
  }
  element* p = e->parent.ptr();
  // The parent is notified only outside a layout pass and when it is not itself being torn down.
  if (!v->layout_pass_running() && p && !(p->flags & element_flag::tearing_down)) {
    v->notify_content_changed(p, change_child_removed);
    v->request_element_update(p, update_remeasure);
  }
  if (element* pc = e->positioning_container.ptr())
    if (!(pc->flags & element_flag::tearing_down)) v->request_element_update(pc, update_content);
}

element* element::first_element_child() const {
  for (const tool::handle<node>& c : children)
    if (c->is_element()) return static_cast<element*>(c.ptr());
  return nullptr;
}

element* element::last_element_child() const {
  for (int k = children.length() - 1; k >= 0; --k)
    if (children[k]->is_element()) return static_cast<element*>(children[k].ptr());
  return nullptr;
}

node* element::first_significant_child() const {
  // Comment nodes and blank nodes are skipped.
  for (const tool::handle<node>& c : children)
    if (!c->is_comment() && !c->is_blank()) return c.ptr();
  return nullptr;
}

node* element::last_significant_child() const {
  for (int k = children.length() - 1; k >= 0; --k)
    if (!children[k]->is_comment() && !children[k]->is_blank()) return children[k].ptr();
  return nullptr;
}

element* element::next_element_child(const node* child) const {
  // Relies on child's node_index being its slot in this element's list.
  if (!child || child->node_index < 0) return nullptr;
  for (int k = child->node_index + 1; k < children.length(); ++k)
    if (children[k]->is_element()) return static_cast<element*>(children[k].ptr());
  return nullptr;
}

element* element::prev_element_child(const node* child) const {
  // An index past the end gives nullptr, and a negative index gives nullptr because the loop never
  // runs.
  if (!child || child->node_index >= children.length()) return nullptr;
  for (int k = child->node_index - 1; k >= 0; --k)
    if (children[k]->is_element()) return static_cast<element*>(children[k].ptr());
  return nullptr;
}

element* element::next_element_sibling() const {
  element* p = parent.ptr();
  return p ? p->next_element_child(this) : nullptr;
}

element* element::previous_element_sibling() const {
  element* p = parent.ptr();
  return p && node_index >= 0 ? p->prev_element_child(this) : nullptr;
}

// No parent gives 0. When the parent's indices are stale, all sibling element indices are rebuilt
// in one pass and the flag is set again.
int element::element_index_in_parent() {
  element* p = parent.ptr();
  if (!p) return 0;
  if (!(p->flags & element_flag::element_indices_valid)) {
    p->flags |= element_flag::element_indices_valid;
    int rank = 0;
    for (const tool::handle<node>& c : p->children)
      if (c->is_element()) static_cast<element*>(c.ptr())->element_index = rank++;
  }
  return element_index;
}

element* element::child_element(int n) {
  if (n < 0) return nullptr;
  // The element with element index n has at least n elements before it, so its node index is at
  // least n; the scan for n=2 starts at node 2.
  for (int k = n; k < children.length(); ++k)
    if (children[k]->is_element()) {
      auto* e = static_cast<element*>(children[k].ptr());
      if (e->element_index_in_parent() == n) return e;
    }
  return nullptr;
}

int element::child_element_count() {
  element* last = last_element_child();
  // The last element child's index plus one; a list with no element children counts 0.
  return last ? last->element_index_in_parent() + 1 : 0;
}

element* element::common_parent(element* a, element* b) {
  // When both arguments are the same element, the result is its parent, not the element itself.
  if (a && a == b) return a->parent.ptr();
  node* shared = node::common_ancestor(a, b);
  if (!shared) return nullptr;
  if (shared->is_element()) return static_cast<element*>(shared);
  // A shared ancestor that is not an element falls back to its document; no shared ancestor gives
  // nullptr.
  return shared->get_document();
}

}  // namespace html
