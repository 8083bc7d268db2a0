// The UI state word of an element: derived bits, the attribute-driven bits, focus and
// what an element gives up when it leaves a view.
#include <cstdlib>

#include "engine/dom/document.h"
#include "engine/dom/element.h"
#include "engine/dom/names/attributes.h"
#include "engine/dom/names/tags.h"
#include "engine/view/view.h"

namespace html {

ui_state element::effective_state(bool include_inherited) const {
  // The derived bits below are recomputed on every call, whatever state holds for them.
  ui_state out = state;
  out.set_bits(state::animating, 0, bool(animations));
  out.set_bits(state::empty, 0, is_empty());
  // Disabled and read-only walk every ancestor, so passing false keeps those two bits as stored.
  if (include_inherited) {
    out.set_bits(state::disabled, 0, is_disabled());
    out.set_bits(state::read_only, 0, is_read_only_state());
  }
  // Focusable requires not disabled and a tab_index other than int_unset.
  out.set_bits(state::focusable, 0, !(out.low & state::disabled) && tab_index() != int_unset);
  out.set_bits(0, state::root_document, is_document() && !parent.ptr());
  out.set_bits(0, state::document, is_document());
  int n = 0;
  bool option_child = false;
  for (element* c = first_element_child(); c; c = next_element_child(c)) {
    ++n;
    option_child |= c->tag_id() == tag::t_option;
  }
  // has_child means exactly one element child; has_children means at least one.
  out.set_bits(0, state::has_child, n == 1);
  out.set_bits(0, state::has_children, n > 0);
  // An option with element children becomes a node when it already has an expansion bit or has an
  // option child.
  if (tag_id() == tag::t_option && n > 0 &&
      ((out.low & (state::expanded | state::collapsed)) || option_child))
    out.high |= state::node;
  return out;
}

void element::init_state() {
  // Runs once, so a second call cannot overwrite bits changed since.
  if (flags & element_flag::state_initialised) return;
  if (tag_id() == tag::t_option) {
    bool option_child = false;
    for (element* c = first_element_child(); c; c = next_element_child(c))
      option_child |= c->tag_id() == tag::t_option;
    // An option with no option children and neither attribute loses both expansion bits; otherwise
    // it defaults to collapsed unless already a node. The expanded attribute below overrides
    // either default.
    if (!option_child && !atts.exists(attr::a_expanded) && !atts.exists(attr::a_collapsed))
      state.set_bits(state::expanded | state::collapsed, 0, false);
    else if (!(state.high & state::node)) {
      state.low |= state::collapsed;
      state.low &= ~state::expanded;
    }
  }
  state.set_bits(state::disabled, 0, atts.get_bool_default(attr::a_disabled, false));
  state.set_bits(state::read_only, 0, atts.get_bool_default(attr::a_readonly, false));
  // checked and unchecked are always set as a complementary pair.
  bool checked = atts.get_bool_default(attr::a_checked, false);
  state.set_bits(state::checked, 0, checked);
  state.set_bits(state::unchecked, 0, !checked);
  if (atts.exists(attr::a_expanded)) {
    bool expanded = atts.get_bool_default(attr::a_expanded, false);
    state.set_bits(state::expanded, 0, expanded);
    state.set_bits(state::collapsed, 0, !expanded);
  }
  // Tags of type display_none get no link bit from this step.
  if (tag::tag_type(tag_id()) != tag::display_none)
    state.set_bits(state::link, 0, !atts.value_or(attr::a_href, nullptr).is_empty());
  flags |= element_flag::state_initialised;
}

bool element::is_input_control() const {
  // The control type comes with the behaviors; until they exist the input tags answer.
  int t = tag_id();
  return t == tag::t_input || t == tag::t_textarea || t == tag::t_select || t == tag::t_button;
}

bool element::is_disabled() const {
  for (const element* e = this; e; e = e->parent.ptr())
    if (e->state.low & state::disabled) return true;
  element* p = parent.ptr();
  // Beyond the ancestor walk, an input control whose parent is content-editable counts as
  // disabled.
  return p && p->is_content_editable() && is_input_control();
}

bool element::is_read_only_state() const {
  for (const element* e = this; e; e = e->parent.ptr())
    if (e->state.low & state::read_only) return true;
  return false;
}

bool element::is_empty() const {
  for (const tool::handle<node>& c : children)
    if (!c->is_blank()) return false;
  return true;
}

int element::tab_index() const {
  if (state.high & (state::never_focusable | state::unfocusable)) return int_unset;
  tool::ustring v;
  if (atts.get(attr::a_tabindex, v)) {
    tool::string narrow = tool::to_utf8(v);
    char* end = nullptr;
    long n = std::strtol(narrow.c_str(), &end, 10);
    // The whole attribute must parse as base 10: "3" gives 3, "-1" gives -1, "3x" gives 0.
    return end && *end == 0 ? int(n) : 0;
  }
  // Without the attribute, only forced_tab_stop makes a tab stop, at index 0.
  if (state.high & state::forced_tab_stop) return 0;
  return int_unset;  // behaviors that make an element focusable answer once they exist
}

bool element::is_focusable(view*) const {
  if (state.high & state::never_focusable) return false;
  if (is_disabled()) return false;
  int t = tab_index();
  // A negative index such as "-1" keeps the element from taking focus.
  return t != int_unset && t >= 0;
}

void element::leave_view(view* v, element* former_parent) {
  flags &= ~element_flag::child_has_transform;
  // Styles are dropped even when no view is given.
  drop_styles();
  if (!v) return;
  element* up = parent.ptr();
  // When the element is detached, or its parent is a document and node_index is negative, a given
  // former parent takes over hover and focus.
  if (!up || (up->is_document() && node_index < 0)) up = former_parent ? former_parent : up;
  if ((state.low & state::hover) && v->hover_element() == this) {
    v->set_hover(up);
    state.low &= ~state::hover;
    state.high &= ~state::hover_extras;
  }
  if ((state.low & state::focus) && v->focus_element() == this) {
    // Focus moves asynchronously, while hover moves at once.
    v->async_focus(up);
    state.low &= ~state::focus;
  }
  if (v->capture_element() == this) v->set_capture(nullptr);
}

namespace {
// Changed bits together with their coupled partners.
ui_state with_partners(uint32_t low, uint32_t high) {
  ui_state s{low, high};
  // A change to either bit of a coupled pair tests the dependencies of both.
  if (low & (state::expanded | state::collapsed)) s.low |= state::expanded | state::collapsed;
  if (low & (state::checked | state::unchecked)) s.low |= state::checked | state::unchecked;
  if (high & (state::content_editable | state::content_non_editable))
    s.high |= state::content_editable | state::content_non_editable;
  return s;
}
}  // namespace

bool element::set_state(view* v, uint32_t low_mask, uint32_t high_mask) {
  flags |= element_flag::state_initialised;
  // Outside a document the bits are added without check or refresh, and the call reports true.
  if (!get_document()) {
    state.add(low_mask, high_mask);
    return true;
  }
  ui_state now = effective_state(false);
  // The test is against the effective state without inherited bits, so derived bits count too.
  if (now.test(low_mask, high_mask)) return false;
  state.add(low_mask, high_mask);
  // A refresh happens only when a dependency watches the changed bits and outside_layout_pass
  // answers true. It covers the block container, or the element itself when there is none.
  if (v && state_deps.test(with_partners(low_mask, high_mask)) &&
      v->outside_layout_pass(this, pass_state_changed)) {
    element* root = block_container(true);
    v->refresh_area(root ? root : this);
    v->request_element_update(this, update_content);
  }
  return true;
}

bool element::clear_state(view* v, uint32_t low_mask, uint32_t high_mask) {
  flags |= element_flag::state_initialised;
  ui_state before = state;
  state.remove(low_mask, high_mask);
  // False when no bit was set. Unlike set_state this compares the raw state, and it refreshes only
  // inside a document.
  if (state == before) return false;
  if (v && get_document() && state_deps.test(with_partners(low_mask, high_mask)) &&
      v->outside_layout_pass(this, pass_state_changed)) {
    element* root = block_container(true);
    v->refresh_area(root ? root : this);
    v->request_element_update(this, update_content);
  }
  return true;
}

}  // namespace html
