/*
 * Forwards a behavior's calls to a host element procedure. Each method packs the event or request
 * into the host_params record for its group and hands it to call_host. On return it copies back
 * the fields the host may change. The subscription mask gates drawing, value calls, gestures,
 * exchanges and scrolls; behavior, focus, key, mouse, timer, method, script, data and size calls
 * reach the host regardless. Window-level handlers form a singly linked chain that hangs from the
 * view.
 */
#include "engine/foundation/ext_ctl.h"

#include "engine/foundation/event_behavior.h"
#include "engine/foundation/event_exchange.h"
#include "engine/foundation/event_input.h"
#include "engine/foundation/gui_view.h"
#include "engine/foundation/request.h"

namespace html {

namespace {
// Sent as the cursor type; if the host leaves it unchanged, the event's cursor is not touched.
constexpr int32_t no_cursor = -1;
}  // namespace

ext_ctl::ext_ctl(element_proc host_proc, void* host_tag, uint32_t mask) : proc(host_proc), tag(host_tag) {
  subscription = mask;
}

bool ext_ctl::call_host(event_target* element, uint32_t group, void* params) {
  if (!proc) return false;
  tool::handle<event_target> hold(element);
  // Any nonzero return counts as handled.
  return proc(tag, host_handle(element), group, params) != 0;
}

// Command 0 asks for the passport; the result is used only when the host reports the request
// handled.
void* ext_ctl::get_passport() {
  host_params::asset p{0, nullptr};
  return call_host(nullptr, host_asset_request, &p) ? p.result : nullptr;
}

tool::hom_asset_t* ext_ctl::get_asset() {
  host_params::asset p{1, nullptr};
  return call_host(nullptr, host_asset_request, &p) ? static_cast<tool::hom_asset_t*>(p.result) : nullptr;
}

// The mask keeps its constructor value unless the host handles the request. A host that handles it
// without writing the mask gets 0xFFFFFFFF, every group. The answer to initialization 1 is
// ignored, so attach succeeds whenever a procedure exists.
bool ext_ctl::attach(gui_view*, event_target* element) {
  if (!proc) return false;
  host_params::subscription ask;
  if (call_host(element, host_subscription_request, &ask)) subscription = ask.mask;
  host_params::initialization init{1};
  call_host(element, host_initialization, &init);
  return true;
}

void ext_ctl::detach(gui_view*, event_target* element) {
  host_params::initialization init{0};
  call_host(element, host_initialization, &init);
}

bool ext_ctl::on_timer(gui_view*, const timer_record& timer) {
  // Timers of any other kind are declined. Host timers go to the element recorded in the timer.
  if (timer.kind != host_timer_kind) return false;
  host_params::timer p{timer.id};
  return call_host(timer.element, group_timer, &p);
}

bool ext_ctl::on_method_call(gui_view*, event_target* element, method_params& record) {
  return call_host(element, group_method_call, &record);
}

bool ext_ctl::on_script_call(gui_view*, event_target* element, const char* method, const tool::value* argv,
                             uint32_t argc, tool::value& result) {
  host_params::script_call p{method, argv, argc, tool::value()};
  if (!call_host(element, group_script_call, &p)) return false;
  result = p.result;
  return true;
}

bool ext_ctl::on_data_arrived(gui_view*, request* rq) {
  if (!rq || !proc) return false;
  tool::handle<event_target> initiator = rq->initiator.lock();
  // Kept in a local so the UTF-16 pointer handed to the host stays valid through the call. An
  // initiator that is gone gives a null handle.
  tool::ustring url = tool::from_utf8(rq->url.to_slice());  // released after the call
  host_params::data_arrived p{host_handle(initiator.ptr()), rq->data.head(), uint32_t(rq->data.length()),
                              rq->request_type, rq->status, url.c_str()};
  return call_host(initiator.ptr(), group_data_arrived, &p);
}

void ext_ctl::on_size(gui_view*, event_target* element) { call_host(element, group_size, nullptr); }

bool ext_ctl::draw_layer_of(event_target* element, draw_layer layer, gool::graphics* g, int x, int y) {
  if (!(subscription & group_draw) || !element) return false;
  point size = element->box_size();
  // The rectangle is the origin plus the box size: x 10 and y 20 with a 100 by 50 box give right
  // 110 and bottom 70.
  host_params::draw p{layer, g, x, y, x + size.x, y + size.y, 0};
  return call_host(element, group_draw, &p);
}

bool ext_ctl::draw_foreground(gui_view*, event_target* element, gool::graphics* g, int x, int y) {
  return draw_layer_of(element, layer_foreground, g, x, y);
}
bool ext_ctl::draw_background(gui_view*, event_target* element, gool::graphics* g, int x, int y) {
  return draw_layer_of(element, layer_background, g, x, y);
}
bool ext_ctl::draw_content(gui_view*, event_target* element, gool::graphics* g, int x, int y) {
  return draw_layer_of(element, layer_content, g, x, y);
}
bool ext_ctl::draw_outline(gui_view*, event_target* element, gool::graphics* g, int x, int y) {
  return draw_layer_of(element, layer_outline, g, x, y);
}

bool ext_ctl::set_value(gui_view*, event_target* element, const tool::value& v) {
  if (!(subscription & group_method_call)) return false;
  value_method_params p;
  p.method = method_set_value;
  p.val = v;
  return call_host(element, group_method_call, &p);
}

// Value calls share the method-call group and its mask bit; out is written only when the host
// handles the call.
bool ext_ctl::get_value(gui_view*, event_target* element, tool::value& out) {
  if (!(subscription & group_method_call)) return false;
  value_method_params p;
  p.method = method_get_value;
  if (!call_host(element, group_method_call, &p)) return false;
  out = p.val;
  return true;
}

bool ext_ctl::is_empty(event_target* element, bool& out) {
  if (!(subscription & group_method_call)) return false;
  is_empty_method_params p;
  p.method = method_is_empty;
  if (!call_host(element, group_method_call, &p)) return false;
  out = p.answer != 0;
  return true;
}

bool ext_ctl::handle_gesture(gui_view*, event_target* element, event_gesture& e) {
  if (!(subscription & group_gesture)) return false;
  host_params::gesture p{e.code, host_handle(e.target.ptr()), e.pos.x, e.pos.y, e.view_pos.x, e.view_pos.y,
                         e.flags, e.reason, e.delta_time, e.delta_xy, e.delta_v};
  bool handled = call_host(element, group_gesture, &p);
  // Only flags come back, and only when the host handles the event.
  if (handled) e.flags = p.flags;
  return handled;
}

bool ext_ctl::handle_exchange(gui_view*, event_target* element, event_exchange& e) {
  if (!(subscription & group_exchange)) return false;
  host_params::exchange p{e.code, host_handle(e.target.ptr()), host_handle(e.source.ptr()), e.pos.x, e.pos.y,
                          e.view_pos.x, e.view_pos.y, e.mode, e.item ? e.item->to_value() : tool::value::make_null()};
  bool handled = call_host(element, group_exchange, &p);
  if (handled) e.mode = p.mode;
  return handled;
}

bool ext_ctl::handle_behavior_event(gui_view*, event_target* element, event_behavior& e) {
  host_params::behavior_event p{e.code, host_handle(e.target.ptr()), host_handle(e.source.ptr()), e.reason,
                                e.data, e.name.c_str(), 0};
  bool handled = call_host(element, group_behavior_event, &p);
  // Source and data come back whenever a procedure exists, even when the host reports the event
  // unhandled; reason and name do not.
  if (proc) {
    e.source = from_host_handle(p.source);
    e.data = p.data;
  }
  return handled;
}

bool ext_ctl::handle_scroll(gui_view*, event_target* element, event_scroll& e) {
  if (!(subscription & group_scroll)) return false;
  host_params::scroll p{e.code, host_handle(e.target.ptr()), e.position, e.vertical, e.source, e.reason};
  return call_host(element, group_scroll, &p);
}

bool ext_ctl::handle_focus(gui_view*, event_target* element, event_focus& e) {
  host_params::focus p{e.code, host_handle(e.target.ptr()), e.cause, 0};
  bool handled = call_host(element, group_focus, &p);
  // Cancellation takes effect whether or not the host reports the event handled; without a
  // procedure, cancel stays 0.
  if (p.cancel) e.code |= event_cancelled;
  return handled;
}

bool ext_ctl::handle_key(gui_view*, event_target* element, event_key& e) {
  host_params::key p{e.code, host_handle(e.target.ptr()), e.key_code, e.keyboard_state};
  bool handled = call_host(element, group_key, &p);
  // As with behavior events, key code and keyboard state come back even when the event is
  // unhandled.
  if (proc) {
    e.key_code = p.key_code;
    e.keyboard_state = p.keyboard_state;
  }
  return handled;
}

bool ext_ctl::handle_mouse(gui_view*, event_target* element, event_mouse& e) {
  host_params::mouse p{e.code, host_handle(e.target.ptr()), e.pos.x, e.pos.y, e.view_pos.x, e.view_pos.y,
                       e.buttons, e.keyboard_state, no_cursor, e.is_on_icon, host_handle(e.dragging.ptr()),
                       e.dragging_mode};
  bool handled = call_host(element, group_mouse, &p);
  if (handled) {
    if (p.cursor_type != no_cursor) e.cursor = gool::cursor::stock(p.cursor_type);
    // The event's dragging target is replaced by the host's handle, so a host that clears it
    // clears the event's target.
    e.dragging = from_host_handle(p.dragging);
    e.dragging_mode = p.dragging_mode;
  }
  return handled;
}

bool attach_window_handler(gui_view* view, element_proc proc, void* tag, uint32_t mask) {
  if (!view || !proc) return false;
  tool::handle<ctl> handler(new ext_ctl(proc, tag, mask));
  // A handler whose attach fails is dropped with its handle; a window-level attach passes no
  // element.
  if (!handler->attach(view, nullptr)) return false;
  if (!view->window_behaviors) {
    view->window_behaviors = handler;
    return true;
  }
  // Appended at the tail, so earlier handlers keep their place in the chain.
  ctl* last = view->window_behaviors.ptr();
  while (last->next) last = last->next.ptr();
  last->next = handler;
  return true;
}

bool detach_window_handler(gui_view* view, element_proc proc, void* tag) {
  if (!view) return false;
  tool::handle<ctl>* link = &view->window_behaviors;
  while (*link) {
    // dynamic_cast skips chain members that are not host handlers, and only the first match is
    // removed.
    auto* handler = dynamic_cast<ext_ctl*>(link->ptr());
    if (handler && handler->proc == proc && handler->tag == tag) {
      tool::handle<ctl> held = *link;  // keeps it alive while it is unlinked
      tool::handle<ctl> rest = held->next;
      *link = rest;
      // Cuts the removed handler's link to the rest of the chain before detach sends the host
      // initialization 0.
      held->next.release();
      held->detach(view, nullptr);
      return true;
    }
    link = &(*link)->next;
  }
  return false;
}

}  // namespace html
