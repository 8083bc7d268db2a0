// Two-phase routing of mouse and key events through a view: the view and its
// window-level behaviors first, then every element from the outermost ancestor down to
// the target (sinking), then back up (bubbling), then the window level and the view
// again. Passes never stop early: later receivers see the handled bit.
#include "engine/foundation/ctl.h"
#include "engine/foundation/event_input.h"
#include "engine/foundation/gui_view.h"

namespace html {

namespace {

using target_handle = tool::handle<event_target>;

// The deepest element on the routing chain above which nothing is disabled.
event_target* effective_target(event_target* t) {
  tool::array<event_target*> chain;
  for (event_target* e = t; e; e = e->routing_parent()) chain.push(e);
  event_target* found = nullptr;
  for (int i = chain.length() - 1; i >= 0; --i) {
    if (chain[i]->is_disabled()) break;
    found = chain[i];
  }
  return found;
}

struct mouse_route {
  static constexpr uint32_t group = group_mouse;
  static bool to_handler(event_handler& h, gui_view* v, event_target* t, event& e) {
    return h.handle_mouse(v, t, static_cast<event_mouse&>(e));
  }
  static bool to_element(gui_view* v, event_target* el, event& e) {
    auto& m = static_cast<event_mouse&>(e);
    m.pos = el->view_to_local(m.view_pos);
    return el->on_mouse(v, m);
  }
};

struct key_route {
  static constexpr uint32_t group = group_key;
  static bool to_handler(event_handler& h, gui_view* v, event_target* t, event& e) {
    return h.handle_key(v, t, static_cast<event_key&>(e));
  }
  static bool to_element(gui_view* v, event_target* el, event& e) {
    return el->on_key(v, static_cast<event_key&>(e));
  }
};

template <typename route>
void offer_window_level(gui_view& view, event_target* t, event& e) {
  for (tool::handle<ctl> b = view.window_behaviors; b;) {
    if ((b->subscription & route::group) && route::to_handler(*b, &view, t, e)) e.code |= event_handled;
    tool::handle<ctl> next = b->next;  // a receiver may unlink b
    b = next;
  }
}

template <typename route>
bool run_frame(gui_view& view, event_target* t, event& e) {
  target_handle hold(t);
  // The elements of this view from the target up; a non-bubbling event only visits
  // the target itself in each pass.
  tool::array<target_handle> path;
  if (e.get_bubbles()) {
    for (event_target* el = t; el && el->attached_view() == &view; el = el->parent_target()) path.push(el);
  } else {
    path.push(hold);
  }

  e.code |= event_sinking;
  if (route::to_handler(view, &view, t, e)) e.code |= event_handled;
  offer_window_level<route>(view, t, e);
  for (int i = path.length() - 1; i >= 0; --i)
    if (route::to_element(&view, path[i].ptr(), e)) e.code |= event_handled;

  e.code &= ~event_sinking;
  for (int i = 0; i < path.length(); ++i)
    if (route::to_element(&view, path[i].ptr(), e)) e.code |= event_handled;
  offer_window_level<route>(view, t, e);
  if (route::to_handler(view, &view, t, e)) e.code |= event_handled;
  return (e.code & event_handled) != 0;
}

}  // namespace

bool gui_view::dispatch_mouse_event(event_target* target, event_mouse& e) {
  if (!target || target->attached_view() != this) return false;
  target_handle root = events_root.lock();
  if (root && !root->contains(target)) target = root.ptr();
  event_target* effective = effective_target(target);
  if (!effective) return false;
  return run_frame<mouse_route>(*this, effective, e);
}

bool gui_view::dispatch_key_event(event_target* target, event_key& e, bool effective) {
  target_handle root = events_root.lock();
  if (root && e.get_bubbles() && (!target || !root->contains(target))) {
    if (run_frame<key_route>(*this, root.ptr(), e)) return true;
  }
  if (effective && e.get_bubbles()) target = target ? effective_target(target) : nullptr;
  if (!target) return false;
  return run_frame<key_route>(*this, target, e);
}

}  // namespace html
