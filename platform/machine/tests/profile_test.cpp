/*
 * Tests provisioning and machine.json: the default and a 32-bit layout, a round trip of changed
 * members, defaults for missing members, refusal of unprovisioned roots and broken files, and the
 * errors for an unset or missing PV_MACHINE_ROOT.
 */
#include "platform/machine/profile.h"

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/machine/machine_root.h"
#include "platform/machine/provision.h"
#include "tests/support/machine_root.h"

namespace pv::platform {
namespace {

class ProfileTest : public pv::testing::MachineRootTest {};

TEST_F(ProfileTest, ProvisionedRootHasTheDefaultProfileAndTheFoldersOfANewWindows) {
  ProvisionMachineFolders(MachineRoot());
  EXPECT_EQ(LoadProfile(), MachineProfile{});
  // The default profile is a 64-bit OS, so the WOW64 folders must exist too.
  for (const char* folder : {"c/Windows/System32", "c/Windows/SysWOW64", "c/Program Files (x86)", "c/Windows/Installer",
                             "c/Users/User/AppData/Local/Temp", "c/ProgramData", "c/Users/Public/Desktop"}) {
    EXPECT_TRUE(std::filesystem::is_directory(MachineRoot() / folder)) << folder;
  }
}

TEST_F(ProfileTest, A32BitMachineHasNoWow64Folders) {
  MachineProfile profile;
  profile.os_64bit = false;
  profile.user_name = "Anna";
  ProvisionMachineFolders(MachineRoot(), profile);
  EXPECT_FALSE(std::filesystem::exists(MachineRoot() / "c/Windows/SysWOW64"));
  EXPECT_FALSE(std::filesystem::exists(MachineRoot() / "c/Program Files (x86)"));
  // The user's profile folder follows user_name.
  EXPECT_TRUE(std::filesystem::is_directory(MachineRoot() / "c/Users/Anna/Desktop"));
  EXPECT_EQ(LoadProfile(), profile);
}

TEST_F(ProfileTest, RoundTripsEveryMemberAndDefaultsMissingOnes) {
  MachineProfile profile;
  profile.major_version = 6;
  profile.minor_version = 1;
  profile.build_number = 7601;
  profile.service_pack = "Service Pack 1";
  profile.service_pack_major = 1;
  profile.suite_mask = 0x0200;
  profile.product_type = 3;
  profile.product_info = 0x07;
  profile.server_r2 = true;
  profile.edition = "Standard";
  profile.process_32bit = false;
  profile.computer_name = "SRV";
  profile.elevated = false;
  profile.locale = "de-DE";
  SaveProfile(MachineRoot(), profile);
  // Uses the explicit-root overload; the plain LoadProfile below takes the root from the
  // environment.
  EXPECT_EQ(LoadProfile(MachineRoot()), profile);

  // Overwrites the saved file with a partial one; every member it leaves out must come back at its
  // default, not at the saved value.
  std::ofstream(MachineRoot() / "machine.json") << R"({"elevated": false, "windows": {"build": 22631}})";
  MachineProfile expected;
  expected.elevated = false;
  expected.build_number = 22631;
  EXPECT_EQ(LoadProfile(), expected);
}

TEST_F(ProfileTest, RefusesAnUnprovisionedRootAndABrokenProfile) {
  try {
    LoadProfile();
    FAIL() << "an unprovisioned root was accepted";
  } catch (const MachineRootError& e) {
    // The message asks the user to set PV_MACHINE_ROOT.
    EXPECT_NE(std::string(e.what()).find("PV_MACHINE_ROOT"), std::string::npos) << e.what();
  }
  // One text per failure: not JSON, not an object, a member of the wrong type, and a 64-bit
  // process on a 32-bit OS.
  for (const char* text : {"not json", "[1, 2]", R"({"elevated": "yes"})", R"({"os_64bit": false, "process_32bit": false})"}) {
    std::ofstream(MachineRoot() / "machine.json") << text;
    EXPECT_THROW(LoadProfile(), std::runtime_error) << text;
  }
}

TEST(MachineRoot, UnsetOrMissingRootIsAClearError) {
  pv::testing::TempMachineRoot root;
  const auto missing = root.Path() / "nowhere";
  ::setenv(kMachineRootVariable, missing.c_str(), 1);
  // A variable naming a folder that does not exist is refused, just like an unset one.
  EXPECT_THROW(MachineRoot(), MachineRootError);
  ::unsetenv(kMachineRootVariable);
  try {
    MachineRoot();
    FAIL() << "an unset variable was accepted";
  } catch (const MachineRootError& e) {
    EXPECT_NE(std::string(e.what()).find("PV_MACHINE_ROOT is not set"), std::string::npos);
  }
}

}  // namespace
}  // namespace pv::platform
