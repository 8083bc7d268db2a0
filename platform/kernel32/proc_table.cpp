#include "platform/kernel32/proc_table.h"

#include "platform/include/kernel32.h"
#include "platform/include/ntdll.h"
#include "platform/include/user32.h"

namespace pv::platform {
namespace {

// The exported name is the function's own name, so the two cannot drift apart. Addresses
// pass through void(*)(), the generic function pointer type, as every caller casts the
// FARPROC back to the function's real type.
#define PV_EXPORT(function) \
  ExportedFunction { #function, reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&function)) }

const ExportedFunction kKernel32[] = {
    PV_EXPORT(CloseHandle),
    PV_EXPORT(FileTimeToSystemTime),
    PV_EXPORT(FormatMessageA),
    PV_EXPORT(FormatMessageW),
    PV_EXPORT(FreeLibrary),
    PV_EXPORT(GetComputerNameW),
    PV_EXPORT(GetLastError),
    PV_EXPORT(GetLocalTime),
    PV_EXPORT(GetModuleFileNameA),
    PV_EXPORT(GetModuleFileNameW),
    PV_EXPORT(GetModuleHandleA),
    PV_EXPORT(GetModuleHandleW),
    PV_EXPORT(GetNativeSystemInfo),
    PV_EXPORT(GetProcAddress),
    PV_EXPORT(GetProductInfo),
    PV_EXPORT(GetSystemInfo),
    PV_EXPORT(GetSystemTime),
    PV_EXPORT(GetTickCount),
    PV_EXPORT(GetTickCount64),
    PV_EXPORT(GetUserDefaultLCID),
    PV_EXPORT(IsWow64Process),
    PV_EXPORT(LoadLibraryExA),
    PV_EXPORT(LoadLibraryExW),
    PV_EXPORT(LoadLibraryW),
    PV_EXPORT(LocalFree),
    PV_EXPORT(MultiByteToWideChar),
    PV_EXPORT(SetDefaultDllDirectories),
    PV_EXPORT(SetLastError),
    PV_EXPORT(Sleep),
    PV_EXPORT(SystemTimeToFileTime),
    PV_EXPORT(WaitForSingleObject),
    PV_EXPORT(WideCharToMultiByte),
    PV_EXPORT(Wow64DisableWow64FsRedirection),
    PV_EXPORT(Wow64RevertWow64FsRedirection),
};

const ExportedFunction kNtdll[] = {
    PV_EXPORT(RtlGetVersion),
};

const ExportedFunction kUser32[] = {
    PV_EXPORT(GetSystemMetrics),
};

#undef PV_EXPORT

const SystemModule kSystemModules[] = {
    {u"kernel32.dll", kKernel32},
    {u"ntdll.dll", kNtdll},
    {u"user32.dll", kUser32},
};

}  // namespace

std::span<const SystemModule> SystemModules() { return kSystemModules; }

}  // namespace pv::platform
