#pragma once

// kernel32: the Windows kernel functions the program calls, emulated over the machine
// root (platform/machine). Every function sets the thread's last error as Windows does.

#include "platform/include/win_types.h"
#include "platform/include/winerror.h"

// ---- errors
DWORD GetLastError();
void SetLastError(DWORD error);

// ---- handles and waits
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_ABANDONED = 0x80;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

BOOL CloseHandle(HANDLE handle);
// Waits on the machine's clock; a time-out of INFINITE waits for ever.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// ---- files and folders


// ---- processes, synchronisation, tokens, environment


// ---- modules, system information, error texts, text conversion


// ---- resources and version information

