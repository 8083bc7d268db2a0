/*
 * Installs the program given by PV_CMD_STAND_IN into the machine root as cmd.exe, according to the
 * profile.
 */
#include "platform/kernel32/provision_file_system.h"

#include "platform/machine/provision.h"

namespace pv::platform {

void ProvisionFileSystem(const std::filesystem::path& root, const MachineProfile& profile) {
  InstallStandInProgram(PV_CMD_STAND_IN, root, "cmd.exe", profile);
}

}  // namespace pv::platform
