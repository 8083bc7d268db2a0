#pragma once

// The desktop shell of the logged-on user (on Windows, the Explorer process of the
// interactive session). Whether one runs is a fact of the machine root, kept in
// <root>/shell/desktop.json ({"running": true|false, "user": ..., "session": ...}) so
// that every process of the machine agrees. A provisioned machine has it running as the
// profile's user in session 1; tests stop it to model a machine without a desktop (a
// service session, a shell that crashed).

#include <filesystem>
#include <optional>
#include <string>

#include "platform/include/win_types.h"
#include "platform/machine/profile.h"

namespace pv::platform {

struct DesktopShell {
  std::string user;   // the logged-on user whose desktop it is
  DWORD session = 1;  // the interactive session it runs in
};

// The running desktop shell; nullopt when none runs (or the file is absent). Throws
// MachineRootError for an unusable root, std::runtime_error for a damaged file.
std::optional<DesktopShell> RunningDesktopShell(const std::filesystem::path& root);

// Starts (marks running) or stops the desktop shell of the machine.
void StartDesktopShell(const std::filesystem::path& root, const DesktopShell& shell);
void StopDesktopShell(const std::filesystem::path& root);

// A new machine has the profile's user logged on with the desktop shell running; a root
// that already says whether a shell runs is left as it is.
void ProvisionDesktopShell(const std::filesystem::path& root, const MachineProfile& profile);

}  // namespace pv::platform
