/*
 * Exercises CreateEnvironmentBlock and DestroyEnvironmentBlock against a provisioned machine root.
 * Provision writes the machine folders and processes for a profile. Read opens the current process
 * token, creates a block, splits it into its strings and destroys it again. AsMap turns those
 * strings into a name-to-value map. The tests cover the user's folder paths and computer name, the
 * case-blind order, the single program-files folder on 32-bit Windows, the error each bad argument
 * sets, and an unprovisioned root that already fails when the token is opened.
 */
#include "platform/include/userenv.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/include/advapi32.h"
#include "platform/include/kernel32.h"
#include "platform/kernel32/provision_processes.h"
#include "platform/machine/profile.h"
#include "platform/machine/provision.h"
#include "platform/machine/text.h"
#include "tests/support/machine_root.h"

namespace pv::testing {
namespace {

class EnvironmentBlockTest : public MachineRootTest {
 protected:
  void Provision(const platform::MachineProfile& profile) {
    platform::ProvisionMachineFolders(MachineRoot(), profile);
    // Processes are provisioned as well, since Read opens the current process token; on a root
    // without them the open fails, as the last test expects.
    platform::ProvisionProcesses(MachineRoot(), profile);
  }

  // The block's "NAME=value" strings in order, read as callers read it.
  std::vector<std::u16string> Read() {
    HANDLE token = nullptr;
    EXPECT_EQ(OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &token), TRUE);
    LPVOID block = nullptr;
    EXPECT_EQ(CreateEnvironmentBlock(&block, token, FALSE), TRUE);
    std::vector<std::u16string> strings;
    // Each string ends at its NUL, so stepping past size + 1 characters lands on the next one, and
    // the empty string after the last NUL stops the loop. A block left null by a failed creation
    // reads as no strings.
    for (auto* text = static_cast<const char16_t*>(block); text != nullptr && *text != u'\0';) {
      strings.emplace_back(text);
      text += strings.back().size() + 1;
    }
    EXPECT_EQ(DestroyEnvironmentBlock(block), TRUE);
    CloseHandle(token);
    return strings;
  }

  static std::map<std::u16string, std::u16string> AsMap(const std::vector<std::u16string>& strings) {
    std::map<std::u16string, std::u16string> variables;
    for (const auto& entry : strings) {
      const auto equals = entry.find(u'=');
      // Splits at the first '=', so a value that itself contains '=' stays whole.
      variables[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
    return variables;
  }
};

TEST_F(EnvironmentBlockTest, HoldsTheProfileUsersFoldersAsWindowsPaths) {
  platform::MachineProfile profile;
  profile.user_name = "Anna";
  profile.computer_name = "DESK-7";
  Provision(profile);
  const auto strings = Read();
  auto variables = AsMap(strings);
  EXPECT_EQ(variables[u"APPDATA"], u"C:\\Users\\Anna\\AppData\\Roaming");
  EXPECT_EQ(variables[u"LOCALAPPDATA"], u"C:\\Users\\Anna\\AppData\\Local");
  EXPECT_EQ(variables[u"USERPROFILE"], u"C:\\Users\\Anna");
  EXPECT_EQ(variables[u"TEMP"], u"C:\\Users\\Anna\\AppData\\Local\\Temp");
  EXPECT_EQ(variables[u"USERNAME"], u"Anna");
  EXPECT_EQ(variables[u"COMPUTERNAME"], u"DESK-7");
  // The default setup program is a 32-bit process on 64-bit Windows.
  EXPECT_EQ(variables[u"ProgramFiles"], u"C:\\Program Files (x86)");
  EXPECT_EQ(variables[u"ProgramW6432"], u"C:\\Program Files");
  // Sorted by name regardless of case, as Windows keeps it.
  for (std::size_t i = 1; i < strings.size(); ++i) {
    EXPECT_LT(platform::Upcase(strings[i - 1].substr(0, strings[i - 1].find(u'='))),
              platform::Upcase(strings[i].substr(0, strings[i].find(u'='))));
  }
}

TEST_F(EnvironmentBlockTest, A32BitWindowsHasOneProgramFilesFolder) {
  platform::MachineProfile profile;
  profile.os_64bit = false;
  Provision(profile);
  auto variables = AsMap(Read());
  EXPECT_EQ(variables[u"ProgramFiles"], u"C:\\Program Files");
  // count is used rather than operator[], which would insert an empty value and make the key
  // present.
  EXPECT_EQ(variables.count(u"ProgramFiles(x86)"), 0u);
}

TEST_F(EnvironmentBlockTest, BadArguments) {
  Provision({});
  LPVOID block = nullptr;
  HANDLE token = nullptr;
  ASSERT_EQ(OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &token), TRUE);
  // Each call has a single fault, so the error it sets shows which check caught it.
  EXPECT_EQ(CreateEnvironmentBlock(nullptr, token, FALSE), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // A valid output pointer with a null token gets past the first check and fails on the handle.
  EXPECT_EQ(CreateEnvironmentBlock(&block, nullptr, FALSE), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(CreateEnvironmentBlock(&block, token, TRUE), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  HANDLE limited = nullptr;
  // A token opened with no access rights lacks TOKEN_QUERY, so the handle is valid but creation is
  // denied.
  ASSERT_EQ(OpenProcessToken(GetCurrentProcess(), 0, &limited), TRUE);
  EXPECT_EQ(CreateEnvironmentBlock(&block, limited, FALSE), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  int not_a_block = 0;
  // A stack address was never handed out by CreateEnvironmentBlock, so it is not among the live
  // blocks.
  EXPECT_EQ(DestroyEnvironmentBlock(&not_a_block), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  CloseHandle(limited);
  CloseHandle(token);
}

TEST(EnvironmentBlockWithoutMachine, FailsWithoutCrashing) {
  TempMachineRoot empty;  // exists, never provisioned
  HANDLE token = nullptr;
  // The failure already comes from opening the token, with ERROR_PATH_NOT_FOUND, so no block is
  // ever created on this root.
  EXPECT_EQ(OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &token), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

}  // namespace
}  // namespace pv::testing
