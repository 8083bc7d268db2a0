// Debug and console output of the engine, carried to plain host procedures: one sink per
// window, and one process-wide procedure for output that belongs to no window.
#pragma once

#include <cstdint>

#include "engine/foundation/resource.h"
#include "engine/foundation/string.h"

namespace html {

// (parameter, subsystem, severity, UTF-16 text that may lack a NUL, length in units)
using debug_output_proc = int32_t (*)(void* param, uint32_t subsystem, uint32_t severity, const char16_t* text,
                                      uint32_t length);

class view_debug_output : public virtual tool::resource {
public:
  virtual int32_t output(uint32_t subsystem, uint32_t severity, const char16_t* text, uint32_t length) = 0;
  virtual bool is_console() const { return false; }
};

class window_debug_output : public view_debug_output {
public:
  window_debug_output(debug_output_proc proc, void* param) : proc_(proc), param_(param) {}
  int32_t output(uint32_t subsystem, uint32_t severity, const char16_t* text, uint32_t length) override {
    return proc_ ? proc_(param_, subsystem, severity, text, length) : 0;
  }

private:
  debug_output_proc proc_;
  void* param_;
};

// The process-wide procedure (null: output goes nowhere).
void set_process_debug_output(debug_output_proc proc, void* context);
int32_t send_debug_output(uint32_t subsystem, uint32_t severity, tool::wchars text);
// printf-style, formatted to UTF-16 first.
int32_t send_debug_format(uint32_t subsystem, uint32_t severity, const char16_t* format, ...);
// Writes the text to the debugger output (stderr in this port).
void write_debugger_output(tool::wchars text);

}  // namespace html
