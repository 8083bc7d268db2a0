#pragma once

// WOW64 file-system redirection: a 32-bit process on a 64-bit Windows that names
// C:\Windows\System32 gets C:\Windows\SysWOW64 (except the folders both bitnesses
// share), unless the calling thread turned redirection off; C:\Windows\Sysnative names
// the real System32 for it.

#include <string>
#include <string_view>

#include "platform/machine/profile.h"

namespace pv::platform {

// The environment variable with which the process layer tells a program it starts its
// bitness ("32" or "64"); without it the machine profile's setup-program bitness holds.
inline constexpr const char* kProcessBitnessVariable = "PV_PROCESS_BITNESS";

// Whether this process is 32-bit: PV_PROCESS_BITNESS when the process layer started it,
// else the profile's setup-program bitness; always on a 32-bit OS.
bool ProcessIs32Bit(const MachineProfile& profile);

// Whether this process is a 32-bit process on a 64-bit OS. False without a provisioned
// machine root.
bool RunsUnderWow64();

// The path the file system uses for a full Windows path of the calling thread.
std::u16string RedirectSystemPath(std::u16string_view full_path);

}  // namespace pv::platform
