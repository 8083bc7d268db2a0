// Measure state, layout validity and the display predicates layout asks of an element.
#include "engine/dom/document.h"
#include "engine/dom/element.h"
#include "engine/dom/element_child_pass.h"
#include "engine/dom/names/tags.h"
#include "engine/view/engine_options.h"
#include "engine/view/view.h"

namespace html {

// Both a style and a measured layout record are needed; either one alone reports no layout.
bool element::has_layout() const { return !style->is_null() && layout->is_measured(); }

// Acts only when the measured flag is set: the record is reset and the flag cleared, so a second
// call does nothing. Returns this so calls can chain.
element* element::drop_measure(view*) {
  if (flags & element_flag::measured) {
    layout->reset();
    flags &= ~element_flag::measured;
    flags2 &= ~0x180u;
  }
  return this;
}

// A partial reset skips an element that was never measured and has no style, or one that is not
// rendered; a full reset goes through every child. Children are reset before this element's
// caches, measure and styles.
void element::reset_layout(view* v, bool full) {
  if (!full) {
    bool unmeasured = !(flags & element_flag::measured) && style->is_null();
    if (unmeasured || !used_style(v).is_rendered()) return;
  }
  if (v && layout->floats && !layout->floats->is_empty()) layout->floats->reset();
  // With the 0x2 bit of this option set, frame children keep their layout.
  const bool skip_frames = engine_option(option_frame_isolation) & 0x2;
  for_each_unseen_child(this, [&](element* c) {
    if (!(skip_frames && c->tag_id() == tag::t_frame)) c->reset_layout(v, full);
  });
  language_cache.clear();
  theme_cache.clear();
  drop_measure(v);
  drop_styles();
}

void element::drop_layout_cache() { layout->drop_cache(); }

// Drops the layout cache even when the element is unmeasured; only a measured element with a
// non-empty float context and a context element goes further.
void element::relayout_floats(element* context) {
  if (style->is_null() || layout->is_empty_record()) return;
  drop_layout_cache();
  if (!layout->is_measured()) return;
  floats_ctx* floats = layout->floats.ptr();
  if (!floats || floats->is_empty() || !context) return;
  // Everything below is placed again around the rebuilt floats.
  constexpr uint32_t layout_flags =
      element_flag::measured | element_flag::layout_valid | element_flag::deferred_measure;
  // Clears the three layout flags on every element descendant, but not on this element, so each is
  // measured again around the rebuilt floats.
  struct below {
    static void clear(element* e) {
      for (element* c = e->first_element_child(); c; c = e->next_element_child(c)) {
        c->flags &= ~layout_flags;
        clear(c);
      }
    }
  };
  below::clear(this);
  floats->reset();
  // Floats are reset before place_float adds them again into the context element's float context.
  place_float(get_view(), context);
}

void element::request_measure(view* v) {
  if (v) {
    v->request_restyle(this);
    return;
  }
  // No view restyles a detached element: its layout is measured again when asked.
  flags &= ~element_flag::layout_valid;
}

void element::refresh(view* v) {
  if (!v) {
    drop_styles();
    return;
  }
  v->refresh_area(this);
  request_measure(v);
}

void element::refresh_positioned(view* v) {
  layout->positioned.reset();
  if (v) v->refresh_area(this);
}

bool element::has_width_measure() const {
  return !style->is_null() && layout->min_content_width != int_unset &&
         layout->max_content_width != int_unset;
}

bool element::has_height_measure() const {
  return !style->is_null() && layout->min_content_height != int_unset &&
         layout->max_content_height != int_unset;
}

// Returns 0 without measuring while this element is already being measured, which stops re-entry
// from measure. Otherwise it measures again when either flag is missing or the record is not
// valid, then returns the layout kind.
int element::ensure_layout(view* v) {
  if (flags & element_flag::being_measured) return 0;
  constexpr uint32_t current = element_flag::measured | element_flag::layout_valid;
  if ((flags & current) != current || !layout->valid) {
    // drop_measure runs first so measure starts from a reset record; both flags are set only after
    // measure returns.
    drop_measure(v);
    flags |= element_flag::being_measured;
    measure(v);
    flags &= ~element_flag::being_measured;
    flags |= current;
  }
  return layout_kind();
}

void element::ensure_layout_subtree(view* v) {
  ensure_layout(v);
  for_each_unseen_child(this, [v](element* c) { c->ensure_layout_subtree(v); });
}

floats_ctx* element::ensure_float_context(view*, bool create) {
  return layout->floats_context(this, create);
}

namespace {
// 1 left, 2 right; the two exchange when the style mirrors left and right.
int float_side_of(const html::style& s) {
  // Example: side 1 under mirror 3 becomes 2; any side other than 1 or 2 yields 0, so the element
  // is not floated.
  int side = style_value::read(s.float_side);
  if (style_value::read(s.mirror) == 3 && (side == 1 || side == 2)) side = 3 - side;
  return side == 1 || side == 2 ? side : 0;
}
}  // namespace

// Does nothing without a context. Each child that does not float is entered, so floats nested in
// it join the same context. A floating child is sized at its max-content width, and its height is
// set from that width.
void element::place_float(view* v, element* context) {
  if (!context) return;
  floats_ctx* floats = context->ensure_float_context(v, true);
  for_each_unseen_child(this, [&](element* c) {
    int side = float_side_of(c->used_style(v));
    if (!side) {
      c->place_float(v, context);
      return;
    }
    int w = c->max_content_width(v);
    c->set_content_height(v, c->set_content_width(v, w));
    // If the context gives no float record, the float is sized but not recorded.
    if (!floats) return;
    // Offsets are taken relative to the context element, the origin of its float record.
    point at = c->offset_from(v, context);
    if (side == 1) floats->add_left(c, at);
    else floats->add_right(c, at);
  });
}

bool element::no_ancestor_flagged(view* v) const {
  for (const element* e = this; e; e = e->parent.ptr()) {
    const gool::color_v& c = e->used_style(v).overflow_color;
    // Any element from this one up to the root whose colour has kind 0 and a zero top byte makes
    // the answer false.
    if (c.kind == 0 && (c.rgbt >> 24) == 0) return false;
  }
  return true;
}

bool element::mark_deferred_containers(view* v, element* e, int argument, int depth) {
  // depth counts the levels still to look at: depth 1 checks only e, and depth 0 or less returns
  // false. An element already deferred is not searched again.
  if (depth - 1 < 0 || (e->flags & element_flag::deferred_measure)) return false;
  // A scrolling container with at least 9 element children is deferred and its children are not
  // searched; the timer lets it be measured later.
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
  // A popup counts as visible whatever its style.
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
  // Plain block display is not counted here; only inline-block, inline-table, floated or
  // out-of-flow boxes are.
  return d == display_inline_table || used_style(v).is_floated() || is_out_of_flow(v);
}

bool element::is_block_box_in_own_view() const {
  view* own = get_view();
  return own && is_block_box(own);
}

bool element::in_inline_parent() const {
  element* lp = layout_parent_or_parent();
  return lp && lp->is_text_block();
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

namespace {
// A minimum or maximum size that is known without measuring the content.
bool is_definite(const length& l) {
  switch (l.unit()) {
    // An undefined limit counts as definite, since no limit needs no measuring. Percent, flex and
    // size-step values depend on other sizes.
    case unit_undefined: return true;
    case unit_percent:
    case unit_flex:
    case unit_size_step: return false;
    case unit_keyword: return l.value() != kw_min_content && l.value() != kw_max_content;
    default: return true;
  }
}

bool is_intrinsic(const length& l) {
  return l.unit() == unit_keyword && (l.value() == kw_min_content || l.value() == kw_max_content);
}

// The declared size follows the content: an intrinsic or missing height, an intrinsic
// width, or a limit that is not definite.
bool style_size_depends_on_content(const html::style& s) {
  // Example: a width of 100 with no height still follows the content, because the height is
  // missing.
  return is_intrinsic(s.width) || s.height.is_undefined() || is_intrinsic(s.height) ||
         !is_definite(s.min_width) || !is_definite(s.max_width) || !is_definite(s.min_height) ||
         !is_definite(s.max_height);
}
}  // namespace

int element::has_fixed_geometry(view* v) const {
  // The checks run in order: a popup wins over a placement, and a missing style answers 0 before
  // any style value is read.
  if (is_popup()) return 0x8000001;
  if (placement) return 1;
  if (style->is_null()) return 0;
  const html::style& s = used_style(v);
  // If either overflow axis reads 0 or less, the geometry is not fixed.
  if (style_value::read(s.overflow_x) <= 0 || style_value::read(s.overflow_y) <= 0) return 0;
  // A box positioned beyond relative with both left and top set is fixed whatever its size.
  if (s.position_kind() > position_relative && !s.left.is_undefined() && !s.top.is_undefined())
    return 1;
  return s.display_kind() != display_inline && !style_size_depends_on_content(s) ? 1 : 0;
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
  // The walk follows layout parents where they exist. The stop element is not tested, nor is
  // anything above a popup; a null stop walks to the root.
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
  // These three tags always form containing blocks, whatever their style.
  if (t == tag::t_body || t == tag::t_html || t == tag::t_fieldset) return true;
  const html::style& s = used_style(v);
  if (s.overflow_max() > 0 || s.is_floated() || s.display_kind() == display_inline_block ||
      is_popup() || s.position_kind() > 0 || is_table_section())
    return true;
  element* lp = layout_parent_or_parent();
  // Without a layout parent the null style's flow is read. A parent flow that is unset, inherited
  // or 10 makes this element no containing block.
  int32_t flow = lp ? lp->used_style(v).flow : style::null_style()->flow;
  return flow != style_value::unset && flow != style_value::inherit && flow != 10;
}

// Starts from the parent, so the answer is never this element; the document is the fallback when
// no ancestor qualifies.
element* element::containing_block(view* v) const {
  for (element* a = layout_parent_or_parent(); a; a = a->layout_parent_or_parent())
    if (a->is_containing_block(v)) return a;
  return get_document();
}

// Inline boxes inside inline text and table-row-like ancestors lend their box to
// neither; the nearest other ancestor is the containing parent.
element* element::containing_ancestor(view* v) const {
  // Returns null when every ancestor is skipped.
  for (element* a = layout_parent_or_parent(); a; a = a->layout_parent_or_parent()) {
    element* lp = a->layout_parent_or_parent();
    bool inline_in_text = lp && lp->is_text_block() && a->is_inline_box(v);
    if (inline_in_text || a->is_table_row_like(v)) continue;
    return a;
  }
  return nullptr;
}

element* element::attach_to_positioning_container(view* v) {
  element* c = find_positioning_container(v);
  // Registration happens only when the container differs from this element and does not already
  // hold it; the element is first removed from the list of the container stored before.
  if (c && c != this && !c->layout->positioned.holds(this)) {
    if (element* old = positioning_container.ptr()) old->layout->positioned.remove(this);
    c->layout->positioned.add(v, c, this);
  }
  // Returns the stored container link rather than c.
  return positioning_container.ptr();
}

element* element::find_positioning_container(view* v) const {
  // A stored container answers first, so the search below runs only while none is recorded.
  if (element* stored = positioning_container.ptr()) return stored;
  // Popups are placed by the view's document when the view has one, else by their own document.
  if (is_popup() || popup_state()) {
    if (v && v->doc()) return v->doc();
    return get_document();
  }
  if (is_fixed(v)) return get_document();
  for (element* a = layout_parent_or_parent(); a; a = a->layout_parent_or_parent()) {
    const html::style& s = a->used_style(v);
    // The first ancestor that is positioned, transformed, clipping its overflow, parentless, the
    // document or a popup ends the walk as the container.
    bool passed = s.position_kind() == 0 && !s.has_transform && s.overflow_max() == 0 &&
                  a->layout_parent_or_parent() && !a->is_document() && !a->is_popup();
    if (!passed) return a;
  }
  return get_document();
}

}  // namespace html
