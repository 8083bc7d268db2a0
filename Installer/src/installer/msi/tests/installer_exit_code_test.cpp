/*
 * Checks every row of the exit-code table for its name and success flag. It also checks that
 * values outside the table, negatives and 1603 among them, come out as Undefined and not
 * successful.
 */
#include "Installer/src/installer/msi/installer_exit_code.h"

#include <vector>

#include <gtest/gtest.h>

namespace ZundInstaller {
namespace {

TEST(InstallerExitCode, NamesEveryCodeAndKnowsTheSuccesses) {
  struct Case {
    std::int32_t value;
    const char* name;
    bool success;
  };
  // The last four values are not in the table: 19 follows the last small code, 421 follows Cancel,
  // and 1603 is close to FatalError's 1620 but not equal to it.
  const std::vector<Case> cases = {
      {0, "Success", true},
      {1, "InstallerBadSign", false},
      {2, "HigherOSReq", false},
      {3, "Unknown", false},
      {4, "DownloadInstallerSuccess", true},
      {5, "DownloadInstallerFail", false},
      {6, "DownloadModuleFail", false},
      {7, "InstallModuleSuccess", true},
      {8, "InstallModuleFail", false},
      {9, "ModuleUpToDate", false},
      {10, "ModuleBadSign", false},
      {11, "MainModuleNotInstalled", false},
      {12, "ModuleVersionNotMatch", false},
      {13, "ModuleNotFound", false},
      {14, "RunNewInstallerFail", false},
      {15, "RunNewInstallerSuccess", true},
      {16, "BadAppConfig", false},
      {17, "UpdateInstallerFail", false},
      {18, "InstallerAlreadyLaunched", false},
      {420, "Cancel", false},
      {1620, "FatalError", false},
      {19, "Undefined", false},
      {-1, "Undefined", false},
      {421, "Undefined", false},
      {1603, "Undefined", false},
  };
  for (const auto& c : cases) {
    // A cast from any int32 value is valid because the enum has a fixed underlying type.
    const auto code = static_cast<InstallerExitCode>(c.value);
    EXPECT_EQ(ExitCodeToString(code), c.name) << c.value;
    EXPECT_EQ(IsSuccessExitCode(code), c.success) << c.value;
  }
}

}  // namespace
}  // namespace ZundInstaller
