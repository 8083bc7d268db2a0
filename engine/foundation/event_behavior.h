// Behavior notifications (clicks of controls, changes, loads, custom events) and
// command events (check:/exec: requests).
#pragma once

#include "engine/foundation/event.h"

namespace html {

// Codes that are not propagated when `bubbles` is left to the code.
constexpr uint32_t behavior_load = 30;
constexpr uint32_t behavior_error = 31;
constexpr uint32_t behavior_custom = 0xF0;
constexpr uint32_t bubbles_by_code = 255;

class event_behavior : public event {
public:
  event_behavior(event_target* source, event_target* target, uint32_t code, uint32_t reason);
  // From an event name; the parsed group, sinking flag and so on go to `parsed`.
  event_behavior(event_target* source, event_target* target, tool::wchars name, parsed_event_name* parsed = nullptr);
  event_behavior(const event_behavior& other);
  ~event_behavior() override;

  const void* type_id() const override;
  bool is_of_type(const void* token) const override;
  std::string_view type_name() const override { return "event_behavior"; }
  static const void* class_id();
  event* clone() const override;

  uint32_t get_group() const override { return group_behavior_event; }
  void set_reason(int r) override { reason = uint32_t(r); }
  int get_reason() const override { return int(reason); }
  void set_source(event_target* s) override { source = s; }
  event_target* get_source() const override { return source.ptr(); }
  tool::ustring get_name() const override;
  void set_bubbles(uint32_t b) override { bubbles = b & 0xFF; }
  bool get_bubbles() const override;

  tool::handle<event_target> source;
  uint32_t reason = 0;
  tool::ustring name;
  uint16_t extra_word = 0;  // only its low byte survives a copy
  uint32_t bubbles = bubbles_by_code;
};

// A behavior event aimed at exactly its receiver.
class event_primitive final : public event_behavior {
public:
  using event_behavior::event_behavior;
  event_primitive(const event_primitive& other) = default;
  ~event_primitive() override;
  event* clone() const override;
  bool is_target(const event_target*) const override { return true; }
};

// Code 0 asks whether a command is available ("check:"), code 1 runs it ("exec:").
class event_command final : public event {
public:
  event_command(event_target* target, event_target* owner);
  event_command(const event_command& other);
  ~event_command() override;

  const void* type_id() const override;
  bool is_of_type(const void* token) const override;
  std::string_view type_name() const override { return "event_command"; }
  static const void* class_id();
  event* clone() const override;

  uint32_t get_group() const override { return group_command; }
  void set_source(event_target* s) override { owner = s; }
  event_target* get_source() const override { return owner.ptr(); }
  tool::ustring get_name() const override;
  void set_result(const tool::value& v) override { result = v; }
  tool::value get_result() const override { return result; }
  void set_value(const tool::value& v) override { set_result(v); }
  tool::value get_value() const override { return get_result(); }
  tool::ustring get_command() const override { return command; }

  tool::handle<event_target> owner;
  tool::ustring command;
  tool::value result;
};

}  // namespace html
