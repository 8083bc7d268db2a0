#pragma once

#include <filesystem>

#include "platform/machine/profile.h"

namespace pv::platform {

// Creates the machine's installed-products database (empty: a fresh Windows has no
// products of ours) in WAL mode. An existing database is kept as it is.
void ProvisionInstallerDatabase(const std::filesystem::path& root, const MachineProfile& profile = {});

}  // namespace pv::platform

namespace pv::platform {

// Installs the Windows Installer service, the msiexec.exe stand-in, as
// C:\Windows\System32\msiexec.exe (and in SysWOW64 on a 64-bit OS), linked to the built
// program where the file system allows, else copied; creates C:\Windows\Installer, the
// folder of the cached packages. Install and remove also need the registry and the
// installed-products database provisioned.
void ProvisionMsiexec(const std::filesystem::path& root, const MachineProfile& profile = {});

}  // namespace pv::platform
