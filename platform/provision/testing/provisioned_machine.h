#pragma once

#include "platform/machine/profile.h"
#include "tests/support/machine_root.h"

namespace pv::testing {

// Test fixture: every test gets its own fully provisioned machine root with the default
// profile (Windows 10 x64, 32-bit setup program, elevated). Tests that need another
// profile call Reprovision.
class ProvisionedMachineTest : public MachineRootTest {
 protected:
  void SetUp() override;
  void Reprovision(const platform::MachineProfile& profile);
};

}  // namespace pv::testing
