/*
 * Checks that SM_SERVERR2 returns the profile's build number only while the provisioned profile is
 * marked R2. It returns 0 once a default profile is saved over it, when the machine root was never
 * provisioned, and for an index the layer does not know.
 */
#include <gtest/gtest.h>

#include "platform/include/user32.h"
#include "platform/machine/provision.h"
#include "tests/support/machine_root.h"

namespace {

class SystemMetrics : public pv::testing::MachineRootTest {};

TEST_F(SystemMetrics, ServerR2IsTheBuildNumberOnlyOnR2) {
  pv::platform::MachineProfile server_2003_r2;
  server_2003_r2.major_version = 5;
  server_2003_r2.minor_version = 2;
  server_2003_r2.build_number = 3790;
  server_2003_r2.product_type = 3;
  server_2003_r2.server_r2 = true;
  pv::platform::ProvisionMachineFolders(MachineRoot(), server_2003_r2);
  EXPECT_EQ(GetSystemMetrics(SM_SERVERR2), 3790);

  pv::platform::MachineProfile windows_10;
  pv::platform::SaveProfile(MachineRoot(), windows_10);
  EXPECT_EQ(GetSystemMetrics(SM_SERVERR2), 0);
}

TEST(SystemMetricsWithoutMachine, AnswersZero) {
  pv::testing::TempMachineRoot empty_root;  // exists but was never provisioned
  EXPECT_EQ(GetSystemMetrics(SM_SERVERR2), 0);
  EXPECT_EQ(GetSystemMetrics(-5), 0);
}

}  // namespace
