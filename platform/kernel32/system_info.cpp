#include <algorithm>
#include <thread>

#include "platform/include/kernel32.h"
#include "platform/kernel32/fs_redirection.h"
#include "platform/kernel32/machine_facts.h"

namespace {

// GetCurrentProcess() hands out this pseudo handle.
const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));

constexpr DWORD kPageSize = 4096;
constexpr DWORD kAllocationGranularity = 65536;
constexpr DWORD kProcessorIntelPentium = 586;
constexpr DWORD kProcessorAmdX8664 = 8664;

// The processor as seen by a 64-bit or a 32-bit view of the machine. The architecture comes
// from the profile; the processor count is this machine's own. Without a machine root the
// architecture is reported as unknown rather than guessed.
void FillSystemInfo(SYSTEM_INFO* info, const char* function, bool native) {
  if (info == nullptr) return;
  *info = SYSTEM_INFO{};
  const auto profile = pv::platform::ProfileForCall(function);
  bool wide = true;
  if (!profile) {
    SetLastError(ERROR_NOT_READY);
    info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_UNKNOWN;
  } else {
    wide = native ? profile->os_64bit : !pv::platform::ProcessIs32Bit(*profile);
    info->wProcessorArchitecture = wide ? PROCESSOR_ARCHITECTURE_AMD64 : PROCESSOR_ARCHITECTURE_INTEL;
  }
  const unsigned processors = std::max(1u, std::min(std::thread::hardware_concurrency(), 64u));
  info->dwPageSize = kPageSize;
  info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(ULONG_PTR{0x10000});
  info->lpMaximumApplicationAddress =
      reinterpret_cast<LPVOID>(wide ? ULONG_PTR{0x7FFFFFFEFFFF} : ULONG_PTR{0x7FFEFFFF});
  info->dwActiveProcessorMask = processors == 64 ? ~DWORD_PTR{0} : (DWORD_PTR{1} << processors) - 1;
  info->dwNumberOfProcessors = processors;
  info->dwProcessorType = wide ? kProcessorAmdX8664 : kProcessorIntelPentium;
  info->dwAllocationGranularity = kAllocationGranularity;
  info->wProcessorLevel = 6;
}

}  // namespace

BOOL IsWow64Process(HANDLE process, BOOL* wow64_process) {
  // Other processes' bitness lives in the process table; the program asks only about itself.
  if (process != kCurrentProcess) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (wow64_process == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto profile = pv::platform::ProfileForCall("IsWow64Process");
  if (!profile) {
    SetLastError(ERROR_NOT_READY);
    return FALSE;
  }
  *wow64_process = profile->os_64bit && pv::platform::ProcessIs32Bit(*profile) ? TRUE : FALSE;
  return TRUE;
}

void GetNativeSystemInfo(SYSTEM_INFO* info) { FillSystemInfo(info, "GetNativeSystemInfo", true); }

void GetSystemInfo(SYSTEM_INFO* info) { FillSystemInfo(info, "GetSystemInfo", false); }

BOOL GetProductInfo(DWORD, DWORD, DWORD, DWORD, PDWORD product_type) {
  if (product_type == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto profile = pv::platform::ProfileForCall("GetProductInfo");
  if (!profile) {
    SetLastError(ERROR_NOT_READY);
    return FALSE;
  }
  // The machine has one licensed product; the version arguments do not change it.
  *product_type = profile->product_info;
  return TRUE;
}
