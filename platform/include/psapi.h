#pragma once

// Process status functions (exported by kernel32 under the K32 names).

#include "platform/include/win_types.h"

// The full Windows path of the process's image (`module` null; other modules are not
// offered). Needs PROCESS_QUERY_INFORMATION and PROCESS_VM_READ. Returns the length
// copied without the terminator, 0 on failure.
DWORD K32GetModuleFileNameExW(HANDLE process, HMODULE module, LPWSTR file_name, DWORD size);
