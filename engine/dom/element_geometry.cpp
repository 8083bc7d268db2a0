// Element boxes in the coordinate kinds, positions, point mapping and hit testing, read
// from the layout record that layout fills.
#include "engine/dom/document.h"
#include "engine/dom/element.h"
#include "engine/foundation/ctl.h"
#include "engine/view/view.h"

#include <algorithm>

namespace html {

namespace {
int_rect grown(int_rect r, const int_sides& by) {
  return int_rect{r.left - by.left, r.top - by.top, r.right + by.right, r.bottom + by.bottom};
}
int_rect moved(int_rect r, point p) {
  return int_rect{r.left + p.x, r.top + p.y, r.right + p.x, r.bottom + p.y};
}
}  // namespace

int_rect element::get_content_box(int kind, view* v) const {
  int_rect own{0, 0, layout->width, layout->height};
  // Inline elements have no box of their own: their text runs are measured by the text
  // block that lays them out, which supplies its own box kinds.
  if (!is_block() && !is_table_row()) return own;
  switch (kind) {
    case 1: return moved(own, position());
    case 2: return moved(own, position_in_parent());
    case 3: return moved(own, position_in_root(v));
    case 4:
    case 5:
    case 6: return moved(own, document_position(v));
    default: return own;
  }
}

int_rect element::get_padding_box(int kind, view* v) const {
  return grown(get_content_box(kind, v), layout->padding);
}

int_rect element::get_border_box(int kind, view* v) const {
  return grown(get_padding_box(kind, v), layout->border);
}

int_rect element::get_margin_box(int kind, view* v) const {
  return grown(get_border_box(kind, v), layout->margin);
}

int_rect element::get_outer_box(view* v, int kind) {
  const int_rect b = get_border_box(kind, v);
  const html::style& s = used_style(v);
  int_rect r = b;
  if (style_value::read(s.outline_style) != 0) {
    int offset = 2 * width_pixels(v, s.outline_offset) + 1;
    int width = width_pixels(v, s.outline_width) + 1;
    int_rect o = grown(grown(b, int_sides{offset, offset, offset, offset}),
                       int_sides{width, width, width, width});
    o = moved(o, point{width_pixels(v, s.outline_shift_x), height_pixels(v, s.outline_shift_y)});
    r = int_rect{std::min(o.left, b.left), std::min(o.top, b.top), std::max(o.right, b.right),
                 std::max(o.bottom, b.bottom)};
  }
  const length* m = s.hit_margin;
  if (!m[0].is_empty() || !m[1].is_empty() || !m[2].is_empty() || !m[3].is_empty())
    r = grown(b, int_sides{width_pixels(v, m[0]), height_pixels(v, m[1]), width_pixels(v, m[2]),
                           height_pixels(v, m[3])});
  return r;
}

int_sides element::get_outer_extents(view* v) {
  int_rect outer = get_outer_box(v, 0), border = get_border_box(0, v);
  return int_sides{border.left - outer.left, border.top - outer.top, outer.right - border.right,
                   outer.bottom - border.bottom};
}

int_rect element::content_origin(view*) const { return int_rect{0, 0, layout->width, layout->height}; }

point element::scroll_offset() const {
  return point{layout->scroll_x + layout->content_x, layout->scroll_y + layout->content_y};
}

namespace {
// A point in the parent's content coordinates mapped into the content coordinates of `p`
// (the parent), given its scrolling.
point through_scrolling(const element* p, point at) {
  point s = p->scroll_offset();
  return point{at.x - s.x, at.y - s.y};
}
}  // namespace

point element::position_in_root(view* v) const {
  if (is_popup() || popup_state()) {
    document* d = get_document();
    point own = position();
    if (!d || d == this) return own;
    point dp = d->document_position(v);
    return point{own.x - dp.x, own.y - dp.y};
  }
  element* base = nullptr;
  if (is_fixed(v)) {
    base = get_document();
    if (!base || base == this) return position();
  } else if (is_positioned(v) && get_document()) {
    base = find_positioning_container(v);
  } else {
    base = containing_ancestor(v);
  }
  if (!base || base == this) return point{};
  point root = base->position_in_root(v);
  int_rect origin = base->content_origin(v);
  point local = through_scrolling(base, position());
  return point{root.x + origin.left + local.x, root.y + origin.top + local.y};
}

point element::document_position(view* v) const {
  point in_root = position_in_root(v);
  document* d = get_document();
  if (!d || d == this) return in_root;
  point own = d->position();
  return point{own.x + in_root.x, own.y + in_root.y};
}

point element::point_from_parent(view* v, int x, int y) const {
  if (!has_layout() || !used_style(v).has_transform) return point{x, y};
  const float* m = used_style(v).transform;
  float det = m[0] * m[3] - m[1] * m[2];
  // A transform that flattens the element maps no point back; keep the point as given.
  if (det == 0) return point{x, y};
  float dx = x - m[4], dy = y - m[5];
  return point{int((dx * m[3] - dy * m[2]) / det), int((dy * m[0] - dx * m[1]) / det)};
}

// The point is in this element's own coordinates, the content box at (0, 0) before its
// transform; layout kinds pass each child the point less the child's position.
element* element::hit_test(view* v, int x, int y, bool with_scrollbars) {
  if (!is_visible_chain(v, nullptr)) return nullptr;
  ensure_layout(v);
  // The hit box (corner clipping and the view's hit hook come with painting).
  if (!get_outer_box(v, 0).contains(x, y)) return nullptr;
  point p = point_from_parent(v, x, y);
  point s = scroll_offset();
  int_rect origin = content_origin(v);
  p = point{p.x + s.x - origin.left, p.y + s.y - origin.top};
  if (element* hit = hit_test_children(v, p.x, p.y, with_scrollbars)) return hit;
  return this;
}

}  // namespace html

namespace html {

point element::offset_from(view* v, const element* other) const {
  if (other == this || !other) return point{};
  point a = document_position(v), b = other->document_position(v);
  return point{a.x - b.x, a.y - b.y};
}

point element::relative_offset(view* v, const element* stop) const {
  if (this == stop || !is_relative(v)) return point{};
  const html::style& s = used_style(v);
  element* self = const_cast<element*>(this);
  point p;
  if (!s.left.is_undefined()) p.x = self->width_pixels(v, s.left);
  else if (!s.right.is_undefined()) p.x = -self->width_pixels(v, s.right);
  if (!s.top.is_undefined()) p.y = self->height_pixels(v, s.top);
  else if (!s.bottom.is_undefined()) p.y = -self->height_pixels(v, s.bottom);
  if (element* up = parent.ptr()) {
    point more = up->relative_offset(v, stop);
    p.x += more.x;
    p.y += more.y;
  }
  return p;
}

element* element::positioning_base(view* v) const {
  if (is_popup() || popup_state()) return v && v->doc() ? v->doc() : get_document();
  if (is_fixed(v)) return get_document();
  if (is_positioned(v)) return find_positioning_container(v);
  if (used_style(v).is_floated()) return containing_block(v);
  element* lp = layout_parent_or_parent();
  if (lp && lp->is_table_row_like(v)) return lp->layout_parent_or_parent();
  return lp;
}

namespace {
// m := m * n, both 2x3 affine (a, b, c, d, e, f): n applies first.
void multiply(float m[6], const float n[6]) {
  float r[6] = {m[0] * n[0] + m[2] * n[1],        m[1] * n[0] + m[3] * n[1],
                m[0] * n[2] + m[2] * n[3],        m[1] * n[2] + m[3] * n[3],
                m[0] * n[4] + m[2] * n[5] + m[4], m[1] * n[4] + m[3] * n[5] + m[5]};
  std::copy(r, r + 6, m);
}
}  // namespace

void element::apply_transform(view* v, float m[6]) const {
  if (has_layout() && used_style(v).has_transform) multiply(m, used_style(v).transform);
}

// Walks up from the element: each step puts the element's own transform under the
// translation into its container, so the container's transform applies last.
void element::transform_to_view(view* v, float m[6]) const {
  if (is_popup() || popup_state()) {
    m[4] += float(layout->x);
    m[5] += float(layout->y);
    return;
  }
  element* c = (is_positioned(v) && get_document()) ? find_positioning_container(v)
                                                     : containing_ancestor(v);
  if (!c || c == this) return;
  int_rect origin = c->content_origin(v);
  point local = through_scrolling(c, position());
  float own[6] = {1, 0, 0, 1, 0, 0};
  apply_transform(v, own);
  const float into[6] = {1, 0, 0, 1, float(origin.left + local.x), float(origin.top + local.y)};
  float step[6] = {1, 0, 0, 1, 0, 0};
  multiply(step, into);
  multiply(step, own);
  float rest[6] = {1, 0, 0, 1, 0, 0};
  c->transform_to_view(v, rest);
  multiply(rest, step);
  multiply(rest, m);
  std::copy(rest, rest + 6, m);
}

point element::transform_point(view* v, int x, int y) const {
  float m[6] = {1, 0, 0, 1, 0, 0};
  transform_to_view(v, m);
  return point{int(m[0] * x + m[2] * y + m[4]), int(m[1] * x + m[3] * y + m[5])};
}

point element::untransform_point(view* v, int x, int y) const {
  float m[6] = {1, 0, 0, 1, 0, 0};
  transform_to_view(v, m);
  float det = m[0] * m[3] - m[1] * m[2];
  if (det == 0) return point{x, y};
  float dx = x - m[4], dy = y - m[5];
  return point{int((dx * m[3] - dy * m[2]) / det), int((dy * m[0] - dx * m[1]) / det)};
}

bool element::scroll_info(view* v, html::scroll_info& out) {
  ensure_layout(v);
  if (layout->min_content_width == int_unset || layout->min_content_height == int_unset) {
    compute_intrinsic_widths(v);
    compute_intrinsic_heights(v, layout->width);
  }
  auto defined = [](int n) { return n == int_unset || n == int_inherit ? 0 : n; };
  auto larger = [](int a, int b) { return a > b ? a : b; };
  out.content = int_rect{0, 0,
                         larger(defined(layout->min_content_width), defined(layout->overflow_width)),
                         larger(defined(layout->min_content_height), defined(layout->overflow_height))};
  out.pos = scroll_offset();
  int_rect box = content_origin(v);
  out.view_width = box.width();
  out.view_height = box.height();
  for (ctl* b = behaviors.ptr(); b; b = b->next.ptr())
    if (b->get_scroll_info(v, this, out)) break;
  return true;
}

void element::scroll_to(view* v, int x, int y, bool smooth, int extra) {
  for (ctl* b = behaviors.ptr(); b; b = b->next.ptr())
    if (b->on_scroll(v, this, x, y, smooth)) return;
  if (v) v->scroll_element(x, y, this, smooth ? 3 : 2, true, extra);
}

}  // namespace html
