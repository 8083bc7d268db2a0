// The steps that store what layout measured: content sizes, positions, outer sizes and
// the end of a measure. The shared empty layout record is never written.
#include "engine/dom/element.h"
#include "engine/view/view.h"

namespace html {

namespace {

// Set by layout: an element whose overflow is not visible may be measured later.
constexpr uint32_t may_defer_measure = 0x1000;

// Keeps int_unset as the marker for no placed size; any other value passes through
// defined_or_zero.
int placed(int value) { return value == int_unset ? int_unset : defined_or_zero(value); }

void announce_if_resized(element* e, view* v) {
  layout_data& l = *e->layout;
  // Only a change from the size last announced reaches the view; the stored size is updated first,
  // so each change is announced once.
  if (l.prev_width == l.width && l.prev_height == l.height) return;
  l.prev_width = l.width;
  l.prev_height = l.height;
  if (v) v->announce_size_change(e);
}

// Places the positioned descendants and keeps the scrollbars in step with the content.
void finish_placement(element* e, view* v) {
  // Positioned descendants are placed inside the new size before the scrollbars are updated and
  // the resize notice is sent.
  e->layout->positioned.place(v);
  if (e->style_scrolls(v) || e->has_scrollbar()) e->update_scrollbars(v);
  announce_if_resized(e, v);
}

}  // namespace

bool element::after_measure(view* v) {
  flags &= ~element_flag::deferred_measure;
  if (!layout->is_empty_record()) {
    // Lays out again at the stored width and height, now that the deferred flag is cleared.
    const int w = layout->width, h = layout->height;
    layout_width(v, w);
    layout_height(v, h);
    finish_placement(this, v);
  }
  if (v) {
    v->refresh_area(this);
    v->post_behavior_event(this, 149, 0, true);
  }
  return true;
}

// A placement width overrides w, and a placement height overrides the measured height that is
// returned.
int element::set_content_width(view* v, int w) {
  int placed_height = int_unset;
  if (placement) {
    if (placement->width != int_unset) w = defined_or_zero(placement->width);
    placed_height = placed(placement->height);
  }
  if (layout->is_empty_record()) {
    ensure_layout(v);
    // If ensure_layout still leaves the shared empty record, nothing is stored: the placed height,
    // or 0, is returned.
    if (layout->is_empty_record()) return placed_height == int_unset ? 0 : placed_height;
  }
  if (placement && placement->width != int_unset) layout->height = defined_or_zero(placement->height);
  // The view hears of the asked width only when it changes.
  if (w != layout->asked_width) {
    layout->asked_width = w;
    if (v) v->note_content_size(this, false, w);
  }
  // A deferred element only stores the width and returns its current height without measuring.
  if (flags & element_flag::deferred_measure) {
    layout->width = w;
    return layout->height;
  }
  // An element with non-visible overflow that layout marked as deferrable is not measured now: the
  // flag and a timer put the measure off, and the placed or current height is returned.
  if (used_style(v).overflow_max() > 0 && (flags & may_defer_measure)) {
    layout->width = w;
    flags |= element_flag::deferred_measure;
    if (v) v->start_timer(this, 20, 5);
    return placed_height != int_unset ? placed_height : layout->height;
  }
  ensure_layout(v);
  int height = layout_width(v, w);
  if (placed_height != int_unset) {
    layout->height = placed_height;
    return placed_height;
  }
  return height;
}

int element::set_content_height(view* v, int h) {
  if (layout->is_empty_record()) return 0;
  if (h != layout->asked_height) {
    layout->asked_height = h;
    if (v) v->note_content_size(this, true, h);
  }
  if (flags & element_flag::deferred_measure) {
    layout->height = h;
    return layout->width;
  }
  int width = layout_height(v, h);
  finish_placement(this, v);
  return width;
}

void element::scrollbars_hook(view*, int x, int y, bool) {
  if (layout->is_empty_record()) return;
  scrollbar_record& bars = layout->scrollbars;
  // A live scrollbar takes the offset; without one the raw scroll offset is stored.
  if (bars.horizontal) bars.horizontal->set_position(x);
  else layout->scroll_x = x;
  if (bars.vertical) bars.vertical->set_position(y);
  else layout->scroll_y = y;
}

void element::set_position(int x, int y) {
  if (layout->is_empty_record()) return;
  layout->x = x;
  layout->y = y;
}

void element::set_x(int x) { set_position(x, layout->y); }
void element::set_y(int y) { set_position(layout->x, y); }

void element::set_size(int w, int h) {
  if (layout->is_empty_record()) return;
  layout->width = w;
  layout->height = h;
}

void element::set_position_from_border(int x, int y) {
  const layout_data& l = *layout;
  // Example: x 10 with a left border of 2 and a left padding of 3 places the content at 15.
  set_position(x + l.border.left + l.padding.left, y + l.border.top + l.padding.top);
}

void element::set_position_from_margin(int x, int y) {
  const layout_data& l = *layout;
  set_position_from_border(x + l.margin.left, y + l.margin.top);
}

void element::set_border_size(int w, int h) {
  const layout_data& l = *layout;
  // Example: an outer width of 100 with borders 1+1 and paddings 4+4 stores a content width of 90.
  set_size(w - l.border.left - l.border.right - l.padding.left - l.padding.right,
           h - l.border.top - l.border.bottom - l.padding.top - l.padding.bottom);
}

int element::set_border_width(view* v, int w) {
  const layout_data& l = *layout;
  return set_content_width(v, w - l.border.left - l.border.right - l.padding.left - l.padding.right);
}

int element::set_border_height(view* v, int h) {
  const layout_data& l = *layout;
  return set_content_height(v, h - l.border.top - l.border.bottom - l.padding.top - l.padding.bottom);
}

namespace {

// The content size inside an outer size. A table cell counts its borders and paddings,
// each border halved under `half_border` (the odd pixel on the start side); any other
// element its margins, borders and paddings.
int content_of_outer(element* e, view* v, int outer, bool half_border, bool vertical) {
  const layout_data& l = *e->layout;
  int start_border = vertical ? l.border.top : l.border.left;
  int end_border = vertical ? l.border.bottom : l.border.right;
  int paddings = vertical ? l.padding.top + l.padding.bottom : l.padding.left + l.padding.right;
  if (e->used_style(v).display_kind() == display_table_cell) {
    if (half_border) {
      // Example: a 3-pixel border becomes 2 on the start side and 1 on the end side, so an outer
      // size of 100 with paddings 4+4 leaves 89.
      start_border = (start_border + 1) / 2;
      end_border /= 2;
    }
    return outer - start_border - end_border - paddings;
  }
  // Other elements also subtract their margins and never halve their borders.
  int margins = vertical ? l.margin.top + l.margin.bottom : l.margin.left + l.margin.right;
  return outer - margins - start_border - end_border - paddings;
}

}  // namespace

int element::set_outer_width(view* v, int w, bool half_border) {
  return set_content_width(v, content_of_outer(this, v, w, half_border, false));
}

int element::set_outer_height(view* v, int h, bool half_border) {
  return set_content_height(v, content_of_outer(this, v, h, half_border, true));
}

void element::store_outer_width(view* v, int w, bool half_border) {
  // Stores the size without measuring and keeps the current height.
  set_size(content_of_outer(this, v, w, half_border, false), layout->height);
}

void element::store_outer_height(view* v, int h, bool half_border) {
  set_size(layout->width, content_of_outer(this, v, h, half_border, true));
}

}  // namespace html
