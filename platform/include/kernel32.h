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
// Resources live in an archive appended to our executables (the final-executable build
// step writes it). Type and name arguments are texts or numbers made with
// MAKEINTRESOURCE; texts are matched without regard to case.
inline bool IS_INTRESOURCE(const void* value) { return reinterpret_cast<ULONG_PTR>(value) <= 0xFFFF; }
inline LPWSTR MAKEINTRESOURCEW(WORD id) { return reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(id)); }
inline LPSTR MAKEINTRESOURCEA(WORD id) { return reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(id)); }
inline const LPCWSTR RT_VERSION = MAKEINTRESOURCEW(16);

// `module` is NULL or the executable's own module handle: the resources of the running
// executable. Failures: 1812 (no resource archive), 1813 (type), 1814 (name).
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
DWORD SizeofResource(HMODULE module, HRSRC resource);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL resource);

// Rewrites the resources of an executable file other than the running one; the file is
// only changed by EndUpdateResourceW(handle, FALSE). The updated file is unsigned.
HANDLE BeginUpdateResourceW(LPCWSTR file_name, BOOL delete_existing_resources);
BOOL UpdateResourceW(HANDLE update, LPCWSTR type, LPCWSTR name, WORD language, LPVOID data, DWORD size);
BOOL UpdateResourceA(HANDLE update, LPCSTR type, LPCSTR name, WORD language, LPVOID data, DWORD size);
BOOL EndUpdateResourceW(HANDLE update, BOOL discard);

// Global memory blocks (a fixed block's handle is its address; a moveable one is locked).
inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
LPVOID GlobalLock(HGLOBAL memory);
BOOL GlobalUnlock(HGLOBAL memory);
HGLOBAL GlobalFree(HGLOBAL memory);

