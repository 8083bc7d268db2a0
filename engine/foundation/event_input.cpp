/*
 * Builds the five input event kinds and gives each the same identity scheme. class_id is the
 * address of the kind's own tag object, and type_id returns it. is_of_type accepts that token or
 * defers to the base event, and clone copies the event onto the heap. Mouse events also record
 * which input device produced the current system message, and can turn their button word into a
 * button number.
 */
#include "engine/foundation/event_input.h"

#include <new>

#include "engine/foundation/system_imports.h"

namespace html {

namespace {

// Only the addresses matter: each tag is a distinct object, so its address is a token no other
// kind shares. The zero values are never read.
const char mouse_tag = 0, key_tag = 0, focus_tag = 0, scroll_tag = 0, gesture_tag = 0;

// The device that produced the current input message; 0 when the system cannot say.
uint32_t current_input_device() {
  // Two 32-bit words, the shape of the record the Windows call fills in; only the device type is
  // returned.
  struct input_message_source {
    uint32_t device_type;
    uint32_t origin_id;
  };
  using get_source_fn = int (*)(input_message_source*);
  // Static, so the lookup in user32.dll is set up once per process. When no function is found, or
  // the call reports failure, the device reads as 0.
  static mswin::func_proxy<get_source_fn> get_source(u"user32.dll", "GetCurrentInputMessageSource");
  get_source_fn fn = get_source.function();
  input_message_source source{0, 0};
  if (!fn || !fn(&source)) return 0;
  return source.device_type;
}

template <typename K>
event* heap_copy(const K& e) {
  // Nothrow allocation: on failure clone returns null rather than throwing, so callers of clone
  // have to check its result.
  return new (std::nothrow) K(e);
}

}  // namespace

// Mouse.

event_mouse::event_mouse(event_target* t, uint32_t c, point pt, uint32_t button_state, uint32_t keys)
    : event(t, c), pos(pt), view_pos(pt), buttons(button_state), device_type(current_input_device()) {
  // keyboard_state belongs to the base event, whose constructor does not take it, so it is set in
  // the body.
  keyboard_state = keys;
}

// is_on_icon and dragging_mode also keep their defaults, so a copy carries none of the cursor or
// drag state a host handed back.
event_mouse::event_mouse(const event_mouse& other)
    : event(other), pos(other.pos), view_pos(other.view_pos), buttons(other.buttons), device_type(other.device_type) {}

event_mouse::~event_mouse() { detach_proxy(); }

const void* event_mouse::class_id() { return &mouse_tag; }
const void* event_mouse::type_id() const { return class_id(); }
bool event_mouse::is_of_type(const void* token) const { return token == class_id() || event::is_of_type(token); }
event* event_mouse::clone() const { return heap_copy(*this); }

uint32_t event_mouse::get_button_number() const {
  // Codes above 5 have no button number; in the name table, codes 0 to 5 are the enter, leave,
  // move, up, down and double-click events.
  if (get_code() > 5) return unset_number;
  // The lowest set bit of the low byte wins: buttons 0x04 gives 3, 0x06 gives 2, and an empty low
  // byte gives 0.
  uint32_t low = buttons & 0xFF;
  for (uint32_t bit = 0; bit < 8; ++bit)
    if (low & (1u << bit)) return bit + 1;
  return 0;
}

// Key.

event_key::event_key(event_target* t, uint32_t c, uint32_t key, uint32_t keys) : event(t, c), key_code(key) {
  keyboard_state = keys;
}

// Unlike the mouse copy, this copy keeps every field, the companion words included.
event_key::event_key(const event_key& other) : event(other), key_code(other.key_code), companion(other.companion) {}

event_key::~event_key() { detach_proxy(); }

const void* event_key::class_id() { return &key_tag; }
const void* event_key::type_id() const { return class_id(); }
bool event_key::is_of_type(const void* token) const { return token == class_id() || event::is_of_type(token); }
event* event_key::clone() const { return heap_copy(*this); }

// Focus.

event_focus::event_focus(event_target* t, uint32_t c, uint32_t why) : event(t, c), cause(why) {}

event_focus::event_focus(const event_focus& other) : event(other), flags{other.flags[0], other.flags[1]}, cause(other.cause) {}

event_focus::~event_focus() { detach_proxy(); }

const void* event_focus::class_id() { return &focus_tag; }
const void* event_focus::type_id() const { return class_id(); }
bool event_focus::is_of_type(const void* token) const { return token == class_id() || event::is_of_type(token); }
event* event_focus::clone() const { return heap_copy(*this); }

// Scroll.

event_scroll::event_scroll(event_target* t, uint32_t c, int at, bool is_vertical, uint32_t from, uint32_t why)
    : event(t, c), position(at), vertical(is_vertical ? 1 : 0), source(from), reason(why) {}

event_scroll::event_scroll(const event_scroll& other)
    : event(other), position(other.position), vertical(other.vertical), source(other.source), reason(other.reason) {}

event_scroll::~event_scroll() { detach_proxy(); }

const void* event_scroll::class_id() { return &scroll_tag; }
const void* event_scroll::type_id() const { return class_id(); }
bool event_scroll::is_of_type(const void* token) const { return token == class_id() || event::is_of_type(token); }
event* event_scroll::clone() const { return heap_copy(*this); }

// Gesture.

event_gesture::event_gesture(event_target* t, uint32_t c, point pt, uint32_t gesture_flags)
    : event(t, c), pos(pt), view_pos(pt), flags(gesture_flags) {}

event_gesture::event_gesture(const event_gesture& other)
    : event(other),
      pos(other.pos),
      view_pos(other.view_pos),
      flags(other.flags),
      reason(other.reason),
      delta_time(other.delta_time),
      delta_xy(other.delta_xy),
      delta_v(other.delta_v) {}

event_gesture::~event_gesture() { detach_proxy(); }

const void* event_gesture::class_id() { return &gesture_tag; }
const void* event_gesture::type_id() const { return class_id(); }
bool event_gesture::is_of_type(const void* token) const { return token == class_id() || event::is_of_type(token); }
event* event_gesture::clone() const { return heap_copy(*this); }

}  // namespace html
