// The part of a view that the embedding API frame relies on: its GUI thread's
// dispatcher, its queue of posted calls, running work on the GUI thread, and its entry
// in the process-wide window registry. The full view builds on it.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

#include "engine/foundation/array.h"
#include "engine/foundation/async_dispatch.h"
#include "engine/foundation/event_handler.h"
#include "engine/foundation/resource.h"
#include "engine/foundation/string.h"
#include "engine/foundation/weak.h"

namespace html {

class ctl;
class event_target;
class event_mouse;
class event_key;
class iwindow;
class view_debug_output;

using hwnd_t = void*;  // a window handle, pointer-sized

// A callable queued on a view; counted so that one queued twice can be recognised.
class deferred_call : public tool::resource {
public:
  virtual void run() = 0;
};

// The view is also its own event handler (it answers nothing by default) and can be
// watched through weak handles.
class gui_view : public tool::resource, public event_handler, public tool::weakable {
public:
  static constexpr int gui_call_timeout_ms = 20000;

  // A view belongs to the thread that creates it.
  gui_view();
  ~gui_view() override;

  tool::async::dispatch* dispatcher() const { return dispatcher_.ptr(); }

  // Appends under the queue's lock; with `once` a call already queued is not added again
  // (answer false). Either way the view asks for an idle pass.
  bool post_deferred_call(deferred_call* call, bool once);
  bool post_deferred_call(std::function<void()> work);
  // Runs the queued calls in posting order on the GUI thread.
  int run_deferred_calls();

  // Runs the work at once on the GUI thread; from another thread posts it and polls
  // every 1 ms for at most 20 s. True when the work ran (its own answer on the GUI
  // thread), false on time-out; the work stays queued after a time-out.
  bool call_on_gui_thread(std::function<bool()> work);

  void register_window(hwnd_t window);
  void unregister_window(hwnd_t window);

  // Two-phase dispatch of input (see event_dispatch.cpp). A mouse event at a target
  // outside this view, or whose routing ancestors are all disabled, is not handled.
  bool dispatch_mouse_event(event_target* target, event_mouse& e);
  // With `effective`, a bubbling key event goes to the effective (enabled) target.
  bool dispatch_key_event(event_target* target, event_key& e, bool effective);

  // While set, events aimed outside this element are routed to it.
  tool::weak_handle<event_target> events_root;
  // The chain of window-level behaviors, linked through their `next`.
  tool::handle<ctl> window_behaviors;
  // Windows hosted inside elements of this view.
  tool::array<iwindow*> child_windows;
  // Debug and console output of this view; without a sink it goes to the process-wide
  // procedure.
  tool::handle<view_debug_output> debug_sink;
  int32_t debug_output(uint32_t subsystem, uint32_t severity, tool::wchars text);

protected:
  // Asks the window for an idle pass; without a window the pass is posted to the
  // GUI thread's dispatcher.
  virtual void request_idle();

private:
  tool::handle<tool::async::dispatch> dispatcher_;
  std::mutex posted_lock_;
  tool::array<tool::handle<deferred_call>> posted_;
  bool idle_requested_ = false;
};

// The registered view of a window, or an empty handle.
tool::handle<gui_view> view_from_hwnd(hwnd_t window);
int registered_window_count();

}  // namespace html
