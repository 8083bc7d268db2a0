#pragma once

#include <filesystem>

#include "platform/machine/profile.h"

namespace pv::platform {

// Creates every special folder the shell names on a machine with `profile` that
// ProvisionMachineFolders does not lay out already (Documents, Music, Pictures, ...).
void ProvisionKnownFolders(const std::filesystem::path& root, const MachineProfile& profile);

}  // namespace pv::platform
