// Element boxes in the coordinate kinds, positions and point mapping, read from the
// layout record that layout fills.
#include "engine/dom/document.h"
#include "engine/dom/element.h"
#include "engine/view/view.h"

#include <algorithm>

namespace html {

namespace {
// Moves each side outward by its matching amount, and a negative amount moves it inward. For
// example, {10,10,50,30} grown by 2 on every side becomes {8,8,52,32}.
int_rect grown(int_rect r, const int_sides& by) {
  return int_rect{r.left - by.left, r.top - by.top, r.right + by.right, r.bottom + by.bottom};
}
point plus(point a, point b) { return point{a.x + b.x, a.y + b.y}; }
point minus(point a, point b) { return point{a.x - b.x, a.y - b.y}; }
point origin_of(const int_rect& r) { return point{r.left, r.top}; }

// Depth-first over the text below n. Each character of a text node gives a leading-edge bookmark,
// and the last character also gives a trailing one, so "abc" yields four positions. Empty text
// yields none, and nodes that are neither text nor element are skipped.
template <typename Add>
void for_each_caret(node* n, Add& add) {
  if (n->is_text()) {
    int length = int(n->chars().length);
    for (int i = 0; i < length; ++i) add(bookmark(n, i, false));
    if (length > 0) add(bookmark(n, length - 1, true));
    return;
  }
  if (!n->is_element()) return;
  for (const tool::handle<node>& c : static_cast<element*>(n)->children) for_each_caret(c.ptr(), add);
}

// The caret rectangles of the text below `e`, united, in the text block's content
// coordinates.
int_rect text_runs_box(view* v, element* e, element* text_block) {
  // Stays default-constructed when no bookmark gets a caret rectangle from the text block.
  int_rect box;
  bool any = false;
  auto add = [&](const bookmark& b) {
    int_rect caret;
    if (!text_block->caret_rect(v, b, caret)) return;
    // The first caret rectangle seeds the box, and each later one widens it to the union of the
    // two.
    box = any ? int_rect{std::min(box.left, caret.left), std::min(box.top, caret.top),
                         std::max(box.right, caret.right), std::max(box.bottom, caret.bottom)}
              : caret;
    any = true;
  };
  for_each_caret(e, add);
  return box;
}
}  // namespace

int_rect element::get_content_box(int kind, view* v) const {
  // Holds only the layout size, placed at (0, 0).
  int_rect own{0, 0, layout->width, layout->height};
  // Block boxes and table rows move to the origin of the requested kind: 1 own position, 2 in
  // parent, 3 in root, 4 document, 5 absolute, 6 relative to the handler ancestor. Any other kind
  // stays at (0, 0).
  if (is_block() || is_table_row()) {
    switch (kind) {
      case 1: return own.moved(position());
      case 2: return own.moved(position_in_parent());
      case 3: return own.moved(position_in_root(v));
      case 4: return own.moved(document_position(v));
      case 5: return own.moved(to_absolute(v, point{}));
      case 6: return own.moved(position_in_ancestor(v));
      default: return own;
    }
  }
  // An inline element has no box of its own: its box covers its text runs as the text
  // block that lays them out places them.
  if (is_visible_chain(v, nullptr) && is_connected()) {
    element* container = block_container(true);
    if (container && container != this && container->is_connected() && container->is_text_block()) {
      int_rect runs = text_runs_box(v, const_cast<element*>(this), container);
      // The runs are in the container's content coordinates, so shifting them by the container's
      // content-box origin of the same kind puts the result in the kind that was asked for.
      return runs.moved(origin_of(container->get_content_box(kind, v)));
    }
  }
  return own;
}

// Each box wraps the one inside it, so a margin box is the content box grown by padding, then
// border, then margin.
int_rect element::get_padding_box(int kind, view* v) const {
  return grown(get_content_box(kind, v), layout->padding);
}

int_rect element::get_border_box(int kind, view* v) const {
  return grown(get_padding_box(kind, v), layout->border);
}

int_rect element::get_margin_box(int kind, view* v) const {
  return grown(get_border_box(kind, v), layout->margin);
}

// Starts from the border box. An outline widens it, and a non-empty hit margin replaces that
// result altogether.
int_rect element::get_outer_box(view* v, int kind) {
  const int_rect b = get_border_box(kind, v);
  const html::style& s = used_style(v);
  int_rect r = b;
  if (style_value::read(s.outline_style) != 0) {
    // For example, an outline offset of 2 px and a width of 3 px give 2*2+1 = 5 and 3+1 = 4, so
    // the outline rectangle reaches 9 px past each border edge before the shift.
    int offset = 2 * width_pixels(v, s.outline_offset) + 1;
    int width = width_pixels(v, s.outline_width) + 1;
    int_rect o = grown(grown(b, int_sides{offset, offset, offset, offset}),
                       int_sides{width, width, width, width});
    // The outline is moved by its shift, then united with the border box, so a shift never leaves
    // part of the border box outside the result.
    o = o.moved(point{width_pixels(v, s.outline_shift_x), height_pixels(v, s.outline_shift_y)});
    r = int_rect{std::min(o.left, b.left), std::min(o.top, b.top), std::max(o.right, b.right),
                 std::max(o.bottom, b.bottom)};
  }
  const length* m = s.hit_margin;
  // If any of the four hit margins is set, the result is the border box grown by them (x, y, x, y
  // as left, top, right, bottom), and any outline growth is dropped.
  if (!m[0].is_empty() || !m[1].is_empty() || !m[2].is_empty() || !m[3].is_empty())
    r = grown(b, int_sides{width_pixels(v, m[0]), height_pixels(v, m[1]), width_pixels(v, m[2]),
                           height_pixels(v, m[3])});
  return r;
}

int_sides element::get_outer_extents(view* v) {
  // Kind 0 is used for both boxes. A side comes out negative when the outer box lies inside the
  // border box on that side.
  int_rect outer = get_outer_box(v, 0), border = get_border_box(0, v);
  return int_sides{border.left - outer.left, border.top - outer.top, outer.right - border.right,
                   outer.bottom - border.bottom};
}

int_rect element::box_by_clip(view* v, int kind) {
  // Clip value 3 moves content_origin, the content box less the room its bars take, to the
  // content-box origin. Any value not listed falls back to the border box.
  switch (style_value::read(used_style(v).foreground_clip)) {
    case 1: return get_padding_box(kind, v);
    case 2: return get_margin_box(kind, v);
    case 3: return content_origin(v).moved(origin_of(get_content_box(kind, v)));
    case 4: return get_outer_box(v, kind);
    default: return get_border_box(kind, v);
  }
}

int_rect element::inner_rect_at(view* v, int kind) const {
  // An empty layout record gives an empty rectangle. Otherwise the inner rectangle is moved from
  // content coordinates to the requested kind.
  if (layout->is_empty_record()) return int_rect{};
  return layout->inner.moved(origin_of(get_content_box(kind, v)));
}

int_rect element::layout_edge_rect(view*) const {
  // The stored edge values are read directly as left, top, right and bottom; the view argument is
  // not used.
  const int_sides& e = layout->edge_values;
  return int_rect{e.left, e.top, e.right, e.bottom};
}

// Bars that take room cut their thickness off the content box: a vertical bar on the
// right, or on the left of a right-to-left element; a horizontal bar at the bottom.
int_rect element::content_origin(view* v) const {
  // The min/max clamps keep the rectangle from inverting. For example, a box 10 px wide with a 15
  // px bar gets right = max(0, -5) = 0.
  int_rect r{0, 0, layout->width, layout->height};
  const scrollbar_record& bars = layout->scrollbars;
  const html::style& s = used_style(v);
  // Overflow values overflow_hidden_scroll and overflow_scroll_indicator keep a bar over the
  // content without shrinking the box.
  auto takes_room = [](int32_t overflow) {
    int o = style_value::read(overflow);
    return o != overflow_hidden_scroll && o != overflow_scroll_indicator;
  };
  if (bars.vertical && takes_room(s.overflow_y)) {
    if (state.low & state::rtl) r.left = std::min(r.right, r.left + bars.vertical->thickness());
    else r.right = std::max(r.left, r.right - bars.vertical->thickness());
  }
  if (bars.horizontal && takes_room(s.overflow_x))
    r.bottom = std::max(r.top, r.bottom - bars.horizontal->thickness());
  return r;
}

// A bar holds the position of its axis; without one the record does.
point element::scroll_offset() const {
  const scrollbar_record& bars = layout->scrollbars;
  int x = bars.horizontal ? bars.horizontal->position() : layout->scroll_x;
  int y = bars.vertical ? bars.vertical->position() : layout->scroll_y;
  // The content_x and content_y offsets are added on top of the bar or record position on each
  // axis.
  return point{x + layout->content_x, y + layout->content_y};
}

// Subtracting the scroll offset turns a point in scrolled content into where it shows inside the
// content box.
point element::point_to_local(view*, point p) const { return minus(p, scroll_offset()); }

namespace {
// Where a positioning container has placed a positioned element, in its content
// coordinates: layout stores it as the element's position once it is in the list.
point placed_in(view* v, element* container, element* e) {
  // The holds check keeps the element from being added to the container's list a second time.
  if (!container->layout->positioned.holds(e)) container->layout->positioned.add(v, container, e);
  return e->position();
}
}  // namespace

// Cases are tried in order: view placement, popup, fixed, positioned, then in-flow. The first
// three are measured against the owning document; the last two recurse through their base.
point element::position_in_root(view* v) const {
  auto* self = const_cast<element*>(this);
  if (placement) {
    point kept = v ? v->placed_position(self) : point{};
    document* d = get_document();
    if (!d || d == this) return kept;
    return minus(kept, d->document_position(v));
  }
  if (is_popup() || popup_state()) {
    document* d = get_document();
    if (!d || d == this) return position();
    return minus(position(), d->document_position(v));
  }
  // Attaches before reading, so that placed_in finds the element in the document's positioned
  // list.
  if (is_fixed(v)) {
    self->attach_to_positioning_container(v);
    document* d = get_document();
    if (!d || d == this) return position();
    return plus(d->position_in_root(v), placed_in(v, d, self));
  }
  element* base = nullptr;
  point local;
  if (is_positioned(v) && get_document()) {
    base = self->attach_to_positioning_container(v);
    if (!base) base = find_positioning_container(v);
    // With no container, or when the element is its own container, the position is the origin.
    if (!base || base == this) return point{};
    local = placed_in(v, base, self);
  } else {
    base = containing_ancestor(v);
    if (!base) return point{};
    local = position();
  }
  point root = base->position_in_root(v);
  // The base's root position, plus its content-box origin, plus the local point less the base's
  // scroll. For example, a base at (100,50) scrolled down 30, with a zero origin and a child at
  // (10,40), gives (110,60).
  return plus(plus(root, origin_of(base->content_origin(v))), base->point_to_local(v, local));
}

point element::document_position(view* v) const {
  point in_root = position_in_root(v);
  document* d = get_document();
  // Without a document, the root position is returned as is.
  return d ? plus(d->position(), in_root) : in_root;
}

point element::to_absolute(view* v, point p) const { return plus(p, document_position(v)); }

namespace {
// From the element (or its parent) up, the first element the view keeps a window for;
// the topmost element reached when none has one.
element* handler_ancestor(view* v, const element* e, bool include_self) {
  // The climb starts at e itself when include_self is set, so the walk always has a last element
  // to return.
  element* at = include_self ? const_cast<element*>(e) : e->parent.ptr();
  element* last = at;
  for (; at; at = at->parent.ptr()) {
    if (v && v->window_of(at)) return at;
    last = at;
  }
  return last;
}
}  // namespace

point element::position_in_ancestor(view* v) const {
  element* a = handler_ancestor(v, this, true);
  // When the element itself has the window, the answer is its plain document position.
  if (!a || a == this) return document_position(v);
  return minus(document_position(v), a->document_position(v));
}

// The handling ancestor answers with its window, or with the view when no element on
// the way has one; without a view there is nothing to answer.
bool element::offset_in_ancestor(view* v, point& out) const {
  // Unlike position_in_ancestor, an element that is its own handler gets (0, 0) here.
  element* a = handler_ancestor(v, this, true);
  if (!a || !v) return false;
  out = minus(document_position(v), a->document_position(v));
  return true;
}

namespace {
// Solves m applied to (u, v) = (x, y) with the 2x2 inverse. For m = {2,0,0,2,10,0} and (30,8): dx
// = 20, dy = 8, det = 4, giving (10,4). On a zero determinant, out is left untouched.
bool invert_map(const float m[6], int x, int y, point& out) {
  float det = m[0] * m[3] - m[1] * m[2];
  // A transform that flattens the element maps no point back; keep the point as given.
  if (det == 0) return false;
  float dx = float(x) - m[4], dy = float(y) - m[5];
  out = point{int((dx * m[3] - dy * m[2]) / det), int((dy * m[0] - dx * m[1]) / det)};
  return true;
}
// x' = a*x + c*y + e and y' = b*x + d*y + f, each truncated toward zero.
point map(const float m[6], int x, int y) {
  return point{int(m[0] * float(x) + m[2] * float(y) + m[4]), int(m[1] * float(x) + m[3] * float(y) + m[5])};
}
}  // namespace

point element::point_from_parent(view* v, int x, int y) const {
  point out{x, y};
  // When the transform has no inverse, the point is kept as given.
  if (has_layout() && used_style(v).has_transform) invert_map(used_style(v).transform, x, y, out);
  return out;
}

point element::transform_point_if_any(view* v, int x, int y) const {
  if (has_layout() && used_style(v).has_transform) return map(used_style(v).transform, x, y);
  return point{x, y};
}

// The difference of document positions; it is zero for the same element or for none.
point element::offset_from(view* v, const element* other) const {
  if (other == this || !other) return point{};
  return minus(document_position(v), other->document_position(v));
}

// Left wins over right and top over bottom, with right and bottom negated. The sum stops at the
// first non-relative ancestor or at stop. For example, left 5 with a relative parent at top 10
// gives (5,10).
point element::relative_offset(view* v, const element* stop) const {
  if (this == stop || !is_relative(v)) return point{};
  const html::style& s = used_style(v);
  element* self = const_cast<element*>(this);
  point p;
  if (!s.left.is_undefined()) p.x = self->width_pixels(v, s.left);
  else if (!s.right.is_undefined()) p.x = -self->width_pixels(v, s.right);
  if (!s.top.is_undefined()) p.y = self->height_pixels(v, s.top);
  else if (!s.bottom.is_undefined()) p.y = -self->height_pixels(v, s.bottom);
  if (element* up = parent.ptr()) p = plus(p, up->relative_offset(v, stop));
  return p;
}

element* element::positioning_base(view* v) const {
  if (is_popup() || popup_state()) return v && v->doc() ? v->doc() : get_document();
  if (is_fixed(v)) return get_document();
  if (is_positioned(v)) return find_positioning_container(v);
  if (used_style(v).is_floated()) return containing_block(v);
  element* lp = layout_parent_or_parent();
  // A row-like layout parent is skipped, so the base is the row's own layout parent.
  if (lp && lp->is_table_row_like(v)) return lp->layout_parent_or_parent();
  return lp;
}

// Returns null for an element with no parent. An absolute element with no positioning container
// falls back to its containing ancestor.
element* element::surface_element(view* v) const {
  if (!parent.ptr()) return nullptr;
  if (is_popup() || popup_state()) return v && v->doc() ? v->doc() : get_document();
  if (is_fixed(v)) return get_document();
  if (is_absolute(v))
    if (element* c = find_positioning_container(v)) return c;
  return containing_ancestor(v);
}

void element::resolution(view* v, float& x_dpi, float& y_dpi) const {
  // The recursion ends at an element with no surface element, so the values come from the view, or
  // 96 on both axes without one.
  if (element* s = surface_element(v)) return s->resolution(v, x_dpi, y_dpi);
  x_dpi = v ? v->pixels_per_inch(false) : 96.0f;
  y_dpi = v ? v->pixels_per_inch(true) : 96.0f;
}

namespace {
// m := m * n, both 2x3 affine (a, b, c, d, e, f): n applies first.
void multiply(float m[6], const float n[6]) {
  // Entries are (a, b, c, d, e, f) with (e, f) as the translation. The product applies n to a
  // point first, then m.
  float r[6] = {m[0] * n[0] + m[2] * n[1],        m[1] * n[0] + m[3] * n[1],
                m[0] * n[2] + m[2] * n[3],        m[1] * n[2] + m[3] * n[3],
                m[0] * n[4] + m[2] * n[5] + m[4], m[1] * n[4] + m[3] * n[5] + m[5]};
  std::copy(r, r + 6, m);
}
}  // namespace

void element::apply_transform(view* v, float m[6]) const {
  // Right multiplication makes the element's transform act before whatever m already held.
  if (has_layout() && used_style(v).has_transform) multiply(m, used_style(v).transform);
}

// Walks up from the element: each step puts the element's own transform under the
// translation into its container, so the container's transform applies last.
void element::transform_to_view(view* v, float m[6]) const {
  auto* self = const_cast<element*>(this);
  if (placement || is_popup() || popup_state()) {
    // A placed or popup element takes only a translation, by its kept or its own position, with no
    // climb to a container.
    point at = placement ? (v ? v->placed_position(self) : point{}) : position();
    const float into[6] = {1, 0, 0, 1, float(at.x), float(at.y)};
    float step[6] = {1, 0, 0, 1, 0, 0};
    multiply(step, into);
    multiply(step, m);
    std::copy(step, step + 6, m);
    return;
  }
  element* c = nullptr;
  point local;
  if (is_positioned(v) && get_document()) {
    c = self->attach_to_positioning_container(v);
    // With no container, or when the element is its own container, m is left unchanged.
    if (!c || c == this) return;
    local = placed_in(v, c, self);
  } else {
    c = containing_ancestor(v);
    if (!c) return;
    local = position();
  }
  // Where the element's origin sits in the container's box: its content origin plus the local
  // point less the container's scroll.
  point at = plus(origin_of(c->content_origin(v)), c->point_to_local(v, local));
  float own[6] = {1, 0, 0, 1, 0, 0};
  apply_transform(v, own);
  const float into[6] = {1, 0, 0, 1, float(at.x), float(at.y)};
  float step[6] = {1, 0, 0, 1, 0, 0};
  multiply(step, into);
  // step = translate(at) * own, so the element's own transform acts first, then the move into the
  // container.
  multiply(step, own);
  float rest[6] = {1, 0, 0, 1, 0, 0};
  c->transform_to_view(v, rest);
  multiply(rest, step);
  // Composes container-to-view * step * m, so the incoming m applies first and the container's
  // chain applies last.
  multiply(rest, m);
  std::copy(rest, rest + 6, m);
}

point element::transform_point(view* v, int x, int y) const {
  float m[6] = {1, 0, 0, 1, 0, 0};
  transform_to_view(v, m);
  return map(m, x, y);
}

point element::untransform_point(view* v, int x, int y) const {
  float m[6] = {1, 0, 0, 1, 0, 0};
  transform_to_view(v, m);
  point out{x, y};
  // On a non-invertible chain, the point comes back as given.
  invert_map(m, x, y, out);
  return out;
}

}  // namespace html
