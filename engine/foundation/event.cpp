/*
 * Holds the modifier word that new events copy, along with the base event's copy constructor, type
 * identity and names. An event and its event_proxy point at each other. attach links them, and
 * detach_proxy hands the proxy a clone while the record is still whole. Whichever side is
 * destroyed first clears the other's pointer.
 */
#include "engine/foundation/event.h"

#include <atomic>

namespace html {

namespace {
// Relaxed ordering is enough because only this word is shared; no other data is published with it.
std::atomic<uint32_t> keyboard_state_word{0};
// Only its address is used, as the base event's type token.
const char event_tag = 0;
}  // namespace

uint32_t current_keyboard_state() { return keyboard_state_word.load(std::memory_order_relaxed); }
void set_current_keyboard_state(uint32_t state) { keyboard_state_word.store(state, std::memory_order_relaxed); }

event::event(event_target* t, uint32_t code_word)
    : code(code_word), target(t), keyboard_state(current_keyboard_state()) {}

event::event(const event& other)
    : tool::resource(),
      code(other.code),
      target(other.target),
      data(other.data),
      keyboard_state(other.keyboard_state),
      cancelable(other.cancelable),
      ns(other.ns) {}

event::~event() {
  // The kinds have detached the proxy already; a partly destroyed record cannot be copied.
  if (proxy) proxy->live = nullptr;
}

void event::detach_proxy() {
  if (!proxy) return;
  event_proxy* p = proxy;
  proxy = nullptr;
  // The pointer is cleared before the callback, so the record's destructor finds no proxy left to
  // unlink.
  p->on_event_destroyed();
}

const void* event::class_id() { return &event_tag; }
const void* event::type_id() const { return class_id(); }
bool event::is_of_type(const void* token) const { return token == class_id(); }

tool::ustring event::get_name() const { return event_name_of(get_group(), int(get_code()), get_reason()); }

tool::ustring event::get_full_name() const {
  tool::ustring out;
  if (code & event_sinking) out.append(u'~');
  out += get_name();
  if (!ns.is_empty()) {
    out.append(u'.');
    out += ns;
  }
  return out;
}

event_proxy::~event_proxy() {
  if (live) live->proxy = nullptr;
}

void event_proxy::attach(event* e) {
  if (live) live->proxy = nullptr;
  clone.release();
  live = e;
  if (e) e->proxy = this;
}

void event_proxy::on_event_destroyed() {
  if (!live) return;
  // The clone is null when memory runs out, and current() then returns null.
  event* copy = live->clone();
  live = nullptr;
  clone = copy;
}

}  // namespace html
