/*
 * Keeps one process-wide debug output behind a mutex. set_debug_output swaps it out, and
 * debug_printf formats its text and then calls the output, or writes to standard error.
 */
#include "engine/view/debug/debug_output.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>

#include "engine/foundation/format.h"

namespace html {
namespace {

std::mutex& output_lock() {
  static std::mutex lock;
  return lock;
}

debug_output& global_output() {
  static debug_output output;
  return output;
}

}  // namespace

debug_output set_debug_output(debug_output output) {
  std::lock_guard<std::mutex> guard(output_lock());
  return std::exchange(global_output(), std::move(output));
}

void debug_printf(int channel, int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  tool::string text = tool::format_args(format, args);
  va_end(args);
  debug_output output;
  {
    std::lock_guard<std::mutex> guard(output_lock());
    // The output is copied under the lock and called outside it, so an output that calls
    // set_debug_output does not deadlock.
    output = global_output();
  }
  if (output)
    output(channel, level, text);
  else
    std::fputs(text.c_str(), stderr);
}

}  // namespace html
