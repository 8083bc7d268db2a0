// The element as an event target: the part events, behaviors and the host work with.
#include "engine/dom/element.h"

#include "engine/foundation/ctl.h"
#include "engine/view/view.h"

namespace html {

event_target* element::parent_target() const { return parent.ptr(); }

// An owner set for the element stands in for the parent while it is connected.
event_target* element::routing_parent() const {
  element* owner = ui_owner.ptr();
  if (owner && owner->is_connected()) return owner;
  return parent.ptr();
}

gui_view* element::attached_view() const { return get_view(); }

point element::view_to_local(point view_pos) const {
  return untransform_point(get_view(), view_pos.x, view_pos.y);
}

bool element::on_mouse(gui_view* v, event_mouse& e) {
  for (ctl* b = behaviors.ptr(); b; b = b->next.ptr())
    if (b->handle_mouse(v, this, e)) return true;
  return false;
}

bool element::on_key(gui_view* v, event_key& e) {
  for (ctl* b = behaviors.ptr(); b; b = b->next.ptr())
    if (b->handle_key(v, this, e)) return true;
  return false;
}

point element::box_size() const { return point{layout->width, layout->height}; }

tool::ustring element::attribute_text(int atom) const {
  tool::ustring out;
  atts.get(atom, out);
  return out;
}

void element::set_hosts_window(bool hosts) {
  if (hosts) flags |= element_flag::hosts_window;
  else flags &= ~element_flag::hosts_window;
}

}  // namespace html
