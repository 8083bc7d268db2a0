/*
 * Puts msiexec.exe into the machine root and creates the folder the cached packages go to.
 */
#include "platform/machine/provision.h"
#include "platform/msi/provision.h"

namespace pv::platform {

void ProvisionMsiexec(const std::filesystem::path& root, const MachineProfile& profile) {
  InstallStandInProgram(PV_MSIEXEC_STAND_IN, root, "msiexec.exe", profile);
  std::filesystem::create_directories(root / "c" / "Windows" / "Installer");
}

}  // namespace pv::platform
