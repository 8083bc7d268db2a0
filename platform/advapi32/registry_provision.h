#pragma once

#include <filesystem>

#include "platform/machine/profile.h"

namespace pv::platform {

// Creates the machine root's registry (when missing) with the keys and values a fresh
// Windows of the profile has where the program reads them: the hives, HKLM\SOFTWARE with
// its 32-bit view on a 64-bit OS, the Classes keys, the Windows version keys, the
// program-folder values, the Internet Explorer version and the current user's Internet
// Settings. An existing registry is completed: nothing in it is changed or removed.
void ProvisionRegistry(const std::filesystem::path& root, const MachineProfile& profile = {});

}  // namespace pv::platform
