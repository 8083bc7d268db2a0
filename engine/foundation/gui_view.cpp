/*
 * Implements the thread-bound core of a view. Posted calls queue under posted_lock_ and are
 * drained in batches on the dispatcher captured at construction, and idle_requested_ keeps at most
 * one drain pending. call_on_gui_thread uses that queue to run work on the GUI thread and wait
 * from other threads. A process-wide registry under its own mutex maps window handles to their
 * views.
 */
#include "engine/foundation/gui_view.h"

#include <atomic>
#include <memory>

#include "engine/foundation/ctl.h"
#include "engine/foundation/debug_output.h"
#include "engine/foundation/hash_table.h"

namespace html {
namespace {

// Wraps a std::function so it can be queued as a deferred_call.
class function_call : public deferred_call {
public:
  explicit function_call(std::function<void()> work) : work_(std::move(work)) {}
  void run() override { work_(); }

private:
  std::function<void()> work_;
};

struct window_registry {
  std::mutex lock;
  tool::hash_table<const void*, tool::handle<gui_view>> views{32};
};

window_registry& registry() {
  static window_registry* r = new window_registry();  // lives until exit
  return *r;
}

}  // namespace

gui_view::gui_view() : dispatcher_(tool::async::dispatch::current(true)) {}

gui_view::~gui_view() = default;

int32_t gui_view::debug_output(uint32_t subsystem, uint32_t severity, tool::wchars text) {
  if (debug_sink) return debug_sink->output(subsystem, severity, text.start, uint32_t(text.length));
  return send_debug_output(subsystem, severity, text);
}

bool gui_view::post_deferred_call(deferred_call* call, bool once) {
  // The handle takes a reference, so the queue shares ownership of the call; when `once` rejects
  // it, this reference is dropped on return.
  tool::handle<deferred_call> held(call);
  bool added = true;
  {
    std::lock_guard<std::mutex> guard(posted_lock_);
    // `once` compares handles, so only the same call object counts as already queued, not equal
    // work.
    if (once && posted_.index_of(held) >= 0) added = false;
    else posted_.push(held);
  }
  // Called after the lock is released, because request_idle takes posted_lock_ itself and
  // std::mutex is not recursive.
  request_idle();
  return added;
}

bool gui_view::post_deferred_call(std::function<void()> work) {
  return post_deferred_call(new function_call(std::move(work)), false);
}

int gui_view::run_deferred_calls() {
  tool::array<tool::handle<deferred_call>> batch;
  {
    std::lock_guard<std::mutex> guard(posted_lock_);
    // The queue is taken whole and run outside the lock, so calls may post new calls; those land
    // in the next batch, which the cleared idle_requested_ lets request_idle schedule.
    batch = std::move(posted_);
    idle_requested_ = false;
  }
  for (auto& call : batch) call->run();
  return batch.length();
}

void gui_view::request_idle() {
  {
    std::lock_guard<std::mutex> guard(posted_lock_);
    if (idle_requested_) return;
    idle_requested_ = true;
  }
  // The handle keeps the view alive until the posted drain has run.
  tool::handle<gui_view> self(this);
  dispatcher_->post([self] { self->run_deferred_calls(); });
}

bool gui_view::call_on_gui_thread(std::function<bool()> work) {
  // On the GUI thread the work's own answer is returned; from another thread only completion is
  // reported.
  if (tool::async::dispatch::current(false) == dispatcher_.ptr()) return work();
  // Shared so the flag outlives this frame when the wait times out and the work runs later.
  auto done = std::make_shared<std::atomic<bool>>(false);
  post_deferred_call([work = std::move(work), done] {
    work();
    done->store(true);
  });
  tool::wait_clock& clock = tool::current_wait_clock();
  int64_t deadline = clock.now_ms() + gui_call_timeout_ms;
  for (;;) {
    if (done->load()) return true;
    if (clock.now_ms() > deadline) return false;
    clock.sleep_ms(1);
  }
}

void gui_view::register_window(hwnd_t window) {
  window_registry& r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  *r.views.get_or_add(window) = this;
}

void gui_view::unregister_window(hwnd_t window) {
  // Declared before the guard so it is destroyed after the unlock; a view released here is never
  // destroyed while the registry is locked.
  tool::handle<gui_view> dropped;  // released after the lock
  window_registry& r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  int i = r.views.find(window);
  if (i < 0) return;
  dropped = r.views.item_at(i);
  r.views.remove_at(i);
}

tool::handle<gui_view> view_from_hwnd(hwnd_t window) {
  window_registry& r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  tool::handle<gui_view> view;
  r.views.get(window, view);  // the reference is taken before the lock is left
  return view;
}

int registered_window_count() {
  window_registry& r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  return r.views.size();
}

}  // namespace html
