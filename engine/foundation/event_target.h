// The part of an element that events, behaviors and requests work with. The document
// model's element implements it; the foundation never needs more of an element.
//
// The element derives from this part beside its tool::resource base and answers add_ref
// and release with that base's count, so one count keeps it alive.
//
// The host sees an element as an opaque handle: the address of this part. The
// embedding API turns such a handle back into the element it belongs to.
#pragma once

#include <cstdint>

#include "engine/foundation/string.h"
#include "engine/foundation/weak.h"

namespace qjs {
struct hvalue;
}

namespace html {

class gui_view;
class event_mouse;
class event_key;

struct point {
  int x = 0;
  int y = 0;
  friend bool operator==(point a, point b) { return a.x == b.x && a.y == b.y; }
};

class event_target : public tool::weakable {
public:
  // The element's own reference count (its tool::resource part).
  virtual long add_ref() = 0;
  virtual long release() = 0;

  // The DOM parent, null at the root.
  virtual event_target* parent_target() const = 0;
  // For an element shown in a popup the popup's owner, else the DOM parent.
  virtual event_target* routing_parent() const = 0;
  // The view that shows the element, null when it is not attached to one.
  virtual gui_view* attached_view() const = 0;
  // UI state 0x80 (disabled) or a computed "-disabled" other than false.
  virtual bool is_disabled() const = 0;
  virtual bool is_read_only() const = 0;
  // A view position in the element's own coordinates.
  virtual point view_to_local(point view_pos) const = 0;
  // Offers an event to the element's behaviors and listeners; true when handled.
  virtual bool on_mouse(gui_view* view, event_mouse& e) = 0;
  virtual bool on_key(gui_view* view, event_key& e) = 0;
  // Width and height of the element's box as the element reports them.
  virtual point box_size() const = 0;
  // The text of an attribute, empty when absent.
  virtual tool::ustring attribute_text(int atom) const = 0;
  // Element flag 0x20: the element hosts a child window.
  // The script object that stands for the target in the script context; false when
  // it has none.
  virtual bool target_script_object(void* context, qjs::hvalue& out) = 0;
  virtual void set_hosts_window(bool hosts) = 0;

  // True when `t` is the same element as this one or lies below it.
  bool contains(const event_target* t) const {
    for (; t; t = t->parent_target())
      if (t == this) return true;
    return false;
  }

protected:
  ~event_target() override = default;
};

inline void* host_handle(event_target* t) { return t; }
inline event_target* from_host_handle(void* h) { return static_cast<event_target*>(h); }

}  // namespace html
