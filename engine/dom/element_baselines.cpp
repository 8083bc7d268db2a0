// Where the baseline of an element lies, for inline layout: from the lines of its
// in-flow children, from a line break's font, or from its box.
#include "engine/dom/element.h"
#include "engine/dom/names/tags.h"
#include "engine/view/view.h"

namespace html {

namespace {

int_sides layers(const layout_data& l) { return l.margin + l.border + l.padding + l.scrollbar + l.extra; }

// An element that scrolls vertically keeps its lines to itself.
bool scrolls_lines(const element* e, view* v) {
  return style_value::read(e->used_style(v).overflow_y) > 0;
}

}  // namespace

bool element::line_metrics(view* v, int& ascent, int& descent, int& line) {
  if (scrolls_lines(this, v)) return false;
  if (tag_id() == tag::t_br) {
    if (!v) return false;
    ascent = 0;
    return v->font_line_metrics(used_style(v), descent, line);
  }
  // The last line is the one of the last in-flow child that has lines.
  for (element* c = last_element_child(); c; c = prev_element_child(c)) {
    if (!c->is_in_flow(v) || !c->line_metrics(v, ascent, descent, line)) continue;
    ascent += c->offset_from(v, this).y;
    descent += layers(*c->layout).bottom;
    return true;
  }
  return false;
}

bool element::first_line_metrics(view* v, int& ascent, int& descent, int& line) {
  if (scrolls_lines(this, v)) return false;
  for (element* c = first_element_child(); c; c = next_element_child(c)) {
    if (!c->is_in_flow(v) || !c->first_line_metrics(v, ascent, descent, line)) continue;
    ascent += c->offset_from(v, this).y;
    return true;
  }
  return false;
}

void element::baseline_metrics(view* v, int& top, int& bottom, int& height) {
  top = bottom = height = 0;
  const int_sides edges = layers(*layout);
  switch (style_value::read(used_style(v).vertical_align)) {
    case 0:
    case 4:
    case 5:
    case 6: {
      int ascent = 0, descent = 0, line = 0;
      if (line_metrics(v, ascent, descent, line)) {
        top = edges.top + line + ascent;
        bottom = (descent - line > 0 ? descent - line : 0) + edges.bottom;
        if (can_scroll_content(v)) {
          height = height_for(v, int_unset) + edges.top + edges.bottom;
          if (top + bottom < height) top = height - bottom;
        }
      } else {
        top = height_for(v, int_unset) + vertical_extras(v) + layout->baseline_top;
        bottom = layout->baseline_bottom;
      }
      return;
    }
    case 1:
    case 2:
    case 3:
    case 7:
    case 8: height = height_for(v, int_unset) + vertical_edges(v); return;
    default: return;
  }
}

}  // namespace html
