// The computed style record. The style subsystem fills it; the document model only
// holds handles to it, and every element starts with the shared null style.
//
// Only the values the document model's layout-state, size and geometry queries read are
// here yet. Integer values hold keyword numbers; int_unset (0x80000000) means not set
// and int_inherit (0x80000001) inherit, and readers take both as 0.
#pragma once

#include <cstdint>

#include "engine/dom/length.h"
#include "engine/foundation/color.h"
#include "engine/foundation/resource.h"

namespace html {

namespace style_value {
constexpr int32_t unset = int32_t(0x80000000u);
constexpr int32_t inherit = int32_t(0x80000001u);
// Unset and inherit read as 0.
inline int read(int32_t v) { return v == unset || v == inherit ? 0 : v; }
}  // namespace style_value

// Keyword numbers of computed display, visibility and position.
enum display_value : int {
  display_none = 0, display_inline = 1, display_inline_block = 2, display_block = 3,
  display_contents = 4, display_list_item = 5, display_table = 6, display_inline_table = 7,
  display_table_body = 8, display_table_row = 9, display_table_cell = 10,
};
enum visibility_value : int {
  visibility_visible = 0, visibility_hidden = 1, visibility_collapse = 2, visibility_none = 3,
};
enum position_value : int {
  position_static = 0, position_relative = 1, position_absolute = 2, position_fixed = 3,
  position_popup = 4,
};
// Overflow: 0 visible, -1 none, 1 hidden, 2 scroll, 3 auto, 4 hidden-scroll,
// 5 scroll-indicator.
enum overflow_value : int {
  overflow_none = -1, overflow_visible = 0, overflow_hidden = 1, overflow_scroll = 2,
  overflow_auto = 3, overflow_hidden_scroll = 4, overflow_scroll_indicator = 5,
};

class style : public tool::resource {
public:
  // The process-wide style with no properties; an element holding it has none of its own.
  static style* null_style();
  bool is_null() const { return this == null_style(); }
  // The process-wide style of an element that no style sheet reaches: every property at
  // its initial value (display inline, visible, static, not floated, overflow visible,
  // opaque; lengths auto, no transform). Kept unset where a reader's 0 is the initial
  // value.
  static style* initial_style();

  int32_t flow = style_value::unset;
  int32_t display = style_value::unset;
  int32_t visibility = style_value::unset;
  int32_t float_side = style_value::unset;
  int32_t position = style_value::unset;
  int32_t overflow_x = style_value::unset;
  int32_t overflow_y = style_value::unset;
  // 0 transparent .. 255 opaque; the stored -1 and -2 read as 255.
  int32_t opacity = style_value::unset;
  bool has_transform = false;
  // The transform with its origin composed in: (a, b, c, d, e, f) maps (x, y) to
  // (a*x + c*y + e, b*x + d*y + f).
  float transform[6] = {1, 0, 0, 1, 0, 0};
  // Alignment of overflowing content: content-horizontal-align, content-vertical-align
  // and vertical-align keyword numbers; direction 1 is right-to-left; a mirror code of 3
  // mirrors horizontal values.
  int32_t content_halign = style_value::unset;
  int32_t content_valign = style_value::unset;
  int32_t vertical_align = style_value::unset;
  int32_t direction = style_value::unset;
  int32_t mirror = style_value::unset;
  length width, height, min_width, min_height, max_width, max_height;
  length left, top, right, bottom;
  // The outline, which enlarges the hit box, and the hit margins (left, top, right,
  // bottom), which replace that enlargement when any is non-zero.
  int32_t outline_style = style_value::unset;
  length outline_width, outline_offset, outline_shift_x, outline_shift_y;
  length hit_margin[4];

  // The box layers, per side in the order left, top, right, bottom; a border side with
  // an unset or 0 (none) style has no width, and an unset width reads as "medium".
  length margin[4], padding[4], border_width[4];
  int32_t border_style[4] = {style_value::unset, style_value::unset, style_value::unset,
                             style_value::unset};
  // Corner radii, x then y, for the corners top-left, top-right, bottom-right,
  // bottom-left.
  length border_radius[8];
  // Which box the foreground is clipped to: 1 padding, 2 margin, 3 content, 4 outer,
  // other border.
  int32_t foreground_clip = style_value::unset;
  // The colour at the start of the overflow group; an opaque one marks an element whose
  // ancestors' content shows through nowhere (see element::no_ancestor_flagged).
  gool::color_v overflow_color = gool::color_v::undefined();
  // The computed font size, kept in points by the style evaluator.
  length font_size;

  // Not rendered: display unset or none, or visibility none.
  bool is_rendered() const {
    return style_value::read(display) != display_none &&
           style_value::read(visibility) != visibility_none;
  }
  int display_kind() const { return style_value::read(display); }
  int visibility_kind() const { return style_value::read(visibility); }
  int position_kind() const { return style_value::read(position); }
  bool is_floated() const { return style_value::read(float_side) != 0; }
  int overflow_max() const {
    int x = style_value::read(overflow_x), y = style_value::read(overflow_y);
    return x > y ? x : y;
  }
  static bool overflow_scrolls(int32_t v) {
    int o = style_value::read(v);
    return o == overflow_scroll || o == overflow_auto || o == overflow_scroll_indicator;
  }
  bool scrolls_x() const { return overflow_scrolls(overflow_x); }
  bool scrolls_y() const { return overflow_scrolls(overflow_y); }
  bool scrolls() const { return scrolls_x() || scrolls_y(); }
  bool has_rounded_corner() const {
    for (int c = 0; c < 8; c += 2)
      if (!border_radius[c].is_empty() && !border_radius[c + 1].is_empty()) return true;
    return false;
  }
  int opacity_value() const {
    if (opacity == -1 || opacity == -2 || opacity == style_value::unset ||
        opacity == style_value::inherit)
      return 255;
    return opacity;
  }
};

}  // namespace html
