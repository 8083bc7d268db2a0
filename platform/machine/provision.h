#pragma once

#include <filesystem>
#include <string>

#include "platform/machine/profile.h"

namespace pv::platform {

// Lays out a fresh machine root: machine.json and the folders of drive C: a new Windows
// has (Windows, System32 and SysWOW64, Temp, Installer, Program Files and on a 64-bit OS
// Program Files (x86), ProgramData with the common Start Menu, the user's profile with
// AppData Roaming/Local/Temp, Desktop and Quick Launch, the public Desktop). Creates the
// root folder when needed; an existing root is completed, nothing in it is removed.
// The other stores (registry, trust store, stand-in programs) are provisioned by their
// own libraries.
void ProvisionMachineFolders(const std::filesystem::path& root, const MachineProfile& profile = {});

// Puts one of the machine's stand-in programs (a program of this build) into
// C:\Windows\System32 under `file_name`, and into SysWOW64 on a 64-bit OS: hard-linked
// where possible, else copied. A program already there is replaced.
void InstallStandInProgram(const std::filesystem::path& program, const std::filesystem::path& root,
                           const std::string& file_name, const MachineProfile& profile);

}  // namespace pv::platform
