/*
 * Tests OpenProcessToken. The token for the current process reports the user name and elevation of
 * the saved machine profile, along with this process's id. Bad arguments fail with distinct codes,
 * including a valid handle opened only for PROCESS_TERMINATE.
 */
#include <gtest/gtest.h>

#include "platform/include/advapi32.h"
#include "platform/include/kernel32.h"
#include "platform/kernel32/token.h"
#include "platform/kernel32/tests/process_test_support.h"
#include "platform/machine/profile.h"

namespace pv::testing {
namespace {

using TokenTest = ProcessTest;

TEST_F(TokenTest, TheCurrentProcessTokenBelongsToTheProfileUser) {
  platform::MachineProfile profile;
  profile.user_name = "Anna";
  profile.elevated = false;
  // The profile is saved before the token is opened, so the token reflects these values.
  platform::SaveProfile(MachineRoot(), profile);

  HANDLE token = nullptr;
  ASSERT_EQ(OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &token), TRUE);
  const auto object = platform::LookupHandleAs<platform::TokenObject>(token);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->UserName(), "Anna");
  EXPECT_FALSE(object->Elevated());
  EXPECT_EQ(object->ProcessId(), GetCurrentProcessId());
  EXPECT_EQ(CloseHandle(token), TRUE);
}

TEST_F(TokenTest, BadArguments) {
  HANDLE token = nullptr;
  EXPECT_EQ(OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, nullptr), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(OpenProcessToken(nullptr, TOKEN_ALL_ACCESS, &token), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // This handle is valid but carries only PROCESS_TERMINATE, so the failure below comes from its
  // access rights, not from the handle itself.
  const HANDLE limited = OpenProcess(PROCESS_TERMINATE, FALSE, GetCurrentProcessId());
  ASSERT_NE(limited, nullptr);
  EXPECT_EQ(OpenProcessToken(limited, TOKEN_QUERY, &token), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(limited);
}

}  // namespace
}  // namespace pv::testing
