/*
 * Runs ProvisionMachineRoot on the fixture's root before each test, and again with the given
 * profile when a test calls Reprovision.
 */
#include "platform/provision/testing/provisioned_machine.h"

#include "platform/provision/provision_machine.h"

namespace pv::testing {

void ProvisionedMachineTest::SetUp() { platform::ProvisionMachineRoot(MachineRoot()); }

void ProvisionedMachineTest::Reprovision(const platform::MachineProfile& profile) {
  platform::ProvisionMachineRoot(MachineRoot(), profile);
}

}  // namespace pv::testing
