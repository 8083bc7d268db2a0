// The embedding API: one table of a version word and 185 function slots through which
// a host drives the engine, its result codes, and the frame of entries whose work runs
// on a view's GUI thread.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/foundation/gui_view.h"

namespace html {

using api_entry = void (*)();

constexpr uint32_t engine_api_version = 9;
constexpr int engine_api_slot_count = 185;

struct engine_api {
  uint32_t version;
  api_entry slots[engine_api_slot_count];  // slot i (1-based) is slots[i - 1]
  api_entry slot(int i) const { return i >= 1 && i <= engine_api_slot_count ? slots[i - 1] : nullptr; }
};

// The table's address; the same on every call.
const engine_api* get_engine_api();

// Results of the element and node entries.
enum dom_result : int {
  dom_ok = 0,
  dom_not_handled = -1,
  dom_unregistered_window = 1,
  dom_bad_handle = 2,
  dom_not_in_window = 3,
  dom_bad_argument = 4,
  dom_failed = 5,
};

// Results of the value entries.
enum value_result : int {
  value_ok = 0,
  value_bad_parameter = 1,
  value_incompatible_type = 2,
};

// The call frame: runs `work` on the view's GUI thread and answers its result. The work
// starts from `preset`; when it did not run (the GUI thread stayed busy past the time
// limit) the entry answers `on_timeout`, never a success it did not earn, and the work
// is dropped unrun if it is reached later.
int run_gui_entry(gui_view* view, int preset, int on_timeout, std::function<int(int preset)> work);

}  // namespace html
