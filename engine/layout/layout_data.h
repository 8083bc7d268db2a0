// The per-element layout record. Layout creates an element's own record when it first
// measures the element; until then the element holds the shared empty record. The box
// fields are what geometry and size queries read.
#pragma once

#include <cstdint>

#include "engine/foundation/resource.h"

namespace html {

constexpr int32_t int_unset = int32_t(0x80000000u);
constexpr int32_t int_inherit = int32_t(0x80000001u);

struct int_rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool is_empty() const { return right <= left || bottom <= top; }
  bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  friend bool operator==(const int_rect& a, const int_rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }
};

// Per-side insets of one layer (margin, border, padding, scrollbar).
struct int_sides {
  int left = 0, top = 0, right = 0, bottom = 0;
};

class layout_data : public tool::resource {
public:
  static layout_data* empty_record();
  bool is_empty_record() const { return this == empty_record(); }

  // Forgets what was measured and placed.
  virtual void reset();

  // Position of the content box in the layout parent's content box, and the content size.
  int x = 0, y = 0;
  int width = 0, height = 0;
  // The five layers around the content; the fifth is layout's own and only summed.
  int_sides margin, border, padding, scrollbar, extra;
  // Offsets that alignment applies to overflowing content.
  int content_x = 0, content_y = 0;
  // Extent of the overflowing content; int_unset while undefined.
  int overflow_width = int_unset, overflow_height = int_unset;
  int min_content_width = int_unset, max_content_width = int_unset;
  int min_content_height = int_unset, max_content_height = int_unset;
  // Scroll offset of the content.
  int scroll_x = 0, scroll_y = 0;
  bool valid = false;
};

}  // namespace html
