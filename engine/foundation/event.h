// The event record every input, focus, scroll, drag-and-drop, gesture, command and
// behavior notification travels in, with its code word, groups and names.
#pragma once

#include <cstdint>

#include "engine/foundation/event_target.h"
#include "engine/foundation/resource.h"
#include "engine/foundation/string.h"
#include "engine/foundation/value.h"

namespace html {

// Event groups: one bit each; the same bits form a behavior's subscription mask.
enum event_group : uint32_t {
  group_mouse = 0x0001,
  group_key = 0x0002,
  group_focus = 0x0004,
  group_scroll = 0x0008,
  group_timer = 0x0010,
  group_size = 0x0020,
  group_draw = 0x0040,
  group_data_arrived = 0x0080,
  group_behavior_event = 0x0100,
  group_method_call = 0x0200,
  group_script_call = 0x0400,
  group_exchange = 0x1000,
  group_gesture = 0x2000,
  group_command = 0x8000,
};

// Bits of the code word beside the 12-bit code.
constexpr uint32_t event_code_mask = 0xFFF;
constexpr uint32_t event_sinking = 0x8000;
constexpr uint32_t event_handled = 0x10000;
constexpr uint32_t event_cancelled = 0x20000;

constexpr uint32_t unset_number = 0x80000000u;

// The modifier state the window host keeps from its input messages; new events copy it.
uint32_t current_keyboard_state();
void set_current_keyboard_state(uint32_t state);

class event_proxy;

class event : public tool::resource {
public:
  event(event_target* target, uint32_t code);
  // Copies everything but the extra handle and the proxy.
  event(const event& other);
  event& operator=(const event&) = delete;
  ~event() override;

  const void* type_id() const override;
  bool is_of_type(const void* token) const override;
  std::string_view type_name() const override { return "event"; }
  static const void* class_id();

  // A heap copy with its own count; null when memory runs out.
  virtual event* clone() const = 0;

  virtual uint32_t get_group() const { return 0; }
  virtual uint32_t get_code() const { return code & event_code_mask; }
  virtual uint32_t get_code_word() const { return code & ~event_cancelled; }
  virtual void set_reason(int) {}
  virtual int get_reason() const { return -1; }
  virtual void set_source(event_target*) {}
  virtual event_target* get_source() const { return nullptr; }
  virtual void set_data(const tool::value& v) { data = v; }
  virtual tool::value get_data() const { return data; }
  virtual tool::ustring get_name() const;
  virtual tool::ustring get_ns() const { return ns; }
  // "~" for the sinking phase, then the name, then "." and the namespace when there is one.
  virtual tool::ustring get_full_name() const;
  virtual void set_result(const tool::value&) {}
  virtual tool::value get_result() const { return tool::value(); }
  virtual void set_cancelable(bool c) { cancelable = c; }
  virtual bool get_cancelable() const { return cancelable; }
  virtual void set_bubbles(uint32_t) {}
  virtual bool get_bubbles() const { return true; }
  virtual void set_value(const tool::value& v) { set_data(v); }
  virtual tool::value get_value() const { return get_data(); }
  virtual tool::ustring get_command() const { return tool::ustring(); }
  virtual point get_position() const { return {}; }
  virtual point get_view_position() const { return {}; }
  virtual uint32_t get_button_state() const { return 0; }
  virtual uint32_t get_button_number() const { return unset_number; }
  virtual float get_wheel_delta() const { return 0.0f; }
  virtual bool get_is_on_icon() const { return false; }
  virtual uint32_t get_keyboard_state() const { return keyboard_state; }
  virtual uint32_t get_key_code() const { return 0; }
  virtual int get_scroll_position() const { return 0; }
  virtual uint32_t get_device_type() const { return 0; }
  virtual bool get_dragging_mode(uint32_t& out) const {
    (void)out;
    return false;
  }
  virtual bool set_dragging_mode(uint32_t) { return false; }
  // True when `t` is the event-target part of this event's target.
  virtual bool is_target(const event_target* t) const { return target && target.ptr() == t; }

  bool is_sinking() const { return (code & event_sinking) != 0; }
  // Every concrete kind calls this first in its destructor, while the record is whole,
  // so that a script object looking at it can keep a copy.
  void detach_proxy();
  bool is_handled() const { return (code & event_handled) != 0; }

  uint32_t code;
  tool::handle<event_target> target;
  tool::value data;
  uint32_t keyboard_state;
  bool cancelable = true;
  tool::handle<tool::resource> extra;  // set and read outside the record
  tool::ustring ns;
  event_proxy* proxy = nullptr;
};

// The script-side face of a record: it follows a live stack record and keeps a clone of
// it when the record goes first.
class event_proxy : public tool::resource {
public:
  event_proxy() = default;
  ~event_proxy() override;
  void attach(event* e);
  // Called by a dying record: keep a copy and forget the record.
  void on_event_destroyed();
  event* current() const { return live ? live : clone.ptr(); }

  event* live = nullptr;
  tool::handle<event> clone;
};

// The event-name table: first row in table order wins in both directions.
struct event_name_row {
  const char16_t* name;
  int length;
  uint32_t group;
  int code;
  int reason;  // -1: any
};
tool::slice<event_name_row> event_name_table();

// The name of (group, code, reason); empty when no row matches.
tool::ustring event_name_of(uint32_t group, int code, int reason);

struct parsed_event_name {
  int group = -1;
  int code = -1;
  int reason = -1;
  bool sinking = false;
  tool::ustring name;     // the custom name or the command text
  tool::ustring ns;
};
// Reads "~name.ns", "exec:cmd", "check:cmd", "query:cmd" or a custom name.
parsed_event_name parse_event_name(tool::wchars text);

}  // namespace html
