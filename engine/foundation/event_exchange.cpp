/*
 * Turns one drag-and-drop data item into script values and implements the exchange event that
 * carries it. get_value pairs the kind's name with to_value's result. set_result records a refusal
 * as the cancelled bit, and get_result reports its inverse.
 */
#include "engine/foundation/event_exchange.h"

#include <new>

#include "engine/foundation/xjson.h"

namespace html {

namespace {
const char exchange_tag = 0;
}

const char* exchange_data::type_name_of_kind() const {
  switch (kind) {
    case exchange_text: return "text";
    case exchange_html: return "html";
    case exchange_link: return "url";
    case exchange_json: return "json";
    case exchange_files: return "file";
    // A kind with more than one bit set, such as 3, falls here and gets an empty name.
    default: return "";
  }
}

tool::value exchange_data::to_value() const {
  switch (kind) {
    case exchange_none: return tool::value();
    case exchange_text: return tool::value::make_string(text);
    // The HTML is held as 8-bit text and converted from UTF-8 here.
    case exchange_html: return tool::value::make_string(tool::from_utf8(html.to_slice()));
    case exchange_link: {
      tool::value map = tool::value::make_map();
      map.set_item("caption", tool::value::make_string(caption));
      map.set_item("url", tool::value::make_string(url));
      return map;
    }
    case exchange_json: {
      tool::wchars rest = text.to_slice();
      // Any parse errors given to the callback are discarded.
      return tool::xjson::parse(rest, false, [](const tool::ustring&) {});
    }
    case exchange_files: {
      // A single path comes back as a plain string, two or more as an array, and no paths as an
      // empty array.
      if (files.length() == 1) return tool::value::make_string(files[0]);
      tool::value list = tool::value::make_array(0);
      for (const tool::ustring& path : files) list.append(tool::value::make_string(path));
      return list;
    }
    default: return tool::value::make_null();
  }
}

// Both positions start at the same point.
event_exchange::event_exchange(event_target* t, uint32_t c, event_target* from, point pt, uint32_t drag_mode, exchange_data* data_item)
    : event(t, c), source(from), pos(pt), view_pos(pt), mode(drag_mode), item(data_item) {}

event_exchange::event_exchange(const event_exchange& other)
    : event(other),
      source(other.source),
      pos(other.pos),
      view_pos(other.view_pos),
      mode(other.mode),
      item(other.item),
      further(other.further) {}

event_exchange::~event_exchange() { detach_proxy(); }

const void* event_exchange::class_id() { return &exchange_tag; }
const void* event_exchange::type_id() const { return class_id(); }
bool event_exchange::is_of_type(const void* token) const { return token == class_id() || event::is_of_type(token); }
event* event_exchange::clone() const { return new (std::nothrow) event_exchange(*this); }

void event_exchange::set_result(const tool::value& v) {
  // Only a boolean false sets the bit. True or any other value leaves it as it was, so a refusal
  // is never undone here.
  if (v.type() == tool::vk_bool && !v.get_bool()) code |= event_cancelled;
}

tool::value event_exchange::get_value() const {
  if (!item) return tool::value();
  tool::value map = tool::value::make_map();
  map.set_item("dataType", tool::value::make_string(tool::from_ansi(tool::chars::from_cstr(item->type_name_of_kind()))));
  map.set_item("data", item->to_value());
  return map;
}

}  // namespace html
