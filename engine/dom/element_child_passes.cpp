// The passes that carry one operation down to every element child, each child once.
#include "engine/dom/element_child_pass.h"

#include "engine/dom/not_available.h"
#include "engine/foundation/event_behavior.h"

namespace html {

seen_elements::seen_elements(int element_children) {
  if (element_children > list_limit) set_ = new tool::hash_table<const void*, bool>(32);
}

seen_elements::~seen_elements() { delete set_; }

bool seen_elements::first_time(const element* e) {
  if (set_) {
    bool added = false;
    set_->get_or_add(e, &added);
    return added;
  }
  for (const element* s : list_)
    if (s == e) return false;
  list_.push(e);
  return true;
}

bool element::broadcast_event(view* v, event_behavior& e) {
  tool::handle<element> hold(this);
  bool source = e.get_source() == static_cast<event_target*>(this);
  if (!source && handle_behavior_event(v, e)) return true;
  for_each_unseen_child(this, [&](element* child) {
    tool::handle<element> held(child);
    child->broadcast_event(v, e);
  });
  return false;
}

void element::update_prototype(view* v) {
  tool::handle<element> hold(this);
  // Only a resolved style can set "prototype" or "aspect"; reading them comes with the
  // style record's script bindings.
  if (!used_style(v).is_null())
    operation_not_available("html::element::update_prototype (style prototype and aspect)");
  for_each_unseen_child(this, [&](element* child) {
    if (child->is_document()) return;
    tool::handle<element> held(child);
    child->update_prototype(v);
  });
}

}  // namespace html
