// What kind of element this is, read from its tag, its place in the tree, its UI state
// and its used style.
#include "engine/dom/document.h"
#include "engine/dom/element.h"
#include "engine/dom/names/tags.h"
#include "engine/dom/not_available.h"
#include "engine/foundation/ctl.h"

namespace html {

int element::popup_state() const {
  if (!parent.ptr()) return 0;
  return (state.low & state::popup) ? 0x8000001 : 0;
}

bool element::is_table_section() const {
  element* lp = layout_parent.ptr();
  if (lp && lp->is_table_row()) return true;
  int t = tag_id();
  return t == tag::t_td || t == tag::t_th;
}

bool element::in_svg() const {
  if (tag_id() == tag::t_svg) return true;
  element* p = parent.ptr();
  return p && p->in_svg();
}

bool element::is_br() const { return tag_id() == tag::t_br; }

bool element::is_document_body() const {
  element* p = parent.ptr();
  return tag_id() == tag::t_body && p && p->is_document();
}

int element::pseudo_tag() const { return tag::pseudo_element_flag(tag_id()) ? tag_id() : 0; }

// Replaced elements and controls are atomic; inline and contents-only elements that are
// rendered never are; otherwise the first behavior decides, and without one it is not.
bool element::is_atomic(view* v) const {
  switch (tag_id()) {
    case tag::t_img: case tag::t_picture: case tag::t_input: case tag::t_button:
    case tag::t_select: case tag::t_widget: case tag::t_frame: case tag::t_br:
    case tag::t_hr: case tag::t_iframe:
      return true;
    default:
      break;
  }
  const html::style& s = used_style(v);
  int d = s.display_kind();
  if ((d == display_inline || d == display_contents) && s.is_rendered()) return false;
  return behaviors ? behaviors->is_caret_atomic() : false;
}

// Absolutely placed: taken out of the flow and put at offsets by its positioning
// container (absolute or fixed).
bool element::has_offset_pairs(view* v) const {
  int p = used_style(v).position_kind();
  return p == position_absolute || p == position_fixed;
}

int element::float_side(view* v) const { return style_value::read(used_style(v).float_side); }

bool element::is_collapsed(view* v) const {
  return used_style(v).visibility_kind() == visibility_collapse;
}

bool element::is_visible_in_default(view* v) const {
  int t = tag_id();
  return is_visible_in(v) || t == tag::t_menu || t == tag::t_popup;
}

void element::get_box(int_rect& out, view* v) {
  if (is_block()) {
    out = int_rect{};
    operation_not_available("html::element::get_box (ink box)");
  }
  node::get_box(out, v);
}

}  // namespace html
