#pragma once

// The machine's special folders by CSIDL, named from the machine profile.

#include <optional>
#include <string>
#include <vector>

#include "platform/machine/profile.h"

namespace pv::platform {

// The Windows path of a CSIDL's folder (flags masked off) on a machine with `profile`,
// for a process that runs under WOW64 or not; nullopt for a CSIDL without a folder path.
std::optional<std::u16string> KnownFolderPath(int csidl, const MachineProfile& profile, bool wow64_process);

// Every folder the table names on a machine with `profile`, for both bitnesses.
std::vector<std::u16string> AllKnownFolderPaths(const MachineProfile& profile);

}  // namespace pv::platform
