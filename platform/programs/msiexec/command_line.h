#pragma once

// msiexec.exe's command line: the forms the installer runs —
//   /quiet /norestart /uninstall {PRODUCTCODE} [NAME=value ...] [/l<mode> "<log>"]
//   /quiet /norestart /fp "<package>" [NAME=value ...] [/l<mode> "<log>"]
// and the install form the Windows Installer functions use,
//   /i "<package>"|{PRODUCTCODE} [NAME=value ...] [/l<mode> "<log>"].
// Switches in any letter case; arguments already split by the Windows rules.

#include <optional>
#include <string>
#include <vector>

#include "platform/msi/engine/service.h"

namespace pv::platform {

// The request, or nullopt for a command line msiexec does not take (ERROR_INVALID_COMMAND_LINE).
std::optional<msi_engine::ServiceRequest> ParseMsiexecCommandLine(const std::vector<std::u16string>& arguments);

}  // namespace pv::platform
