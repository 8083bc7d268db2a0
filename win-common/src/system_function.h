#pragma once

#include "platform/include/kernel32.h"

namespace WinCommon {

// A function of a system library looked up by name, as the type it really has; null when
// the library does not export it. (The detour through void(*)() is the generic function
// pointer type, which converts to and from any other.)
template <typename Function>
Function* SystemFunction(HMODULE module, const char* name) {
  return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace WinCommon
