// Element construction, node overrides, unbinding from a view and destruction.
#include "engine/dom/element.h"

#include "engine/dom/document.h"
#include "engine/dom/names/attributes.h"
#include "engine/dom/names/tags.h"
#include "engine/dom/text.h"
#include "engine/foundation/ctl.h"
#include "engine/view/view.h"

namespace html {

// Every style handle starts at the shared null style and the layout at the shared empty record, so
// none of them starts null.
element::element(int tag_id)
    : tag(tag_id),
      layout(layout_data::empty_record()),
      style(style::null_style()),
      computed_style(style::null_style()),
      prev_style(style::null_style()),
      transition_base(style::null_style()) {}

element::~element() {
  layout->reset();
  for (int i = children.length() - 1; i >= 0; --i) children[i]->detach_from(this);
  // Members go in reverse declaration order; the weak proxy is cleared by weakable.
  release_proxy();
}

// Detaches the children as the destructor does, but deletes itself only while ext_count() is not
// positive.
void element::finalize() {
  layout->reset();
  for (int i = children.length() - 1; i >= 0; --i) children[i]->detach_from(this);
  if (ext_count() <= 0) delete this;
}

const void* element::type_tag() {
  static const char tag_tag = 0;
  return &tag_tag;
}

tool::string element::node_name() const { return tag::tag_name(tag_id()); }

tool::string element::description() const {
  tool::string out("Element(");
  out += tag::tag_name(tag_id());
  tool::ustring id = get_attr_id();
  if (!id.is_empty()) {
    out += '#';
    out += tool::to_utf8(id);
  }
  for (tool::wchars token : atts.class_tokens()) {
    out += '.';
    out += tool::to_utf8(token);
  }
  out += ')';
  return out;
}

// An element does not contain itself, and null is contained nowhere.
bool element::contains(const node* n) const {
  return n && n != this && n->is_descendant_of(this, false);
}

node* element::first_child() const { return children.is_empty() ? nullptr : children[0].ptr(); }
node* element::last_child() const {
  return children.is_empty() ? nullptr : children[children.length() - 1].ptr();
}

// Comment children add no text; every other child appends its own, recursively for elements.
void element::append_text(tool::array<char16_t>& out, int flags) const {
  for (const tool::handle<node>& child : children)
    if (!child->is_comment()) child->append_text(out, flags);
}

tool::ustring element::get_text() const {
  tool::array<char16_t> buffer;
  append_text(buffer, 0);
  return tool::ustring(buffer.to_slice());
}

bool element::set_text(const tool::ustring& s, view* v) {
  set_content_text(v, s.c_str(), s.length());
  return true;
}

namespace {
tool::ustring lowered(tool::ustring s) {
  s.to_lower();
  return s;
}
}  // namespace

// Takes the lower-cased lang, else inherits from the layout parent or parent: <div lang="EN"><p>
// gives the p "en". Only a non-empty answer is cached, so an element with no language asks its
// ancestors again on each call.
tool::ustring element::language() {
  if (!language_cache.is_empty()) return language_cache;
  tool::ustring value = lowered(atts.value_or(attr::a_lang, nullptr));
  if (value.is_empty())
    if (element* from = layout_parent_or_parent()) value = from->language();
  if (!value.is_empty()) language_cache = value;
  return value;
}

tool::ustring element::theme() {
  if (!theme_cache.is_empty()) return theme_cache;
  tool::ustring value = lowered(atts.value_or(attr::a_theme, nullptr));
  if (value.is_empty())
    if (element* from = layout_parent_or_parent()) value = from->theme();
  if (!value.is_empty()) theme_cache = value;
  return value;
}

// Re-attaches every child to this element with its index after clearing the tearing-down mark; the
// state is reset only when it was never initialised.
void element::attach(element* new_parent, int index) {
  node::attach(new_parent, index);
  flags &= ~element_flag::tearing_down;
  if (!(flags & element_flag::state_initialised)) state = {};
  for (int i = children.length() - 1; i >= 0; --i) children[i]->attach(this, i);
}

// Depth-first search that tries the children from last to first.
node* element::find_by_uid(int id) {
  if (uid == id) return this;
  for (int i = children.length() - 1; i >= 0; --i)
    if (node* found = children[i]->find_by_uid(id)) return found;
  return nullptr;
}

// Drops the measure and the UI owner before the node itself leaves the parent.
void element::detach_from(element* old_parent) {
  drop_measure(nullptr);
  ui_owner.release();
  node::detach_from(old_parent);
}

// Only a tree root passes the reset down to its children.
void element::reset_layout_parent() {
  layout_parent = parent.ptr();
  if (flags & element_flag::tree_root)
    for (int i = children.length() - 1; i >= 0; --i) children[i]->reset_layout_parent();
}

void element::teardown(view* v) {
  // The tearing-down mark stops re-entry from the calls below while this teardown is running.
  if (flags & element_flag::tearing_down) return;
  flags |= element_flag::tearing_down;
  // Letting go of the script object may release the last reference to the element.
  tool::handle<element> self(this);
  tool::handle<layout_data> held(layout);
  if (v) v->element_leaving(this);
  script_object.clear();
  listeners.clear();
  if (v) on_leaving_view(v, this, false);
  // Walks a copy, so changes to the children list during the walk do not disturb it.
  for (const tool::handle<node>& child : tool::array<tool::handle<node>>(children))
    if (child->is_element()) static_cast<element*>(child.ptr())->teardown(v);
  // The behaviors leave with the view; style binding attaches them again when shown.
  tool::handle<ctl> chain = behaviors;
  // The head is released before the chain is walked, and each link's next is read only after its
  // detach call.
  behaviors.release();
  while (chain) {
    chain->detach(v, this);
    tool::handle<ctl> next = chain->next;
    chain = next;
  }
  // From here the element drops what it held for the view: layout record, flags, indices, styles,
  // runtime styles and extras.
  if (!layout->is_empty_record()) layout = layout_data::empty_record();
  flags = 0;
  flags2 = 0;
  element_index = 0;
  layout_aux = 0;
  if (v) v->element_left(this);
  computed_style = style::null_style();
  style = style::null_style();
  prev_style = style::null_style();
  transition_base = style::null_style();
  runtime_styles.release();
  positioning_container.release();
  extras.clear();
}

void element::drop_styles() {
  theme_cache.clear();
  // While a style is being resolved, the style handles are left alone and only the theme cache is
  // dropped.
  if (!(flags & element_flag::resolving_style)) {
    style = style::null_style();
    computed_style = style;
  }
}

bool element::set_ui_owner(element* owner) {
  // A null or unconnected owner is refused and the current owner is kept.
  if (!owner || !owner->is_connected()) return false;
  ui_owner = owner;
  return true;
}

void element::retype() {
  theme_cache.clear();
  positioning_container.release();
  ui_owner.release();
}

}  // namespace html
