/*
 * Implements behavior, primitive and command events: their construction, the copies that clone
 * makes, their type tokens and their names. Each destructor calls detach_proxy first, while the
 * derived fields still exist. is_of_type also accepts the base event's token.
 */
#include "engine/foundation/event_behavior.h"

#include <new>

namespace html {

namespace {
const char behavior_tag = 0, command_tag = 0;
}

event_behavior::event_behavior(event_target* from, event_target* t, uint32_t c, uint32_t why)
    : event(t, c), source(from), reason(why) {}

// Only the code, the name and the namespace are applied to the record. The group and the sinking
// flag reach the caller through `parsed`.
event_behavior::event_behavior(event_target* from, event_target* t, tool::wchars text, parsed_event_name* parsed)
    : event(t, 0), source(from) {
  parsed_event_name p = parse_event_name(text);
  code = uint32_t(p.code);
  name = p.name;
  ns = p.ns;
  if (parsed) *parsed = p;
}

event_behavior::event_behavior(const event_behavior& other)
    : event(other),
      source(other.source),
      reason(other.reason),
      name(other.name),
      extra_word(uint16_t(other.extra_word & 0xFF)),
      bubbles(other.bubbles) {}

event_behavior::~event_behavior() { detach_proxy(); }

const void* event_behavior::class_id() { return &behavior_tag; }
const void* event_behavior::type_id() const { return class_id(); }
bool event_behavior::is_of_type(const void* token) const { return token == class_id() || event::is_of_type(token); }
event* event_behavior::clone() const { return new (std::nothrow) event_behavior(*this); }

tool::ustring event_behavior::get_name() const {
  // A custom event reports the name it was built from. Other events look up the name-table row for
  // their group, code and reason.
  if (get_code() == behavior_custom) return name;
  return event::get_name();
}

bool event_behavior::get_bubbles() const {
  // Only the low byte counts. The value 255 leaves the choice to the code: load (30) and error
  // (31) stay at their target, and other codes bubble. Any other nonzero byte bubbles.
  uint32_t b = bubbles & 0xFF;
  if (b == bubbles_by_code) return get_code() != behavior_load && get_code() != behavior_error;
  return b != 0;
}

event_primitive::~event_primitive() { detach_proxy(); }
event* event_primitive::clone() const { return new (std::nothrow) event_primitive(*this); }

event_command::event_command(event_target* t, event_target* command_owner) : event(t, 0), owner(command_owner) {}

event_command::event_command(const event_command& other)
    : event(other), owner(other.owner), command(other.command), result(other.result) {}

event_command::~event_command() { detach_proxy(); }

const void* event_command::class_id() { return &command_tag; }
const void* event_command::type_id() const { return class_id(); }
bool event_command::is_of_type(const void* token) const { return token == class_id() || event::is_of_type(token); }
event* event_command::clone() const { return new (std::nothrow) event_command(*this); }

tool::ustring event_command::get_name() const {
  switch (get_code()) {
    case 0: return tool::ustring(u"check:") + command;
    case 1: return tool::ustring(u"exec:") + command;
    // Codes other than 0 and 1 have no name.
    default: return tool::ustring();
  }
}

}  // namespace html
