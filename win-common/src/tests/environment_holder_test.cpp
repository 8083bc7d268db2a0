/*
 * Checks EnvironmentHolder on a provisioned machine. The block built from a default TokenHolder's
 * token must contain the user's APPDATA entry. A null token must raise a WinException whose
 * win_error_ info is ERROR_INVALID_HANDLE.
 */
#include "win-common/src/environment_holder.h"

#include <algorithm>
#include <string>
#include <vector>

#include <boost/exception/get_error_info.hpp>
#include <gtest/gtest.h>

#include "platform/include/winerror.h"
#include "win-common/src/tests/machine_fixture.h"
#include "win-common/src/win_exception.h"

namespace WinCommon {
namespace {

using EnvironmentHolderTest = Testing::MachineTest;

// Splits an environment block into its entries; the block is a run of NUL-terminated UTF-16
// strings ended by an empty one. Each step moves past a string and its terminator, so "A=1"
// advances four units.
std::vector<std::u16string> Variables(LPVOID block) {
  std::vector<std::u16string> variables;
  for (auto* entry = static_cast<const char16_t*>(block); *entry != u'\0';) {
    variables.emplace_back(entry);
    entry += variables.back().size() + 1;
  }
  return variables;
}

TEST_F(EnvironmentHolderTest, TheCurrentUsersBlockNamesTheirAppData) {
  TokenHolder token;
  ASSERT_NE(token.Get(), nullptr);
  EnvironmentHolder environment(token.Get());
  ASSERT_NE(environment.Get(), nullptr);
  const auto variables = Variables(environment.Get());
  EXPECT_NE(std::find(variables.begin(), variables.end(), u"APPDATA=C:\\Users\\User\\AppData\\Roaming"),
            variables.end());
}

TEST_F(EnvironmentHolderTest, AnUnusableTokenRaisesWithTheSystemsCode) {
  try {
    EnvironmentHolder environment(nullptr);
    FAIL() << "no exception";
  } catch (const WinException& error) {
    const auto* code = boost::get_error_info<win_error_>(error);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(*code, ERROR_INVALID_HANDLE);
  }
}

}  // namespace
}  // namespace WinCommon
