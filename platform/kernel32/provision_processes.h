#pragma once

#include <filesystem>

#include "platform/machine/profile.h"

namespace pv::platform {

// Lays out the process and synchronisation state of a machine root: the process table
// and the folder of the named mutexes. Nothing in an existing root is removed.
void ProvisionProcesses(const std::filesystem::path& root, const MachineProfile& profile);

}  // namespace pv::platform
