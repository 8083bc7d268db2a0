// The window part of views and hosted windows, and the behavior that hosts a child
// window inside an element.
#pragma once

#include "engine/foundation/ctl.h"
#include "engine/foundation/gui_view.h"

namespace html {

// The state every window keeps; the window host adds geometry, refresh and painting.
class iwindow {
public:
  virtual ~iwindow() = default;
  void set_kind(uint32_t k) { kind = k; }
  // Kinds 1, 2 and 3 are pop-up windows of the view.
  bool is_popup_kind() const { return kind == 1 || kind == 2 || kind == 3; }
  void set_owner(void* o) { owner = o; }
  void* get_owner() const { return owner; }
  // Tri-state bytes: 255 is unset.
  static constexpr uint8_t unset = 255;
  bool first_option_set() const { return first_option != unset && first_option != 0; }
  void set_second_option(uint8_t v) { second_option = v; }
  bool second_option_set() const { return second_option != unset && second_option != 0; }
  // Answers true when the state changed (the window hears of it).
  bool set_state(uint32_t s) {
    if (s == state) return false;
    state = s;
    on_state_changed();
    return true;
  }
  uint32_t get_state() const { return state; }
  int answer_ten() const { return 10; }

  uint32_t kind = 0;
  void* owner = nullptr;
  void* user_pointer = nullptr;
  uint8_t first_option = unset;
  uint8_t second_option = unset;
  uint32_t state = 0;

protected:
  virtual void on_state_changed() {}
};

namespace behavior {

class windowed : public ctl, public iwindow {
public:
  static constexpr uint32_t hosted_window_kind = 4;
  // Registers the window with the view and marks the element as hosting it.
  windowed(gui_view* view, hwnd_t window, event_target* element, uint32_t mask);

  tool::string get_name() const override { return tool::string(" window"); }
  int get_type() const override { return ctl_window; }
  void detach(gui_view* view, event_target* element) override;
  bool get_window_interface(iwindow*& out) override {
    out = this;
    return true;
  }
  bool get_window(hwnd_t& out) const {
    out = window;
    return true;
  }

  hwnd_t window;
  event_target* element;
};

}  // namespace behavior
}  // namespace html
