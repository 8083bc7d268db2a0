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
struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

struct STARTUPINFOW {
  DWORD cb;
  LPWSTR lpReserved;
  LPWSTR lpDesktop;
  LPWSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};
using LPSTARTUPINFOW = STARTUPINFOW*;

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

inline constexpr DWORD CREATE_NO_WINDOW = 0x08000000;
inline constexpr DWORD STILL_ACTIVE = 259;

inline constexpr DWORD PROCESS_TERMINATE = 0x0001;
inline constexpr DWORD PROCESS_VM_READ = 0x0010;
inline constexpr DWORD PROCESS_QUERY_INFORMATION = 0x0400;
inline constexpr DWORD PROCESS_ALL_ACCESS = 0x001FFFFF;

// Starts the program named by the first token of `command_line` (Windows quoting; an
// unquoted path with blanks is tried prefix by prefix, ".exe" is added to a name without
// extension, a name without folder is searched as Windows does; ".bat"/".cmd" run through
// cmd.exe). The child reads the exact command line with GetCommandLineW. Only what the
// program uses is emulated: no application name, environment or current folder of its
// own, creation flags 0 or CREATE_NO_WINDOW; handle inheritance has no effect.
BOOL CreateProcessW(LPCWSTR application_name, LPWSTR command_line, LPSECURITY_ATTRIBUTES process_attributes,
                    LPSECURITY_ATTRIBUTES thread_attributes, BOOL inherit_handles, DWORD creation_flags,
                    LPVOID environment, LPCWSTR current_directory, LPSTARTUPINFOW startup_info,
                    LPPROCESS_INFORMATION process_information);
// The process's Windows command line: exactly the text its creator passed to CreateProcessW,
// or, for a program started from Linux, its image path and arguments in Windows quoting.
LPWSTR GetCommandLineW();
DWORD GetCurrentProcessId();
// The pseudo handle (-1) that stands for the calling process in the process functions.
HANDLE GetCurrentProcess();
HANDLE OpenProcess(DWORD desired_access, BOOL inherit_handle, DWORD process_id);
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exit_code);
BOOL TerminateProcess(HANDLE process, UINT exit_code);
BOOL ProcessIdToSessionId(DWORD process_id, DWORD* session_id);

// A named mutex lives while any process has a handle to it; the name is free again once
// the last holder closed it or died. Unnamed mutexes belong to the calling process.
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initial_owner, LPCWSTR name);
BOOL ReleaseMutex(HANDLE mutex);

// advapi32's on Windows; declared here until the tokens join advapi32.h.
inline constexpr DWORD TOKEN_QUERY = 0x0008;
inline constexpr DWORD TOKEN_ALL_ACCESS = 0x000F01FF;
BOOL OpenProcessToken(HANDLE process, DWORD desired_access, PHANDLE token);


// ---- modules, system information, error texts, text conversion


// ---- resources and version information

