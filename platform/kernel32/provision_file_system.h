#pragma once

#include <filesystem>

#include "platform/machine/profile.h"

namespace pv::platform {

// Completes a machine root laid out by ProvisionMachineFolders with what the file
// functions need: the cmd.exe stand-in in C:\Windows\System32, and in SysWOW64 on a
// 64-bit OS (linked to the built program where the file system allows, else copied).
void ProvisionFileSystem(const std::filesystem::path& root, const MachineProfile& profile);

}  // namespace pv::platform
