#pragma once

#include <span>
#include <string_view>

#include "platform/include/win_types.h"

namespace pv::platform {

struct ExportedFunction {
  std::string_view name;  // exported name, matched case-sensitively as Windows does
  FARPROC address;
};

// A system library of the emulated machine: its file name in System32 and what it exports.
struct SystemModule {
  std::u16string_view file_name;  // "kernel32.dll", matched case-insensitively
  std::span<const ExportedFunction> exports;
};

// Every library and function this port provides, and nothing else: a module or function
// missing here is missing on this machine, so callers take their fall-back paths.
std::span<const SystemModule> SystemModules();

}  // namespace pv::platform
