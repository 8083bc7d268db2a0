#pragma once

#include <filesystem>

#include "platform/machine/profile.h"

namespace pv::platform {

// Makes `root` a complete emulated Windows machine with the given profile: the folders of
// drive C:, the registry with the keys a fresh Windows has, the known folders, the
// desktop shell of the profile's user (running), the stand-in programs, the process
// table, the trust store with the test root CA, the Windows Installer's product database,
// the services and the task scheduler's store. Creates the folder when needed;
// provisioning an existing root again only adds what is missing.
void ProvisionMachineRoot(const std::filesystem::path& root, const MachineProfile& profile = {});

}  // namespace pv::platform
