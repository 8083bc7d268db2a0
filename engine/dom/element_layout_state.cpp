// Measure state, layout validity and the display predicates layout asks of an element.
#include "engine/dom/document.h"
#include "engine/dom/element.h"
#include "engine/dom/names/tags.h"
#include "engine/view/view.h"

namespace html {

element* element::drop_measure(view*) {
  if (flags & element_flag::measured) {
    layout->reset();
    flags &= ~element_flag::measured;
    flags2 &= ~0x180u;
  }
  return this;
}

void element::request_measure() { flags &= ~element_flag::layout_valid; }

void element::reset_layout(view* v, bool full) {
  if (!full) {
    bool unmeasured = !(flags & element_flag::measured) && style->is_null();
    if (unmeasured || !used_style(v).is_rendered()) return;
  }
  for (const tool::handle<node>& child : tool::array<tool::handle<node>>(children))
    if (child->is_element()) static_cast<element*>(child.ptr())->reset_layout(v, full);
  language_cache.clear();
  theme_cache.clear();
  drop_measure(v);
  drop_styles();
}

void element::refresh(view* v) {
  if (!v) {
    drop_styles();
    return;
  }
  v->refresh_area(this);
  request_measure();
}

bool element::has_width_measure() const {
  return !style->is_null() && layout->min_content_width != int_unset &&
         layout->max_content_width != int_unset;
}

bool element::has_height_measure() const {
  return !style->is_null() && layout->min_content_height != int_unset &&
         layout->max_content_height != int_unset;
}

int element::ensure_layout(view* v) {
  if (flags & element_flag::being_measured) return 0;
  constexpr uint32_t current = element_flag::measured | element_flag::layout_valid;
  if ((flags & current) != current || !layout->valid) {
    drop_measure(v);
    flags |= element_flag::being_measured;
    measure(v);
    flags &= ~element_flag::being_measured;
    flags |= current;
  }
  return layout_kind();
}

bool element::mark_deferred_containers(view* v, element* e, int argument, int depth) {
  if (depth - 1 < 0 || (e->flags & element_flag::deferred_measure)) return false;
  if (e->used_style(v).overflow_max() >= overflow_scroll && e->child_element_count() >= 9) {
    e->flags |= element_flag::deferred_measure;
    if (v) v->start_timer(e, 20, 5);
    return true;
  }
  bool marked = false;
  for (element* c = e->first_element_child(); c; c = e->next_element_child(c))
    if (mark_deferred_containers(v, c, argument, depth - 1)) marked = true;
  return marked;
}

bool element::is_rendered(view* v) const { return used_style(v).is_rendered(); }

bool element::is_visible_in(view* v) const {
  const html::style& s = used_style(v);
  return (s.is_rendered() && s.visibility_kind() == visibility_visible) || is_popup();
}

bool element::is_visible_box(view* v) const {
  return is_visible_in(v) && used_style(v).opacity_value() != 0;
}

bool element::is_out_of_flow(view* v) const {
  return bool(placement) || used_style(v).position_kind() >= position_absolute;
}

bool element::is_inline_box(view* v) const {
  return used_style(v).display_kind() == display_inline && !used_style(v).is_floated() &&
         !is_out_of_flow(v);
}

bool element::is_block_box(view* v) const {
  int d = used_style(v).display_kind();
  if (d == display_inline_block) return true;
  return d == display_inline_table || used_style(v).is_floated() || is_out_of_flow(v);
}

bool element::is_inline_level(view* v) const {
  int d = used_style(v).display_kind();
  return d == display_inline || d == display_inline_block || d == display_inline_table;
}

bool element::is_block_level(view* v) const {
  int d = used_style(v).display_kind();
  return d == display_block || d == display_list_item || d == display_table ||
         d == display_table_cell;
}

bool element::can_scroll_content(view* v) const {
  const html::style& s = used_style(v);
  return (s.is_rendered() && s.display_kind() != display_inline) || s.is_floated() ||
         is_out_of_flow(v);
}

bool element::is_table_row_like(view* v) const {
  return used_style(v).display_kind() == display_table_row || style_value::read(used_style(v).flow) == 11;
}

bool element::is_table_like(view* v) const {
  int d = used_style(v).display_kind();
  return d == display_table || d == display_inline_table;
}

bool element::is_inline_table(view* v) const {
  return used_style(v).display_kind() == display_inline_table;
}

bool element::is_table_cell(view* v) const {
  return used_style(v).display_kind() == display_table_cell;
}

bool element::is_in_flow(view* v) const {
  return is_rendered(v) && used_style(v).visibility_kind() != visibility_collapse &&
         !is_out_of_flow(v) && popup_state() == 0;
}

namespace {
// The walk shared by the visibility chains: the stop element, a popup or the end of the
// chain answer true; every other element must pass the test.
template <typename Test>
bool chain_holds(const element* e, const element* stop, Test test) {
  for (; e; e = e->layout_parent_or_parent()) {
    if (e == stop || e->is_popup()) return true;
    if (!test(e)) return false;
  }
  return true;
}
}  // namespace

bool element::is_visible_chain(view* v, const element* stop) const {
  return chain_holds(this, stop, [v](const element* e) { return e->is_visible_in(v); });
}

bool element::is_visible_box_chain(view* v, const element* stop) const {
  return chain_holds(this, stop, [v](const element* e) { return e->is_visible_box(v); });
}

bool element::is_shown_up_to(view* v, const element* stop) const {
  return chain_holds(this, stop, [v](const element* e) { return e->is_rendered(v); });
}

bool element::is_containing_block(view* v) const {
  int t = tag_id();
  if (t == tag::t_body || t == tag::t_html || t == tag::t_fieldset) return true;
  const html::style& s = used_style(v);
  if (s.overflow_max() > 0 || s.is_floated() || s.display_kind() == display_inline_block ||
      is_popup() || s.position_kind() > 0 || is_table_section())
    return true;
  element* lp = layout_parent_or_parent();
  int32_t flow = lp ? lp->used_style(v).flow : style::null_style()->flow;
  return flow != style_value::unset && flow != style_value::inherit && flow != 10;
}

element* element::containing_block(view* v) const {
  for (element* a = layout_parent_or_parent(); a; a = a->layout_parent_or_parent())
    if (a->is_containing_block(v)) return a;
  return get_document();
}

// Inline boxes inside inline text and table-row-like ancestors lend their box to
// neither; the nearest other ancestor is the containing parent.
element* element::containing_ancestor(view* v) const {
  for (element* a = layout_parent_or_parent(); a; a = a->layout_parent_or_parent()) {
    element* lp = a->layout_parent_or_parent();
    bool inline_in_text = lp && lp->is_text_block() && a->is_inline_box(v);
    if (inline_in_text || a->is_table_row_like(v)) continue;
    return a;
  }
  return nullptr;
}

element* element::find_positioning_container(view* v) const {
  if (element* stored = positioning_container.ptr()) return stored;
  if (is_popup() || popup_state()) {
    if (v && v->doc()) return v->doc();
    return get_document();
  }
  if (is_fixed(v)) return get_document();
  for (element* a = layout_parent_or_parent(); a; a = a->layout_parent_or_parent()) {
    const html::style& s = a->used_style(v);
    bool passed = s.position_kind() == 0 && !s.has_transform && s.overflow_max() == 0 &&
                  a->layout_parent_or_parent() && !a->is_document() && !a->is_popup();
    if (!passed) return a;
  }
  return get_document();
}

}  // namespace html
