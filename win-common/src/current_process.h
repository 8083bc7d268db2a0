#pragma once

#include "platform/include/win_types.h"

namespace WinCommon {

// The pseudo handle by which a process names itself, as GetCurrentProcess() returns it.
inline HANDLE CurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)); }

}  // namespace WinCommon
