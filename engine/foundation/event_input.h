// Event kinds of user input: mouse, key, focus, scroll and gesture.
#pragma once

#include "engine/foundation/cursor.h"
#include "engine/foundation/event.h"

namespace html {

// Mouse input that also carries what a host handler may hand back: a cursor, whether the pointer
// is on an icon, and a dragging target and mode.
class event_mouse final : public event {
public:
  // Position and view position both start at `pt`; the device type is asked of the system.
  event_mouse(event_target* target, uint32_t code, point pt, uint32_t buttons, uint32_t keyboard_state);
  // A blank event with no target and code 0; it still asks the system for the device type.
  event_mouse() : event_mouse(nullptr, 0, {}, 0, 0) {}
  // Copies the positions, buttons and device type; cursor and dragging start empty.
  event_mouse(const event_mouse& other);
  ~event_mouse() override;

  const void* type_id() const override;
  bool is_of_type(const void* token) const override;
  std::string_view type_name() const override { return "event_mouse"; }
  static const void* class_id();
  event* clone() const override;

  uint32_t get_group() const override { return group_mouse; }
  point get_position() const override { return pos; }
  point get_view_position() const override { return view_pos; }
  uint32_t get_button_state() const override { return buttons; }
  // For codes above 5 this is unset_number. Otherwise it is the 1-based index of the lowest set
  // bit in the low byte, or 0 when that byte is empty.
  uint32_t get_button_number() const override;
  // The signed low word of the button state in notches of 120.
  float get_wheel_delta() const override { return float(int16_t(buttons & 0xFFFF)) / 120.0f; }
  bool get_is_on_icon() const override { return is_on_icon != 0; }
  uint32_t get_device_type() const override { return device_type; }
  // Always succeeds, and set_dragging_mode always accepts, so a caller never sees a missing
  // dragging mode.
  bool get_dragging_mode(uint32_t& out) const override {
    out = dragging_mode;
    return true;
  }
  bool set_dragging_mode(uint32_t mode) override {
    dragging_mode = mode;
    return true;
  }
  // Answers true for every target, null included.
  bool is_target(const event_target*) const override { return true; }

  point pos;
  point view_pos;
  uint32_t buttons = 0;
  // Empty unless a host procedure names a stock cursor while handling the event.
  tool::handle<gool::cursor> cursor;
  uint32_t device_type = 0;
  uint32_t is_on_icon = 0;
  // Replaced by the host's dragging handle whenever a host handles the event, even when that
  // handle is null.
  tool::handle<event_target> dragging;
  uint32_t dragging_mode = 0;
};

// Five words kept beside a key event and read outside the record.
struct key_companion {
  uint32_t first = 0;
  tool::handle<tool::resource> object;
  // The one companion word that starts at unset_number rather than zero or null.
  uint32_t third = unset_number;
  uint32_t fourth = 0;
  void* pointer = nullptr;
};

// Key input: a key code beside the base event's code and keyboard_state. A host procedure may
// rewrite both key_code and keyboard_state.
class event_key final : public event {
public:
  event_key(event_target* target, uint32_t code, uint32_t key_code, uint32_t keyboard_state);
  event_key(const event_key& other);
  ~event_key() override;

  const void* type_id() const override;
  bool is_of_type(const void* token) const override;
  std::string_view type_name() const override { return "event_key"; }
  static const void* class_id();
  event* clone() const override;

  uint32_t get_group() const override { return group_key; }
  uint32_t get_key_code() const override { return key_code; }

  uint32_t key_code;
  key_companion companion;
};

// A focus change whose cause get_reason reports. A host may cancel it through the cancel word,
// which adds event_cancelled to the code.
class event_focus final : public event {
public:
  event_focus(event_target* target, uint32_t code, uint32_t cause);
  event_focus(const event_focus& other);
  ~event_focus() override;

  const void* type_id() const override;
  bool is_of_type(const void* token) const override;
  std::string_view type_name() const override { return "event_focus"; }
  static const void* class_id();
  event* clone() const override;

  uint32_t get_group() const override { return group_focus; }
  // The cause is stored unsigned and returned as int, so a cause above INT_MAX comes back
  // negative.
  int get_reason() const override { return int(cause); }

  bool flags[2] = {false, false};  // set and read by the focus code
  uint32_t cause;
};

// A scroll notice. It overrides get_bubbles to report false, which none of the other input kinds
// here do.
class event_scroll final : public event {
public:
  event_scroll(event_target* target, uint32_t code, int position, bool vertical, uint32_t source, uint32_t reason);
  event_scroll(const event_scroll& other);
  ~event_scroll() override;

  const void* type_id() const override;
  bool is_of_type(const void* token) const override;
  std::string_view type_name() const override { return "event_scroll"; }
  static const void* class_id();
  event* clone() const override;

  uint32_t get_group() const override { return group_scroll; }
  int get_reason() const override { return int(reason); }
  int get_scroll_position() const override { return position; }
  bool get_bubbles() const override { return false; }

  int position;
  // 1 or 0, converted from the constructor's bool.
  uint32_t vertical;
  uint32_t source;
  uint32_t reason;
};

// Gesture input. The reason and the three deltas start at zero, and a host that handles the event
// gives back only flags.
class event_gesture final : public event {
public:
  event_gesture(event_target* target, uint32_t code, point pt, uint32_t flags);
  event_gesture(const event_gesture& other);
  ~event_gesture() override;

  const void* type_id() const override;
  bool is_of_type(const void* token) const override;
  std::string_view type_name() const override { return "event_gesture"; }
  static const void* class_id();
  event* clone() const override;

  uint32_t get_group() const override { return group_gesture; }
  // The reason is stored unsigned and read back signed, so a negative reason returns as the same
  // int.
  void set_reason(int r) override { reason = uint32_t(r); }
  int get_reason() const override { return int(reason); }
  point get_position() const override { return pos; }
  point get_view_position() const override { return view_pos; }

  point pos;
  point view_pos;
  uint32_t flags;
  uint32_t reason = 0;
  uint32_t delta_time = 0;
  uint32_t delta_xy = 0;
  // The only 64-bit field; it goes to the host with the other deltas.
  uint64_t delta_v = 0;
};

}  // namespace html
