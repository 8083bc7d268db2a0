/*
 * Keeps one process-wide output procedure and its context behind a mutex and forwards text to it.
 * Formatted output is built as UTF-16 first and then sent the same way. A send copies the
 * procedure and context under the lock and makes the call after releasing it, so the procedure may
 * itself call set_process_debug_output without deadlocking.
 */
#include "engine/foundation/debug_output.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "engine/foundation/format.h"

namespace html {

namespace {
struct process_output {
  std::mutex lock;
  debug_output_proc proc = nullptr;
  void* context = nullptr;
};
process_output& process_sink() {
  // The object is never deleted, so it outlives static destructors that may still send output or
  // change the procedure.
  static process_output* sink = new process_output();  // lives until exit
  return *sink;
}
}  // namespace

void set_process_debug_output(debug_output_proc proc, void* context) {
  process_output& sink = process_sink();
  std::lock_guard<std::mutex> guard(sink.lock);
  sink.proc = proc;
  sink.context = context;
}

int32_t send_debug_output(uint32_t subsystem, uint32_t severity, tool::wchars text) {
  process_output& sink = process_sink();
  debug_output_proc proc;
  void* context;
  {
    std::lock_guard<std::mutex> guard(sink.lock);
    proc = sink.proc;
    context = sink.context;
  }
  // With no procedure installed, the text is dropped and 0 is returned.
  if (!proc) return 0;
  return proc(context, subsystem, severity, text.start, uint32_t(text.length));
}

int32_t send_debug_format(uint32_t subsystem, uint32_t severity, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  tool::ustring text = tool::wformat_args(format, args);
  va_end(args);
  return send_debug_output(subsystem, severity, text.to_slice());
}

void write_debugger_output(tool::wchars text) {
  // The copy also supplies the terminating NUL a slice may lack.
  tool::string utf8 = tool::to_utf8(text);
  std::fputs(utf8.c_str(), stderr);
}

}  // namespace html
