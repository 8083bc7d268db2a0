/*
 * Makes a machine root by calling each store's provisioning step in turn, all with the same root
 * and profile, starting with the folders. ProvisionMachineRoot only sequences the steps; each step
 * decides on its own what it adds to a root that is already there.
 */
#include "platform/provision/provision_machine.h"

#include "platform/advapi32/registry_provision.h"
#include "platform/advapi32/services_provision.h"
#include "platform/kernel32/provision_file_system.h"
#include "platform/kernel32/provision_processes.h"
#include "platform/machine/provision.h"
#include "platform/msi/provision.h"
#include "platform/shell32/desktop_shell.h"
#include "platform/shell32/provision_known_folders.h"
#include "platform/signature/trust_store.h"
#include "platform/taskschd/provision.h"

namespace pv::platform {

void ProvisionMachineRoot(const std::filesystem::path& root, const MachineProfile& profile) {
  // The folders and machine.json come first: every other store lives inside them.
  ProvisionMachineFolders(root, profile);
  ProvisionRegistry(root, profile);
  ProvisionKnownFolders(root, profile);
  ProvisionDesktopShell(root, profile);
  ProvisionFileSystem(root, profile);
  ProvisionProcesses(root, profile);
  ProvisionTrustStore(root, profile);
  ProvisionInstallerDatabase(root, profile);
  ProvisionMsiexec(root, profile);
  ProvisionServices(root, profile);
  ProvisionTaskScheduler(root, profile);
}

}  // namespace pv::platform
