#pragma once

#include "platform/include/win_types.h"

namespace pv::platform {

// The running program's module handle (GetModuleHandleW(NULL), the instance handle given
// to the entry point). Other libraries of the layer that take a module handle (resources)
// treat it and NULL as the program.
HMODULE ProgramModule();
bool IsProgramModule(HMODULE module);

}  // namespace pv::platform
