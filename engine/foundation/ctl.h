// The behavior base: a controller attached to an element or a whole view that receives
// its events, draws layers of it, answers method calls and exposes an asset to scripts.
// Behaviors of one element (or view) form a chain through `next`.
#pragma once

#include <cstdint>

#include "engine/foundation/asset.h"
#include "engine/foundation/event_handler.h"
#include "engine/foundation/event_target.h"
#include "engine/foundation/resource.h"
#include "engine/foundation/value.h"

namespace gool {
class graphics;
}

namespace html {

class gui_view;
class request;
class iwindow;

// A behavior timer as the view records it.
struct timer_record {
  event_target* element = nullptr;
  uint32_t id = 0;
  uintptr_t extra = 0;
  int kind = 0;
};
constexpr int host_timer_kind = 2;

// Method records: the method id comes first; each id has its own record.
enum method_id : uint32_t {
  method_is_empty = 252,
  method_get_value = 253,
  method_set_value = 254,
  method_script_call = 255,
};
struct method_params {
  uint32_t method = 0;
};
struct value_method_params : method_params {
  uint32_t zero = 0;
  tool::value val;
};
struct is_empty_method_params : method_params {
  uint32_t answer = 0;
};
struct script_call_method_params : method_params {
  const char* name = nullptr;
  const tool::value* argv = nullptr;
  uint32_t argc = 0;
  tool::value result;
};

struct scroll_info;

// Behavior types that other code tests for.
enum ctl_type : int {
  ctl_none = 1,
  ctl_window = 37,
};

// The subscription of a plain behavior: every group but size.
constexpr uint32_t default_subscription = 0xFFFFFFDFu;

class ctl : public hyvane::om::asset<ctl>, public event_handler, public virtual tool::resource {
public:
  ctl() = default;
  ~ctl() override = default;

  // One count for the whole object: the resource part's.
  long add_ref() override { return tool::resource::add_ref(); }
  long release() override { return tool::resource::release(); }
  void finalize() override { tool::resource::finalize(); }
  // The plain asset (the address of the table pointer).
  virtual tool::hom_asset_t* get_asset() { return this; }

  virtual tool::string get_name() const = 0;
  virtual int get_type() const = 0;
  // Kept when an element detaches behaviors by name.
  virtual bool is_permanent() const { return false; }
  virtual bool is_external() const { return false; }
  virtual bool is_caret_atomic() const { return true; }

  virtual bool attach(gui_view*, event_target*) { return true; }
  virtual void detach(gui_view*, event_target*) {}
  virtual bool on_timer(gui_view*, const timer_record&) { return false; }
  virtual void on_reset() {}
  virtual void on_script_value(gui_view*, event_target*, const tool::value&) {}

  virtual bool get_accessible_focus(gui_view*, event_target*, event_target*& out) {
    (void)out;
    return false;
  }
  virtual bool get_accessible_children(event_target*, tool::array<event_target*>& out) {
    (void)out;
    return false;
  }
  virtual bool get_accessible_state(gui_view*, event_target*, uint64_t& state) {
    (void)state;
    return false;
  }
  virtual bool accessible_default_action(gui_view*, event_target*) { return false; }

  // The value as text; false when there is no defined value.
  virtual bool get_text(gui_view* view, event_target* element, tool::ustring& out);
  // Script calls (method 255) go to on_script_call, every other record to on_method_call.
  virtual bool dispatch_method(gui_view* view, event_target* element, method_params& record);
  virtual bool on_method_call(gui_view*, event_target*, method_params&) { return false; }
  virtual bool on_script_call(gui_view*, event_target*, const char* name, const tool::value* argv, uint32_t argc,
                              tool::value& result) {
    (void)name, (void)argv, (void)argc, (void)result;
    return false;
  }
  virtual bool on_data_arrived(gui_view*, request*) { return false; }
  virtual bool on_data_request(gui_view*, request*) { return false; }
  virtual void on_size(gui_view*, event_target*) {}
  virtual void on_behaviors_changed(gui_view*, event_target*) {}
  // The "value" attribute (atom 30) becomes the behavior's string value.
  virtual void on_attribute_change(gui_view* view, event_target* element, int atom);
  virtual bool get_natural_width(gui_view*, event_target*, int& out) {
    (void)out;
    return false;
  }
  virtual bool get_natural_height(gui_view*, event_target*, int& out) {
    (void)out;
    return false;
  }
  virtual bool get_scroll_info(gui_view*, event_target*, scroll_info&) { return false; }
  virtual bool on_scroll(gui_view*, event_target*, int x, int y, bool smooth) {
    (void)x, (void)y, (void)smooth;
    return false;
  }
  virtual bool on_scrollbars_updated(gui_view*, event_target*) { return false; }

  virtual bool draw_foreground(gui_view*, event_target*, gool::graphics*, int x, int y) { (void)x, (void)y; return false; }
  virtual bool draw_background(gui_view*, event_target*, gool::graphics*, int x, int y) { (void)x, (void)y; return false; }
  virtual bool draw_content(gui_view*, event_target*, gool::graphics*, int x, int y) { (void)x, (void)y; return false; }
  virtual bool draw_outline(gui_view*, event_target*, gool::graphics*, int x, int y) { (void)x, (void)y; return false; }

  virtual bool is_focusable(event_target*) { return false; }
  virtual bool set_value(gui_view*, event_target*, const tool::value&) { return false; }
  virtual bool get_value(gui_view*, event_target*, tool::value& out) {
    (void)out;
    return false;
  }
  virtual bool set_text(gui_view*, event_target*, const tool::ustring&) { return false; }
  virtual bool is_read_only(event_target* element) { return element && element->is_read_only(); }
  virtual bool is_disabled(event_target* element) { return element && element->is_disabled(); }
  virtual bool accepts_input(event_target* element) { return !is_disabled(element) && !is_read_only(element); }
  virtual bool accepts_text_editing(event_target*) { return false; }
  virtual bool is_empty(event_target*, bool& out) {
    (void)out;
    return false;
  }
  virtual void on_language_change(gui_view*, event_target*) {}
  virtual void on_theme_change(gui_view*, event_target*) {}
  virtual bool get_window_interface(iwindow*& out) {
    (void)out;
    return false;
  }
  virtual event_target* get_focus_element(event_target* element) { return element; }

  tool::handle<ctl> next;
  uint32_t subscription = default_subscription;
};

// A named factory of behaviors: the factory table answers a name with a new, unattached
// behavior.
class ctl_factory {
public:
  explicit ctl_factory(const char* name) : name_(name) {}
  virtual ~ctl_factory() = default;
  virtual ctl* create(event_target* element) = 0;
  const char* name() const { return name_; }

private:
  const char* name_;
};
// Registers a factory under its name (a later one with the same name replaces it).
void register_ctl_factory(ctl_factory* factory);
// A new behavior for the name, or null when no factory has it.
ctl* create_ctl(const char* name, event_target* element);

}  // namespace html
