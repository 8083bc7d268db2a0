#pragma once

#include <filesystem>

#include "platform/machine/profile.h"

namespace pv::platform {

// Creates the machine root's task store (<root>/tasks, the root folder "\") when missing;
// an existing store keeps its folders and tasks.
void ProvisionTaskScheduler(const std::filesystem::path& root, const MachineProfile& profile = {});

}  // namespace pv::platform
