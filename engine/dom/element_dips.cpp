// Positions and sizes of an element in device-independent pixels (1/96 in), for the
// script bindings. Each measures the element first.
#include "engine/dom/document.h"
#include "engine/dom/element.h"
#include "engine/dom/pixels.h"
#include "engine/view/view.h"

#include <cmath>

namespace html {

namespace {

// Lays the element out only when it has no layout yet, so the layout record that the getters below
// read has been filled.
void measured(element* e, view* v) {
  if (!e->has_layout()) e->ensure_layout(v);
}

// Divides by the view's pixels per inch on each axis and truncates toward zero. For example, x =
// 151 at 144 ppi gives 151 * 96 / 144 = 100.67, which becomes 100. Without a view the point is
// returned unchanged.
point to_dips(view* v, point p) {
  if (!v) return p;
  return point{int(float(p.x) * 96.0f / v->pixels_per_inch(false)),
               int(float(p.y) * 96.0f / v->pixels_per_inch(true))};
}

// Converts only when the view scales. Otherwise the values stay in device pixels, unlike the
// scroll getters, which call to_dips directly.
point to_dips_if_scaled(view* v, point p) { return v && v->scales() ? to_dips(v, p) : p; }

point size_of(const int_rect& r) { return point{r.width(), r.height()}; }

}  // namespace

point element::position_dips(view* v) {
  measured(this, v);
  return to_dips_if_scaled(v, position());
}

point element::size_dips(view* v) {
  measured(this, v);
  return to_dips_if_scaled(v, size_of(content_origin(v)));
}

point element::box_size_dips(view* v) {
  measured(this, v);
  return to_dips_if_scaled(v, size_of(get_border_box(4, v)));
}

// Any position but static counts here, relative included.
element* element::nearest_positioned_container(view* v) const {
  // Climbs by surface_element rather than by parent, so a fixed or absolute ancestor jumps to its
  // own container. When the climb finds nothing, the view's document is the answer.
  for (element* e = parent.ptr(); e; e = e->surface_element(v))
    if (e->used_style(v).position_kind() != position_static || e->is_table_section() ||
        e->is_table_like(v) || e->is_document())
      return e;
  return v ? v->doc() : nullptr;
}

point element::position_in_container_dips(view* v) {
  measured(this, v);
  int_rect box = get_border_box(4, v);
  point p{box.left, box.top};
  // Both boxes are of kind 4, which is document coordinates, so the difference is the border-box
  // offset from the container's border box.
  if (element* c = nearest_positioned_container(v)) {
    int_rect outer = c->get_border_box(4, v);
    p = point{p.x - outer.left, p.y - outer.top};
  }
  return to_dips_if_scaled(v, p);
}

point element::scroll_offset_dips(view* v) {
  measured(this, v);
  return to_dips(v, scroll_offset());
}

void element::set_scroll_offset_dips(view* v, int x, int y) {
  measured(this, v);
  // Uses 96 on both axes without a view, which makes dips equal to pixels. Each axis is rounded to
  // the nearest pixel, and the conversion happens whether or not the view scales.
  float ppi_x = v ? v->pixels_per_inch(false) : 96.0f, ppi_y = v ? v->pixels_per_inch(true) : 96.0f;
  scrollbars_hook(v, int(std::lround(dips_to_pixels(float(x), ppi_x))),
                  int(std::lround(dips_to_pixels(float(y), ppi_y))), false);
}

point element::scroll_content_size_dips(view* v) {
  measured(this, v);
  html::scroll_info info;
  scroll_info(v, info);
  return to_dips(v, size_of(info.content));
}

}  // namespace html
