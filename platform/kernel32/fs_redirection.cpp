/*
 * Applies the WOW64 file-system redirection of System32 for 32-bit processes on a 64-bit machine,
 * together with the calls that turn it off and back on for each thread. RedirectSystemPath takes a
 * full Windows path. For a WOW64 process, Sysnative maps to System32, and System32 maps to
 * SysWOW64 unless the thread disabled redirection or the path lies in a shared folder. Other
 * paths, and the paths of other processes, pass through unchanged. Process bitness comes from the
 * machine profile, and an environment variable can override it.
 */
#include "platform/kernel32/fs_redirection.h"

#include <cstdlib>
#include <cstring>

#include "platform/include/kernel32.h"
#include "platform/machine/machine_root.h"
#include "platform/machine/profile.h"
#include "platform/machine/text.h"

namespace pv::platform {
namespace {

// One flag per thread: turning redirection off in one thread leaves the others redirected.
thread_local bool redirection_disabled = false;

constexpr std::u16string_view kSystem32 = u"C:\\Windows\\System32";
constexpr std::u16string_view kSysWow64 = u"C:\\Windows\\SysWOW64";
constexpr std::u16string_view kSysnative = u"C:\\Windows\\Sysnative";

// Folders under System32 that 32-bit and 64-bit programs share.
constexpr std::u16string_view kExempt[] = {u"\\catroot", u"\\catroot2", u"\\driverstore", u"\\drivers\\etc",
                                           u"\\logfiles", u"\\spool"};

// The rest of `path` after `folder` when `path` is that folder or lies below it.
bool StartsWithFolder(std::u16string_view path, std::u16string_view folder, std::u16string_view& rest) {
  if (path.size() < folder.size() || !EqualsIgnoreCase(path.substr(0, folder.size()), folder)) return false;
  rest = path.substr(folder.size());
  // Requires a separator after the folder, so "C:\Windows\System32x" does not count as inside
  // System32.
  return rest.empty() || rest[0] == u'\\';
}

}  // namespace

bool ProcessIs32Bit(const MachineProfile& profile) {
  if (!profile.os_64bit) return true;
  // The environment variable overrides the profile, and any value other than "32" means a 64-bit
  // process.
  if (const char* bitness = std::getenv(kProcessBitnessVariable)) return std::strcmp(bitness, "32") == 0;
  return profile.process_32bit;
}

bool RunsUnderWow64() {
  try {
    const auto profile = LoadProfile();
    return profile.os_64bit && ProcessIs32Bit(profile);
  } catch (const std::exception&) {
    return false;
  }
}

std::u16string RedirectSystemPath(std::u16string_view full_path) {
  std::u16string_view rest;
  const bool system32 = StartsWithFolder(full_path, kSystem32, rest);
  const bool sysnative = !system32 && StartsWithFolder(full_path, kSysnative, rest);
  if ((!system32 && !sysnative) || !RunsUnderWow64()) return std::u16string(full_path);
  // Sysnative is mapped even while the thread has redirection disabled.
  if (sysnative) return std::u16string(kSystem32) + std::u16string(rest);
  if (redirection_disabled) return std::u16string(full_path);
  for (const auto exempt : kExempt) {
    std::u16string_view below;
    // Exempt folders are matched against the rest after System32, so "\drivers\etc\hosts" stays in
    // System32.
    if (StartsWithFolder(rest, exempt, below)) return std::u16string(full_path);
  }
  return std::u16string(kSysWow64) + std::u16string(rest);
}

}  // namespace pv::platform

BOOL Wow64DisableWow64FsRedirection(PVOID* old_value) {
  if (old_value == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!pv::platform::RunsUnderWow64()) {
    // Only a WOW64 process has a redirection to turn off.
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  *old_value = reinterpret_cast<PVOID>(static_cast<ULONG_PTR>(pv::platform::redirection_disabled));
  pv::platform::redirection_disabled = true;
  return TRUE;
}

BOOL Wow64RevertWow64FsRedirection(PVOID old_value) {
  if (!pv::platform::RunsUnderWow64()) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  pv::platform::redirection_disabled = reinterpret_cast<ULONG_PTR>(old_value) != 0;
  return TRUE;
}
