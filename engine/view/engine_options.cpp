/*
 * Keeps options 420 through 423 in atomics indexed from 420; any other code reads 0 and cannot be
 * set.
 */
#include "engine/view/engine_options.h"

#include <atomic>

namespace html {

namespace {
constexpr int first_kept = 420, last_kept = 423;
std::atomic<int> options[last_kept - first_kept + 1];
}  // namespace

int engine_option(int code) {
  if (code < first_kept || code > last_kept) return 0;
  // Relaxed order: each option is read alone, with no ordering against other memory.
  return options[code - first_kept].load(std::memory_order_relaxed);
}

bool set_engine_option(int code, int value) {
  if (code < first_kept || code > last_kept) return false;
  options[code - first_kept].store(value, std::memory_order_relaxed);
  return true;
}

}  // namespace html
