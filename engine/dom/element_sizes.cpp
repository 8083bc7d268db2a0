// Declared sizes, intrinsic measures and size bounds of an element, in device pixels.
#include "engine/dom/assertion.h"
#include "engine/dom/content_alignment.h"
#include "engine/dom/element.h"
#include "engine/dom/pixels.h"
#include "engine/view/view.h"

namespace html {

namespace {

// This equals the largest 32-bit signed int. max_width and max_height hand it back when no maximum
// is declared, so comparing an int size against it never caps that size.
constexpr int no_maximum = 2147483647;

// Converts an element's lengths. Units that need font metrics, the viewport, system
// metrics or calc evaluation belong to the style evaluator and are refused loudly here.
class size_context : public pixel_context {
public:
  // The element and view are kept as raw pointers. The view may be null, but the element may not,
  // since the length queries below dereference it.
  size_context(element* e, view* v) : e_(e), v_(v) {}
  float pixels_per_inch(bool vertical) const override {
    // Without a view the conversion uses 96 pixels per inch on either axis.
    return v_ ? v_->pixels_per_inch(vertical) : 96.0f;
  }
  bool css_px_are_dips() const override { return false; }
  length font_size() const override {
    // The font size comes from the element's used style. An undefined one throws through refuse
    // rather than standing in a size.
    const length& size = e_->used_style(v_).font_size;
    if (size.is_undefined()) refuse("font-relative length without a computed font size");
    return size;
  }
  // refuse is [[noreturn]] and throws engine_assertion, which is why these overrides need no
  // return statement. The message names the kind of length refused.
  length root_font_size() const override { refuse("root-font-relative length"); }
  float zero_advance() const override { refuse("ch length"); }
  float box_size(bool vertical) const override {
    // The element's current layout width or height, converted from int.
    return float(vertical ? e_->layout->height : e_->layout->width);
  }
  float viewport_size(bool) const override { refuse("viewport length"); }
  bool box_units_suspended() const override { return e_->flags & element_flag::box_units_suspended; }
  // Nothing is recorded, since viewport_size already refuses viewport lengths.
  void note_viewport_units() const override {}
  // Asking for an extent goes through the element's intrinsic measures, which can trigger
  // compute_intrinsic_widths or set_content_width when the cached value is int_unset.
  float content_extent(bool max, bool vertical) const override {
    if (vertical) return float(max ? e_->max_content_height(v_) : e_->min_content_height(v_));
    return float(max ? e_->max_content_width(v_) : e_->min_content_width(v_));
  }
  float system_metric(int, bool) const override { refuse("system metric length"); }
  float evaluate_calc(const calc_expression*, bool) const override { refuse("calc length"); }
  float zoom() const override { return 1.0f; }

private:
  [[noreturn]] static void refuse(const char* what) { throw engine_assertion(what); }
  element* e_;
  view* v_;
};

// Percentages are of the layout parent's content size; without one they are undefined.
float percent_base(const element* e, bool vertical) {
  // The base is the layout parent's layout size, falling back to the plain parent. With neither,
  // the base is 0.
  const element* p = e->layout_parent_or_parent();
  if (!p) return 0;
  return float(vertical ? p->layout->height : p->layout->width);
}

// `base` is the percentage base of the axis.
int to_pixels_on(element* e, view* v, const length& l, bool vertical, float base) {
  size_context context(e, v);
  // Only the requested axis uses the caller's base; the other axis takes the parent's size. For
  // vertical with base 300, the width base is the parent's width and the height base is 300.
  pixels px(context, l, vertical ? percent_base(e, false) : base, vertical ? base : percent_base(e, true));
  return vertical ? px.height() : px.width();
}

int to_pixels(element* e, view* v, const length& l, bool vertical) {
  // The parent's size on the same axis serves as the percentage base.
  return to_pixels_on(e, v, l, vertical, percent_base(e, vertical));
}

bool is_keyword(const length& l, int code) {
  return l.unit() == unit_keyword && l.value() == code;
}

// A declared size: the intrinsic keywords give the measures, anything else converts.
int declared(element* e, view* v, const length& l, bool vertical) {
  // The min-content and max-content keywords skip conversion and return the cached intrinsic
  // measures, computing them first if needed.
  if (is_keyword(l, kw_min_content))
    return vertical ? e->min_content_height(v) : e->min_content_width(v);
  if (is_keyword(l, kw_max_content))
    return vertical ? e->max_content_height(v) : e->max_content_width(v);
  return to_pixels(e, v, l, vertical);
}

int placement_override(const element* e, bool vertical) {
  // Without a placement record the result is int_unset, so callers fall back to the style. A
  // placed int_inherit reads as 0; any other placed value, int_unset included, passes through.
  if (!e->placement) return int_unset;
  int value = vertical ? e->placement->height : e->placement->width;
  return value == int_inherit ? 0 : value;
}

// Both sentinels read as 0, so an unmeasured or inherited measure never enters arithmetic as a
// huge or negative number.
int measured_value(int v) { return v == int_unset || v == int_inherit ? 0 : v; }

}  // namespace

int element::min_width(view* v) {
  const length& l = used_style(v).min_width;
  return l.is_undefined() ? 0 : declared(this, v, l, false);
}

int element::max_width(view* v) {
  const length& l = used_style(v).max_width;
  return l.is_undefined() ? no_maximum : declared(this, v, l, false);
}

int element::width(view* v) {
  // A placement override wins over any declared width. An undefined width falls back to min_width,
  // which is 0 when that is undefined too.
  int placed = placement_override(this, false);
  if (placed != int_unset) return placed;
  const length& l = used_style(v).width;
  return l.is_undefined() ? min_width(v) : declared(this, v, l, false);
}

int element::min_height(view* v) {
  const length& l = used_style(v).min_height;
  return l.is_undefined() ? 0 : declared(this, v, l, true);
}

int element::max_height(view* v) {
  const length& l = used_style(v).max_height;
  return l.is_undefined() ? no_maximum : declared(this, v, l, true);
}

int element::height(view* v) {
  int placed = placement_override(this, true);
  if (placed != int_unset) return placed;
  const length& l = used_style(v).height;
  if (!l.is_undefined()) return declared(this, v, l, true);
  // Without a declared height, the larger of the minimum height and the min-content height wins. A
  // minimum of 40 with 25 of content gives 40; with 60 of content it gives 60.
  int least = min_height(v), content = min_content_height(v);
  return least > content ? least : content;
}

int element::min_content_width(view* v) {
  // The intrinsic widths are computed on first request. If compute_intrinsic_widths leaves the
  // field at int_unset, the answer is 0.
  if (layout->min_content_width == int_unset) compute_intrinsic_widths(v);
  return measured_value(layout->min_content_width);
}

int element::max_content_width(view* v) {
  if (layout->max_content_width == int_unset) compute_intrinsic_widths(v);
  return measured_value(layout->max_content_width);
}

int element::min_content_height(view* v) {
  // Content heights come from laying the content out at the current layout width. A later width
  // change is not noticed here, since only an int_unset field triggers the measure.
  if (layout->min_content_height == int_unset) set_content_width(v, layout->width);
  return measured_value(layout->min_content_height);
}

int element::max_content_height(view* v) {
  if (layout->max_content_height == int_unset) set_content_width(v, layout->width);
  return measured_value(layout->max_content_height);
}

namespace {

// The largest declared size of one axis (see width_bound and height_bound).
int size_bound(element* e, view* v, int base, bool vertical) {
  const html::style& s = e->used_style(v);
  const length& size = vertical ? s.height : s.width;
  const length& most = vertical ? s.max_height : s.max_width;
  const length& least = vertical ? s.min_height : s.min_width;
  auto intrinsic = [&](const length& l, int& out) {
    if (is_keyword(l, kw_min_content)) out = vertical ? e->min_content_height(v) : e->min_content_width(v);
    else if (is_keyword(l, kw_max_content)) out = vertical ? e->max_content_height(v) : e->max_content_width(v);
    else return false;
    return true;
  };
  // Unlike used_size, this raises rather than clamps. The bound starts as a placement override,
  // and only without one does the declared size count.
  int b = placement_override(e, vertical);
  // Flex sizes leave the bound unset, and so does a percentage when base is int_unset. Other
  // lengths convert against the parent's size, so base only decides whether a percentage counts.
  if (b == int_unset && !size.is_undefined()) {
    // An element without a control supplies no size of its own (keyword 11).
    if (is_keyword(size, kw_special_11) || size.unit() == unit_flex) b = int_unset;
    else if (intrinsic(size, b)) {}
    else if (size.unit() == unit_percent && base == int_unset) b = int_unset;
    else b = to_pixels(e, v, size, vertical);
  }
  if (!most.is_undefined()) {
    int m = 0;
    // A flex maximum ends the computation at once, so no minimum is applied in that case.
    if (most.unit() == unit_flex) return b;
    if (intrinsic(most, m)) {}
    else if (most.unit() == unit_percent && base == int_unset) m = 0;
    else m = to_pixels(e, v, most, vertical);
    // The bound becomes the larger of the current size and the maximum. Width 100 with max-width
    // 80 gives 100; no width with max-width 200 gives 200; a percentage maximum without a base
    // counts as 0.
    int have = b == int_unset ? 0 : b;
    b = have > m ? have : m;
  }
  // The minimum applies only to a set bound. After a defined maximum the bound is always set, so
  // this is skipped only when neither size nor maximum produced one.
  if (b != int_unset && !least.is_undefined()) {
    int n = 0;
    if (is_keyword(least, kw_special_11) || least.unit() == unit_flex) return b;
    if (intrinsic(least, n)) {}
    else n = to_pixels(e, v, least, vertical);
    b = b > n ? b : n;
  }
  return b;
}

}  // namespace

// One length on the named axis, converted with the parent's size as percentage base.
int element::width_pixels(view* v, const length& l) { return to_pixels(this, v, l, false); }
int element::height_pixels(view* v, const length& l) { return to_pixels(this, v, l, true); }

int element::width_bound(view* v, int base) { return size_bound(this, v, base, false); }
int element::height_bound(view* v, int base) { return size_bound(this, v, base, true); }

namespace {

// A size limit for a containing size; `none` when not set, and when a percentage has
// no base to take it from.
int limit_for(element* e, view* v, const length& l, bool vertical, int base, int none) {
  // Flex and undefined lengths, and percentages with base int_unset, give the caller's none value.
  if (l.is_undefined() || l.unit() == unit_flex) return none;
  if (l.unit() == unit_percent && base == int_unset) return none;
  // Intrinsic keywords ignore base and return the element's measures.
  if (is_keyword(l, kw_min_content) || is_keyword(l, kw_max_content)) return declared(e, v, l, vertical);
  return to_pixels_on(e, v, l, vertical, float(base));
}

// The used size of one axis: the declared size clamped between the minimum and the
// maximum (a maximum of 0 counts as none); without a declared size an element whose
// content is not clipped takes at least its content.
int used_size(element* e, view* v, int base, bool vertical) {
  int placed = placement_override(e, vertical);
  if (placed != int_unset) return placed;
  const html::style& s = e->used_style(v);
  const length& size = vertical ? s.height : s.width;
  // An unset declared size stays int_unset, while missing limits become 0, so a maximum of 0 means
  // no maximum below.
  int declared_size = limit_for(e, v, size, vertical, base, int_unset);
  int least = limit_for(e, v, vertical ? s.min_height : s.min_width, vertical, base, 0);
  int most = limit_for(e, v, vertical ? s.max_height : s.max_width, vertical, base, 0);
  int used = declared_size == int_unset ? 0 : declared_size;
  // The maximum caps first and the minimum raises after, so the minimum wins a conflict: declared
  // 300 with max 200 and min 250 gives 250.
  if (most > 0 && used > most) used = most;
  if (used < least) used = least;
  int overflow = style_value::read(vertical ? s.overflow_y : s.overflow_x);
  // Content raises the result only when no size is declared and overflow on this axis reads below
  // 1. No size, no limits and 120 of min content give 120.
  if (declared_size == int_unset && overflow < 1) {
    int content = vertical ? e->min_content_height(v) : e->min_content_width(v);
    if (content > used) used = content;
  }
  return used;
}

// The declared size when allowed and set, never below the minimum.
int size_at_least_min(element* e, view* v, bool allowed, bool vertical) {
  const html::style& s = e->used_style(v);
  const length& size = vertical ? s.height : s.width;
  int least = vertical ? e->min_height(v) : e->min_width(v);
  // The declared size counts only when allowed and neither undefined nor flex; otherwise the
  // minimum alone is returned.
  if (!allowed || size.is_undefined() || size.unit() == unit_flex) return least;
  // width() and height() honour a placement override, so a placed element reports at least its
  // placed size.
  int declared_size = vertical ? e->height(v) : e->width(v);
  return declared_size > least ? declared_size : least;
}

}  // namespace

int element::width_for(view* v, int base) { return used_size(this, v, base, false); }
int element::height_for(view* v, int base) { return used_size(this, v, base, true); }
int element::max_width_for(view* v, bool allowed) { return size_at_least_min(this, v, allowed, false); }
int element::max_height_for(view* v, bool allowed) { return size_at_least_min(this, v, allowed, true); }

int element::outer_width(view* v) {
  // A floated element reports an outer width of 0.
  if (used_style(v).is_floated()) return 0;
  element* p = parent.ptr();
  // The percentage base is the parent's size, else the view's client width, else 0.
  int base = p ? p->size().x : (v ? v->client_size().x : 0);
  // horizontal_edges ignores the base it is given.
  return width_for(v, base) + horizontal_edges(v, base);
}

namespace {

enum side : int { side_left = 0, side_top = 1, side_right = 2, side_bottom = 3 };

// A border side's width: none without a border style, "medium" when not given.
int border_side(element* e, view* v, int side) {
  const html::style& s = e->used_style(v);
  // A border style reading 0 gives the side no width, whatever width is declared.
  if (style_value::read(s.border_style[side]) == 0) return 0;
  const length& w = s.border_width[side];
  if (w.is_undefined()) {
    // An undefined width converts the medium keyword on that side's axis.
    length medium;
    medium.set_keyword(kw_medium);
    return to_pixels(e, v, medium, side == side_top || side == side_bottom);
  }
  return to_pixels(e, v, w, side == side_top || side == side_bottom);
}

int edges(element* e, view* v, int first, int second) {
  const html::style& s = e->used_style(v);
  // The axis is vertical exactly when the pair starts at the top, so callers pass top with bottom
  // or left with right.
  bool vertical = first == side_top;
  int sum = 0;
  // Each side adds margin, padding and border. Left 10, 5, 2 and right 10, 5, 0 sum to 32.
  for (int side : {first, second}) {
    sum += to_pixels(e, v, s.margin[side], vertical) + to_pixels(e, v, s.padding[side], vertical);
    sum += border_side(e, v, side);
  }
  return sum;
}

// Inline layout's layers of an axis: the leading padding, the trailing padding unless
// the axis clips, and the two border sides unless the axis scrolls.
int inline_extras(element* e, view* v, bool vertical, bool halve) {
  const html::style& s = e->used_style(v);
  int first = vertical ? side_top : side_left, second = vertical ? side_bottom : side_right;
  int overflow = style_value::read(vertical ? s.overflow_y : s.overflow_x);
  int sum = to_pixels(e, v, s.padding[first], vertical);
  // The leading padding always counts; the trailing one counts only when overflow on the axis
  // reads 0 or less.
  if (overflow <= 0) sum += to_pixels(e, v, s.padding[second], vertical);
  // Both borders drop out when overflow reads 2 or more.
  int d = overflow >= 2 ? 0 : border_side(e, v, first);
  int f = overflow >= 2 ? 0 : border_side(e, v, second);
  // When halved, each border is divided by two and the trailing one keeps its odd pixel. Borders 3
  // and 3 give 1 + 1 + 1 = 3; borders 5 and 4 give 2 + 2 + 0 = 4.
  return sum + (halve ? d / 2 + f / 2 + f % 2 : d + f);
}

}  // namespace

// The int parameter is unused, so both edge sums depend only on the style.
int element::horizontal_edges(view* v, int) { return edges(this, v, side_left, side_right); }
int element::vertical_edges(view* v, int) { return edges(this, v, side_top, side_bottom); }
int element::horizontal_extras(view* v) { return inline_extras(this, v, false, false); }
int element::vertical_extras(view* v) { return inline_extras(this, v, true, false); }
int element::horizontal_extras_split(view* v, bool halve) { return inline_extras(this, v, false, halve); }
int element::vertical_extras_split(view* v, bool halve) { return inline_extras(this, v, true, halve); }

// True when the layout record holds any scrollbar.
bool element::has_layout_record_a() const { return layout->scrollbars.has_any(); }
// True when the layout record's hit_cache is set.
bool element::has_layout_record_b() const { return bool(layout->hit_cache); }

}  // namespace html

namespace html {

bool element::align_content_x(view* v) {
  // An empty layout record gets no offset and reports false.
  if (layout->is_empty_record()) return false;
  const html::style& s = used_style(v);
  // A scrolling axis never offsets its content: content_x goes back to 0.
  if (style_value::read(s.overflow_x) >= overflow_scroll) {
    layout->content_x = 0;
    return false;
  }
  int box = content_origin(v).width();
  int c = measured_value(layout->min_content_width);
  // Content narrower than the box also resets the offset and reports false.
  if (c < box) {
    layout->content_x = 0;
    return false;
  }
  int mode = horizontal_alignment_mode(s);
  // With 300 of min content in a 200 box, mode 2 gives 50, mode 3 gives 100 and any other mode 0.
  layout->content_x = mode == 2 ? (c - box) / 2 : mode == 3 ? c - box : 0;
  return true;
}

bool element::align_content_y(view* v) {
  if (layout->is_empty_record()) return true;  // nothing to offset
  const html::style& s = used_style(v);
  int d = s.display_kind();
  // Inline and inline-block elements are forced to mode 1, so whenever the offset is written it is
  // 0.
  int mode = d == display_inline || d == display_inline_block ? 1 : vertical_alignment_mode(s);
  int box = content_origin(v).height();
  int c = measured_value(layout->min_content_height);
  // The offset is written when the box exceeds the content by at least one pixel, or overflow on y
  // reads at most overflow_hidden; otherwise content_y keeps its old value. A 100 box with 60 of
  // content gives -20 in mode 2 and -40 in mode 3.
  if (box - c >= 1 || style_value::read(s.overflow_y) <= overflow_hidden)
    layout->content_y = mode == 2 ? -(box - c) / 2 : mode == 3 ? c - box : 0;
  return true;
}

}  // namespace html
