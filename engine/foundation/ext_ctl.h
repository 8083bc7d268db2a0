// A behavior that turns every call into a call of a host element procedure, so that the
// embedding host can handle an element's (or a whole view's) events natively.
#pragma once

#include "engine/foundation/ctl.h"
#include "engine/foundation/event.h"
#include "engine/foundation/string.h"

namespace html {

// The host element procedure: (tag, element handle, group, params) -> nonzero when handled.
using element_proc = int32_t (*)(void* tag, void* element, uint32_t group, void* params);

// Groups of the host procedure that are not event groups.
constexpr uint32_t host_subscription_request = 0xFFFFFFFFu;
constexpr uint32_t host_initialization = 0;
constexpr uint32_t host_asset_request = 0x8000;

enum draw_layer : uint32_t { layer_background = 0, layer_content = 1, layer_foreground = 2, layer_outline = 3 };

// The records the host procedure receives, one per group. Element handles are the
// addresses of the elements' event-target parts; words are 32-bit, pointers native.
namespace host_params {

struct subscription { uint32_t mask = 0xFFFFFFFFu; };
struct initialization { uint32_t command; };  // 1 attach, 0 detach
struct mouse {
  uint32_t code; void* target; int32_t x, y, view_x, view_y;
  uint32_t buttons, keyboard_state; int32_t cursor_type; uint32_t is_on_icon;
  void* dragging; uint32_t dragging_mode;
};
struct key { uint32_t code; void* target; uint32_t key_code, keyboard_state; };
struct focus { uint32_t code; void* target; uint32_t cause, cancel; };
struct scroll { uint32_t code; void* target; int32_t position; uint32_t vertical, source, reason; };
struct timer { uint32_t id; };
struct draw { uint32_t layer; void* graphics; int32_t left, top, right, bottom; uint32_t reserved; };
struct data_arrived {
  void* initiator; const unsigned char* data; uint32_t size;
  uint32_t request_type, status; const char16_t* url;
};
struct behavior_event {
  uint32_t code; void* target; void* source; uint32_t reason;
  tool::value data; const char16_t* name; uint32_t padding;
};
struct script_call { const char* name; const tool::value* argv; uint32_t argc; tool::value result; };
struct exchange {
  uint32_t code; void* target; void* source; int32_t x, y, view_x, view_y;
  uint32_t mode; tool::value data;
};
struct gesture {
  uint32_t code; void* target; int32_t x, y, view_x, view_y;
  uint32_t flags, reason, delta_time, delta_xy; uint64_t delta_v;
};
struct asset { uint32_t command; void* result; };  // 0 passport, 1 asset

}  // namespace host_params

class ext_ctl : public ctl {
public:
  // Element handlers start with mask 0xFFFF and take their real mask when attached;
  // window-level handlers get the host's mask.
  static constexpr uint32_t element_level_mask = 0xFFFF;
  ext_ctl(element_proc proc, void* tag, uint32_t mask);
  ~ext_ctl() override = default;

  void* get_passport() override;
  tool::hom_asset_t* get_asset() override;
  tool::string get_name() const override { return name; }
  int get_type() const override { return ctl_none; }
  bool is_external() const override { return true; }

  bool attach(gui_view* view, event_target* element) override;
  void detach(gui_view* view, event_target* element) override;
  bool on_timer(gui_view* view, const timer_record& timer) override;
  bool on_method_call(gui_view* view, event_target* element, method_params& record) override;
  bool on_script_call(gui_view* view, event_target* element, const char* name, const tool::value* argv,
                      uint32_t argc, tool::value& result) override;
  bool on_data_arrived(gui_view* view, request* rq) override;
  void on_size(gui_view* view, event_target* element) override;
  bool draw_foreground(gui_view*, event_target* element, gool::graphics* g, int x, int y) override;
  bool draw_background(gui_view*, event_target* element, gool::graphics* g, int x, int y) override;
  bool draw_content(gui_view*, event_target* element, gool::graphics* g, int x, int y) override;
  bool draw_outline(gui_view*, event_target* element, gool::graphics* g, int x, int y) override;
  bool is_focusable(event_target*) override { return (subscription & group_focus) != 0; }
  bool set_value(gui_view* view, event_target* element, const tool::value& v) override;
  bool get_value(gui_view* view, event_target* element, tool::value& out) override;
  bool is_empty(event_target* element, bool& out) override;

  bool handle_gesture(gui_view*, event_target* element, event_gesture& e) override;
  bool handle_exchange(gui_view*, event_target* element, event_exchange& e) override;
  bool handle_behavior_event(gui_view*, event_target* element, event_behavior& e) override;
  bool handle_scroll(gui_view*, event_target* element, event_scroll& e) override;
  bool handle_focus(gui_view*, event_target* element, event_focus& e) override;
  bool handle_key(gui_view*, event_target* element, event_key& e) override;
  bool handle_mouse(gui_view*, event_target* element, event_mouse& e) override;

  tool::string name;
  element_proc proc;
  void* tag;

private:
  // Calls the host with the element held for the duration; false without a procedure.
  bool call_host(event_target* element, uint32_t group, void* params);
  bool draw_layer_of(event_target* element, draw_layer layer, gool::graphics* g, int x, int y);
};

// A host procedure handling a whole view: attached with the host's mask and appended to
// the view's chain of window-level behaviors.
bool attach_window_handler(gui_view* view, element_proc proc, void* tag, uint32_t mask);
// Detaches and unlinks the first window-level handler with this (procedure, tag).
bool detach_window_handler(gui_view* view, element_proc proc, void* tag);

}  // namespace html
