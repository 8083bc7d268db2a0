/*
 * Implements the base node. Each node gets a unique negative id, is deleted once both the engine
 * and host reference counts reach zero, and keeps weak links to its parent and layout parent. The
 * walks built on those links cover siblings, ancestors, block containers and common ancestors.
 * Sibling access goes through the parent's children array and the node's own node_index, so remove
 * renumbers the children that follow. Outside a layout pass, remove also asks those children and
 * the parent to measure again. Structural equality compares tag, an identity key and children,
 * recursively.
 */
#include "engine/dom/node.h"

#include <atomic>

#include "engine/dom/document.h"
#include "engine/dom/element.h"
#include "engine/dom/names/attributes.h"
#include "engine/dom/names/tags.h"
#include "engine/view/view.h"

namespace html {
namespace {

std::atomic<int32_t> node_uid_counter{0};

}  // namespace

int next_node_uid() {
  // The first call, or any call after the counter fell to 0 or below, starts the count at 1000.
  if (node_uid_counter.load() <= 0) node_uid_counter.exchange(1000);
  int32_t before = node_uid_counter.fetch_add(1);
  // A fetch_add on the largest int32 wraps to a negative value; the counter then restarts at 1001
  // and this call takes 1000.
  if (before < 0) {  // passed the largest id: start again
    node_uid_counter.exchange(1001);
    before = 1000;
  }
  // ~before equals -(before + 1): 1000 gives -1001 and 1001 gives -1002, so ids are negative and
  // decreasing.
  return ~before;
}

node::node() : uid(next_node_uid()) {}

node::~node() {
  script_object.clear();
  layout_parent.release();
  parent.release();
}

void node::finalize() {
  // A node is deleted only when the other count is also zero, so whichever finalize runs while the
  // other count is zero deletes it.
  if (ext_count() <= 0) delete this;
}

void node::ext_finalize() {
  if (ref_count() <= 0) delete this;
}

const void* node::type_tag() {
  // The address of this static, not its value, serves as the type tag.
  static const char tag = 0;
  return &tag;
}

bool node::query(std::string_view name, void** out) {
  if (name == "!seo") {
    // The cast hands out the address of the interface base, which under multiple inheritance
    // differs from this.
    if (out) *out = static_cast<script_expando_interface*>(this);
    return true;
  }
  return tool::resource::query(name, out);
}

bool node::get_script_object(void*, qjs::hvalue& out) {
  // An empty binding answers false and leaves out untouched.
  if (script_object.is_empty()) return false;
  out = script_object;  // the script host hands out its own wrapper when it is built
  return true;
}

namespace {
tool::ustring identity_key(const element* e) {
  // The key is the first non-empty of id, key, value (only for option and button) and name.
  tool::ustring key = e->atts.value_or(attr::a_id, nullptr);
  if (key.is_empty()) key = e->atts.value_or(attr::a_key, nullptr);
  if (key.is_empty() && (e->tag_id() == tag::t_option || e->tag_id() == tag::t_button))
    key = e->atts.value_or(attr::a_value, nullptr);
  if (key.is_empty()) key = e->atts.value_or(attr::a_name, nullptr);
  return key;
}
}  // namespace

bool node::is_equal_node(const node* other) const {
  if (!other || other->node_type() != node_type()) return false;
  // Text nodes compare only their characters.
  if (node_type() == node_text) return chars().equal(other->chars());
  // Plain and comment nodes never compare equal, even to a node of their own kind.
  if (node_type() != node_element) return false;
  auto* a = static_cast<const element*>(this);
  auto* b = static_cast<const element*>(other);
  // Of the attributes, only the identity key is compared.
  if (a->tag_id() != b->tag_id() || identity_key(a) != identity_key(b)) return false;
  if (a->children.length() != b->children.length()) return false;
  for (int i = 0; i < a->children.length(); ++i)
    if (!a->children[i]->is_equal_node(b->children[i].ptr())) return false;
  return true;
}

view* node::get_view() const {
  document* d = get_document();
  return d ? d->shown_in() : nullptr;
}

document* node::get_document() const {
  element* p = parent.ptr();
  // Recurses up the parent chain; a node with no parent has no document.
  return p ? p->get_document() : nullptr;
}

node* node::next_sibling() const {
  element* p = parent.ptr();
  // A negative index, or the last position in the parent, gives null.
  if (!p || node_index < 0 || node_index + 1 >= p->children.length()) return nullptr;
  return p->children[node_index + 1].ptr();
}

node* node::previous_sibling() const {
  element* p = parent.ptr();
  // An index of 0 or below, or one above the children count, gives null.
  if (!p || node_index <= 0 || node_index > p->children.length()) return nullptr;
  return p->children[node_index - 1].ptr();
}

tool::ustring node::language() {
  element* p = parent.ptr();
  return p ? p->language() : tool::ustring();
}

tool::ustring node::theme() {
  element* p = parent.ptr();
  return p ? p->theme() : tool::ustring();
}

bool node::char_flag_in(int index, const uint16_t* set, int count) const {
  // A zero flag is never a member, even when 0 appears in the set.
  uint16_t f = char_flag(index);
  if (!f) return false;
  for (int i = 0; i < count; ++i)
    if (set[i] == f) return true;
  return false;
}

void node::attach(element* new_parent, int index) {
  // Both links point to the new parent, so any earlier layout parent is dropped.
  layout_parent = new_parent;
  parent = new_parent;
  node_index = index;
}

bool node::is_connected() const {
  element* p = parent.ptr();
  if (!p) return false;
  // A parent alone is not enough: a document parent with node_index -1 reads as not connected.
  return !(node_index == -1 && p->is_document());
}

void node::detach_from(element* old_parent) {
  // Only the node's actual parent cuts the links, the index and the script binding; any other call
  // just resets layout_parent to the parent.
  if (parent.ptr() == old_parent && old_parent) {
    parent.release();
    layout_parent.release();
    node_index = -1;
    script_object.clear();
  } else {
    layout_parent = parent.ptr();
  }
}

void node::reset_layout_parent() { layout_parent = parent.ptr(); }

element* node::nearest_element() const { return parent.ptr(); }

element* node::nearest_layout_element() const { return layout_parent_or_parent(); }

element* node::layout_parent_or_parent() const {
  element* lp = layout_parent.ptr();
  return lp ? lp : parent.ptr();
}

element* node::parent_element() const { return parent.ptr(); }

element* node::block_container(bool use_layout) const {
  element* e = use_layout ? nearest_layout_element() : nearest_element();
  element* top = e;
  while (e) {
    // Answers the first block element up the chain; with none, the topmost element reached, or
    // null when there is no parent.
    if (e->is_block()) return e;
    top = e;
    e = use_layout ? e->layout_parent_or_parent() : e->parent.ptr();
  }
  return top;
}

bool node::is_descendant_of(const element* e, bool include_self) const {
  const node* n = include_self ? this : parent.ptr();
  for (; n; n = n->parent.ptr())
    if (n == e) return true;
  return false;
}

bool node::is_layout_descendant_of(const element* e, bool include_self) const {
  const node* n = include_self ? this : layout_parent_or_parent();
  for (; n; n = n->layout_parent_or_parent())
    if (n == e) return true;
  return false;
}

bool node::remove(bool detach, view* v) {
  tool::handle<node> hold(this);  // the parent's array may hold the last reference
  // The parent is held too, so it outlives the renumbering below.
  tool::handle<element> p(parent.ptr());
  if (!p) return false;
  // A node that is not connected keeps its parent's children untouched and only has its links
  // changed.
  if (is_connected()) {
    int i = node_index;
    p->remove_child_record(this);
    p->flags &= ~element_flag::element_indices_valid;
    if (!v) v = p->get_view();
    // When the view reports that the change falls inside a running layout pass, no measuring is
    // requested here.
    bool in_pass = v && !v->outside_layout_pass(p.ptr(), pass_child_removed);
    // The children from the removed slot on have shifted down by one. Removing index 2 of 5
    // renumbers the old 3 and 4 to 2 and 3.
    for (int k = i; k < p->children.length(); ++k) {
      p->children[k]->node_index = k;
      if (!in_pass && p->children[k]->is_element())
        static_cast<element*>(p->children[k].ptr())->request_measure();
    }
    if (!in_pass) {
      p->drop_measure(v);
      p->init_state();
    }
  }
  layout_parent.release();
  // Without detach the node stays parented to its former parent's document.
  if (detach) parent.release();
  else parent = p->get_document();
  return true;
}

bookmark node::position_before(bool after) const {
  return bookmark(parent.ptr(), node_index, after);
}

void node::normalize_position(bookmark& b) const {
  if (!b.after) return;
  // An after-position becomes the plain position one further on: after read_pos 4 becomes pos 5.
  b.pos = b.read_pos() + 1;
  b.after = false;
}

namespace {
template <typename Next>
node* common_of(node* a, node* b, Next next) {
  if (!a || !b) return nullptr;
  tool::array<node*> chain_a, chain_b;
  // Inserting at the front builds each chain root first, ending with the node itself.
  for (node* n = a; n; n = next(n)) chain_a.insert(0, n);
  for (node* n = b; n; n = next(n)) chain_b.insert(0, n);
  node* shared = nullptr;
  // The chains are walked from the root while they agree, so the last match is the deepest shared
  // node. A node counts as its own ancestor, and different roots give null.
  for (int i = 0; i < chain_a.length() && i < chain_b.length() && chain_a[i] == chain_b[i]; ++i)
    shared = chain_a[i];
  return shared;
}
}  // namespace

node* node::common_ancestor(node* a, node* b) {
  return common_of(a, b, [](node* n) -> node* { return n->parent.ptr(); });
}

node* node::common_layout_ancestor(node* a, node* b) {
  return common_of(a, b, [](node* n) -> node* { return n->layout_parent_or_parent(); });
}

}  // namespace html
