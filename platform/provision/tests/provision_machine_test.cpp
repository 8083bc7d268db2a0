/*
 * Checks a provisioned default machine through the emulated Windows API: a registry key of a fresh
 * Windows, cmd.exe, the program files folder, an empty product list and a non-empty trust store. A
 * second test checks that provisioning again keeps a value a test has written.
 */
#include "platform/provision/provision_machine.h"

#include <gtest/gtest.h>

#include "platform/include/advapi32.h"
#include "platform/include/kernel32.h"
#include "platform/include/msi.h"
#include "platform/include/shell32.h"
#include "platform/provision/testing/provisioned_machine.h"
#include "platform/signature/trust_store.h"

namespace pv::testing {
namespace {

class ProvisionMachineTest : public ProvisionedMachineTest {};

TEST_F(ProvisionMachineTest, EveryStoreOfTheMachineIsReady) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  RegCloseKey(key);

  EXPECT_NE(GetFileAttributesW(u"C:\\Windows\\System32\\cmd.exe"), INVALID_FILE_ATTRIBUTES);

  char16_t folder[MAX_PATH] = {};
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, 0, folder), S_OK);
  // The " (x86)" suffix is what KnownFolderPath adds to Program Files for a process it treats as
  // running under WOW64.
  EXPECT_EQ(std::u16string(folder), u"C:\\Program Files (x86)");

  // 39 characters: a product code in braces is 38 characters, plus the terminator.
  char16_t product[39] = {};
  // Index 0 already returning ERROR_NO_MORE_ITEMS means the new product database lists no
  // products.
  EXPECT_EQ(MsiEnumProductsW(0, product), ERROR_NO_MORE_ITEMS);

  EXPECT_FALSE(std::filesystem::is_empty(platform::TrustStoreFolder(MachineRoot())));
}

TEST_F(ProvisionMachineTest, ProvisioningAgainKeepsWhatIsThere) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\PDF Parvantel 9", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  const std::u16string locale = u"de";
  // The size in bytes includes the terminator: (2 + 1) × 2 = 6.
  ASSERT_EQ(RegSetValueExW(key, u"locale", 0, REG_SZ, reinterpret_cast<const BYTE*>(locale.c_str()),
                           static_cast<DWORD>((locale.size() + 1) * sizeof(char16_t))),
            ERROR_SUCCESS);
  RegCloseKey(key);

  // Provisions the same root a second time with the default profile, after the value was written.
  platform::ProvisionMachineRoot(MachineRoot());
  char16_t value[16] = {};
  // In and out, the size counts bytes, not characters: 16 × 2 = 32.
  DWORD size = sizeof value;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\PDF Parvantel 9", 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExW(key, u"locale", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(value), locale);
  RegCloseKey(key);
}

}  // namespace
}  // namespace pv::testing
