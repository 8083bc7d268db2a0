// Hit testing, scroll information and requests, the element's scrollbars and its
// target area.
#include "engine/dom/content_alignment.h"
#include "engine/dom/document.h"
#include "engine/dom/element.h"
#include "engine/foundation/ctl.h"
#include "engine/view/view.h"

#include <algorithm>

namespace html {

namespace {

// Whether a point lies inside a rectangle with elliptic corners; radii are (x, y) pairs
// for the corners top-left, top-right, bottom-right, bottom-left.
bool rounded_contains(const int_rect& r, const float radii[8], int x, int y) {
  // Points are tested at the pixel centre. For a top-left radius of 10, pixel (0,0) gives
  // ((0.5-10)/10)² twice = 1.805, which is greater than 1, so the pixel is outside.
  if (!r.contains(x, y)) return false;
  const float px = float(x) + 0.5f, py = float(y) + 0.5f;
  const float cx[4] = {r.left + radii[0], r.right - radii[2], r.right - radii[4], r.left + radii[6]};
  const float cy[4] = {r.top + radii[1], r.top + radii[3], r.bottom - radii[5], r.bottom - radii[7]};
  for (int c = 0; c < 4; ++c) {
    float rx = radii[2 * c], ry = radii[2 * c + 1];
    // A corner with a zero radius on either axis is square and never rejects a point.
    if (rx <= 0 || ry <= 0) continue;
    bool outside_x = c == 0 || c == 3 ? px < cx[c] : px > cx[c];
    bool outside_y = c == 0 || c == 1 ? py < cy[c] : py > cy[c];
    // Only points beyond the ellipse centre on both axes, inside that corner's quadrant, go
    // through the ellipse test.
    if (!outside_x || !outside_y) continue;
    float dx = (px - cx[c]) / rx, dy = (py - cy[c]) / ry;
    if (dx * dx + dy * dy > 1.0f) return false;
  }
  return true;
}

// The point in the element's content coordinates: past its scrolling and inside the
// content box in layout.
point into_content(element* e, view* v, point p) {
  // The inverse of point_to_local: the scroll is added back and the content-box offset is removed.
  point s = e->scroll_offset();
  int_rect origin = e->content_origin(v);
  return point{p.x + s.x - origin.left, p.y + s.y - origin.top};
}

}  // namespace

element* element::hit_test_element(view* v, int x, int y, bool strict) {
  // The point is undone through the element's transform before any box test.
  const point p = point_from_parent(v, x, y);
  const html::style& s = used_style(v);
  if (get_outer_box(v, 0).contains(p.x, p.y)) {
    if (s.overflow_max() == overflow_hidden && s.has_rounded_corner()) {
      float radii[8];
      // Even entries are horizontal radii converted by width, and odd entries are vertical radii
      // converted by height.
      for (int i = 0; i < 8; ++i)
        radii[i] = float(i % 2 ? height_pixels(v, s.border_radius[i]) : width_pixels(v, s.border_radius[i]));
      return rounded_contains(get_border_box(0, v), radii, p.x, p.y) ? this : nullptr;
    }
    // Without a view, any point inside the outer box hits; with a view, its hook decides.
    if (!v || v->hit_hook(this, p.x, p.y)) return this;
  }
  if (!layout->positioned.is_empty())
    if (element* hit = layout->positioned.hit_test(v, into_content(this, v, p))) return hit;
  if (v && v->doc() == this && !strict && v->hit_hook(this, p.x, p.y)) return this;
  if (point_in_scrollbar(p)) return this;
  // Outside everything, a strict test misses, while a non-strict one still answers this element.
  return strict ? nullptr : this;
}

// The point comes in the parent's content coordinates less this element's position:
// the content box lies at (0, 0) before the element's transform.
element* element::hit_test(view* v, int x, int y, bool with_scrollbars) {
  // An invisible chain never hits. The layout is ensured before any box is read.
  if (!is_visible_chain(v, nullptr)) return nullptr;
  ensure_layout(v);
  // with_scrollbars is passed as the strict flag, so a non-strict test lets the element accept
  // points outside its box.
  if (!hit_test_element(v, x, y, with_scrollbars)) return nullptr;
  const point own = point_from_parent(v, x, y);
  const point p = into_content(this, v, own);
  // The order sets precedence: positioned children, then this element's scrollbars, then floats,
  // then flow children.
  if (element* hit = layout->positioned.hit_test(v, p)) return hit;
  if (with_scrollbars && style_scrolls(v) && point_in_scrollbar(own)) return this;
  if (layout->floats)
    if (element* hit = layout->floats->hit_test(v, p)) return hit;
  if (element* hit = hit_test_children(v, p.x, p.y, with_scrollbars)) return hit;
  return this;
}

bool element::scroll_info(view* v, html::scroll_info& out) {
  ensure_layout(v);
  // An unset min-content size on either axis triggers a width and height layout first.
  if (layout->min_content_width == int_unset || layout->min_content_height == int_unset) {
    layout_width(v, layout->width);
    layout_height(v, layout->height);
  }
  // The content size is the larger of the min-content and overflow sizes on each axis.
  out.content = int_rect{0, 0,
                         std::max(defined_or_zero(layout->min_content_width), defined_or_zero(layout->overflow_width)),
                         std::max(defined_or_zero(layout->min_content_height), defined_or_zero(layout->overflow_height))};
  out.pos = scroll_offset();
  int_rect box = content_origin(v);
  out.view_width = box.width();
  out.view_height = box.height();
  // Each behavior may rewrite out, and the first one that returns true ends the walk.
  for (ctl* b = behaviors.ptr(); b; b = b->next.ptr())
    if (b->get_scroll_info(v, this, out)) break;
  return true;
}

void element::scroll_to(view* v, int x, int y, bool smooth, int extra) {
  for (ctl* b = behaviors.ptr(); b; b = b->next.ptr())
    if (b->on_scroll(v, this, x, y, smooth)) return;
  if (v) v->scroll_element(x, y, this, smooth ? 3 : 2, true, extra);
}

void element::scroll_request(view* v, int x, int y, bool smooth, int extra) {
  bool measured = has_width_measure() && has_height_measure();
  // The scroll runs now only when both measures exist and the view's pass does not hold the
  // element. Otherwise it is deferred, and with no view it is dropped.
  if (measured && !(v && v->pass_contains(this))) scroll_to(v, x, y, smooth, extra);
  else if (v) v->defer_scroll(this, x, y, smooth, extra);
}

int_sides element::ensure_scrollbars(view* v) {
  const layout_data& l = *layout;
  int_sides in = l.margin + l.border + l.padding + l.scrollbar + l.extra;
  // An empty record returns the summed layers with no bars added.
  if (layout->is_empty_record()) return in;
  const html::style& s = used_style(v);
  const int oy = style_value::read(s.overflow_y), ox = style_value::read(s.overflow_x);
  scrollbar_record& bars = layout->scrollbars;
  // Bars are created only for overflow_scroll and only when missing; existing bars are kept
  // whatever the overflow is now.
  if (oy == overflow_scroll && !bars.vertical)
    bars.vertical = new scrollbar(true, vertical_alignment_mode(s) == 3);
  if (ox == overflow_scroll && !bars.horizontal)
    bars.horizontal = new scrollbar(false, horizontal_alignment_mode(s) == 3);
  auto takes_room = [](int o) { return o != overflow_hidden_scroll && o != overflow_scroll_indicator; };
  // Uses the same room rule and side choice as content_origin.
  if (bars.vertical && takes_room(oy)) {
    if (state.low & state::rtl) in.left += bars.vertical->thickness();
    else in.right += bars.vertical->thickness();
  }
  if (bars.horizontal && takes_room(ox)) in.bottom += bars.horizontal->thickness();
  return in;
}

bool element::in_target_area(view* v, int x, int y) {
  const int_rect& r = layout->inner;
  // The area is the inner rectangle widened to at least a square 1.2 em wide, centred on it, with
  // edges inclusive. For example, with d = 20, inner {0,0,4,4} gives centre (2,2) and area
  // {-8,-8,12,12}.
  if (r.is_empty()) return false;
  length side;
  side.set(1.2, unit_em);
  int d = width_pixels(v, side);
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  int_rect square{cx - d / 2, cy - d / 2, cx - d / 2 + d, cy - d / 2 + d};
  int_rect area{std::min(r.left, square.left), std::min(r.top, square.top),
                std::max(r.right, square.right), std::max(r.bottom, square.bottom)};
  return area.contains_inclusive(x, y);
}

bool element::contains_position(view* v, int x, int y) {
  if (!v) return false;
  // Asks the view which element lies at the point; a hit on this element or any descendant counts.
  element* hit = v->element_at(x, y);
  return hit && (hit == this || hit->is_descendant_of(this, false));
}

}  // namespace html
