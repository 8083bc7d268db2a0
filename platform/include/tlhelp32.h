#pragma once

// Toolhelp snapshots of the emulated machine's processes and of a process's modules,
// answered from the machine's process table.

#include "platform/include/win_types.h"

inline constexpr DWORD TH32CS_SNAPPROCESS = 0x00000002;
inline constexpr DWORD TH32CS_SNAPMODULE = 0x00000008;

// Both records are laid out as the specified 32-bit program sees them (556 and 1064
// bytes), the sizes callers put in dwSize. The members that are addresses in another
// process (heap, module base and handle) are 32-bit values here and always 0: nothing
// can use them across processes.
struct PROCESSENTRY32W {
  DWORD dwSize;
  DWORD cntUsage;
  DWORD th32ProcessID;
  DWORD th32DefaultHeapID;
  DWORD th32ModuleID;
  DWORD cntThreads;
  DWORD th32ParentProcessID;
  LONG pcPriClassBase;
  DWORD dwFlags;
  WCHAR szExeFile[MAX_PATH];
};
static_assert(sizeof(PROCESSENTRY32W) == 556);
using LPPROCESSENTRY32W = PROCESSENTRY32W*;

struct MODULEENTRY32W {
  DWORD dwSize;
  DWORD th32ModuleID;
  DWORD th32ProcessID;
  DWORD GlblcntUsage;
  DWORD ProccntUsage;
  DWORD modBaseAddr;
  DWORD modBaseSize;
  DWORD hModule;
  WCHAR szModule[256];
  WCHAR szExePath[MAX_PATH];
};
static_assert(sizeof(MODULEENTRY32W) == 1064);
using LPMODULEENTRY32W = MODULEENTRY32W*;

// TH32CS_SNAPPROCESS lists every running process the machine knows; TH32CS_SNAPMODULE
// lists the modules of `process_id` (0: the caller). A 32-bit caller asking for the
// modules of a 64-bit process fails with ERROR_PARTIAL_COPY, as under WOW64.
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD process_id);
BOOL Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry);
BOOL Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry);
BOOL Module32FirstW(HANDLE snapshot, LPMODULEENTRY32W entry);
BOOL Module32NextW(HANDLE snapshot, LPMODULEENTRY32W entry);
