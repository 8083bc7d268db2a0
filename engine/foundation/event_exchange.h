// Drag-and-drop events and the one data item they carry.
#pragma once

#include "engine/foundation/event.h"

namespace html {

enum exchange_kind : uint32_t {
  exchange_none = 0,
  exchange_text = 1,
  exchange_html = 2,
  exchange_link = 4,
  exchange_json = 8,
  exchange_files = 16,
};

class exchange_data : public tool::resource {
public:
  uint32_t kind = exchange_none;
  tool::ustring text;                // text and JSON
  tool::string html;                 // 8-bit HTML
  tool::ustring caption;             // link
  tool::ustring url;                 // link
  tool::array<tool::ustring> files;  // file paths

  const char* type_name_of_kind() const;
  // The item as a value: a string, a {caption, url} map, a parsed JSON value, one path
  // or an array of paths; undefined for no kind, null for a kind not known.
  tool::value to_value() const;
};

class event_exchange final : public event {
public:
  event_exchange(event_target* target, uint32_t code, event_target* source, point pt, uint32_t mode, exchange_data* item);
  event_exchange(const event_exchange& other);
  ~event_exchange() override;

  const void* type_id() const override;
  bool is_of_type(const void* token) const override;
  std::string_view type_name() const override { return "event_exchange"; }
  static const void* class_id();
  event* clone() const override;

  uint32_t get_group() const override { return group_exchange; }
  // A false answer refuses the data.
  void set_result(const tool::value& v) override;
  tool::value get_result() const override { return tool::value::make_bool(!(code & event_cancelled)); }
  // {"dataType": ..., "data": ...}, or undefined without an item.
  tool::value get_value() const override;
  point get_position() const override { return pos; }
  point get_view_position() const override { return view_pos; }
  bool get_dragging_mode(uint32_t& out) const override {
    out = mode;
    return true;
  }
  bool set_dragging_mode(uint32_t m) override {
    mode = m;
    return true;
  }

  tool::handle<event_target> source;
  point pos;
  point view_pos;
  uint32_t mode;
  tool::handle<exchange_data> item;
  tool::handle<tool::resource> further;  // set and read by the window host
};

}  // namespace html
