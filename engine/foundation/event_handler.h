// The eight-entry event interface of views and behaviors; each entry answers true when
// it handled the event. The base handles nothing.
#pragma once

namespace html {

class gui_view;
class event_target;
class event_gesture;
class event_exchange;
class event_behavior;
class event_scroll;
class event_command;
class event_focus;
class event_key;
class event_mouse;

class event_handler {
public:
  virtual ~event_handler() = default;
  virtual bool handle_gesture(gui_view*, event_target*, event_gesture&) { return false; }
  virtual bool handle_exchange(gui_view*, event_target*, event_exchange&) { return false; }
  virtual bool handle_behavior_event(gui_view*, event_target*, event_behavior&) { return false; }
  virtual bool handle_scroll(gui_view*, event_target*, event_scroll&) { return false; }
  virtual bool handle_command(gui_view*, event_target*, event_command&) { return false; }
  virtual bool handle_focus(gui_view*, event_target*, event_focus&) { return false; }
  virtual bool handle_key(gui_view*, event_target*, event_key&) { return false; }
  virtual bool handle_mouse(gui_view*, event_target*, event_mouse&) { return false; }
};

}  // namespace html
