/*
 * Builds the embedding table once during static initialisation and hands out its address. A few
 * slots point at stubs that ignore their arguments and return 0 or dom_failed. run_gui_entry runs
 * a host call on the view's GUI thread and settles a run that arrives after the time-out through
 * shared, locked state.
 */
#include "engine/foundation/api_table.h"

#include <memory>
#include <mutex>

namespace html {
namespace {

// Slots that ignore their arguments.
uintptr_t zero_1(uintptr_t) { return 0; }
uintptr_t zero_2(uintptr_t, uintptr_t) { return 0; }
uintptr_t zero_3(uintptr_t, uintptr_t, uintptr_t) { return 0; }
int failed_3(uintptr_t, uintptr_t, uintptr_t) { return dom_failed; }
int failed_2(uintptr_t, uintptr_t) { return dom_failed; }

// Every slot has the one untyped pointer type, so a caller must cast a slot back to the stub's
// exact signature before calling it.
template <typename F>
api_entry entry(F f) {
  return reinterpret_cast<api_entry>(f);
}

engine_api build_table() {
  engine_api t{};
  t.version = engine_api_version;
  // Slots 29, 30 and 158 to 161 stay null; so do the window, element, value, archive and
  // notification entries until their families are built.
  t.slots[20 - 1] = entry(&zero_1);
  t.slots[23 - 1] = entry(&zero_2);
  t.slots[108 - 1] = entry(&failed_3);
  t.slots[109 - 1] = entry(&failed_2);
  t.slots[173 - 1] = entry(&zero_2);
  t.slots[178 - 1] = entry(&zero_3);
  t.slots[179 - 1] = entry(&zero_3);
  return t;
}

const engine_api table = build_table();

}  // namespace

const engine_api* get_engine_api() { return &table; }

int run_gui_entry(gui_view* view, int preset, int on_timeout, std::function<int(int)> work) {
  // Held jointly by the caller and the posted closure, so it stays valid when the caller returns
  // on time-out while the closure is still queued.
  struct shared_state {
    std::mutex lock;
    bool abandoned = false;
    bool ran = false;
    int result = 0;
  };
  auto state = std::make_shared<shared_state>();
  state->result = preset;
  tool::handle<gui_view> hold(view);
  bool completed = view->call_on_gui_thread([state, work = std::move(work)] {
    std::lock_guard<std::mutex> guard(state->lock);
    if (state->abandoned) return false;  // the caller has gone: write nothing
    state->result = work(state->result);
    state->ran = true;
    return true;
  });
  // The lock settles the race. Either the work already ran and its result is returned even though
  // completed is false, or abandoned is set first and a late closure writes nothing.
  std::lock_guard<std::mutex> guard(state->lock);
  if (!completed && !state->ran) {
    state->abandoned = true;
    return on_timeout;
  }
  return state->result;
}

}  // namespace html
