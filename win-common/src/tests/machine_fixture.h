#pragma once

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/advapi32/registry_provision.h"
#include "platform/include/advapi32.h"
#include "platform/machine/profile.h"
#include "platform/machine/provision.h"
#include "tests/support/machine_root.h"

namespace WinCommon::Testing {

// A provisioned throwaway machine: Windows 10 x64 running the 32-bit setup program,
// elevated, unless a test changes the profile.
class MachineTest : public pv::testing::MachineRootTest {
 protected:
  void SetUp() override {
    pv::platform::ProvisionMachineFolders(MachineRoot(), profile_);
    pv::platform::ProvisionRegistry(MachineRoot(), profile_);
  }
  // Rewrites machine.json; the platform answers from it from the next call on.
  void SaveProfile() { pv::platform::SaveProfile(MachineRoot(), profile_); }

  pv::platform::MachineProfile profile_;
};

// Writes raw value data, creating the key; asserts that the registry took it.
inline void WriteRaw(HKEY root, const char16_t* path, const char16_t* name, DWORD type, const void* data, DWORD size,
                     REGSAM view = 0) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_WRITE | view, nullptr, &key, nullptr), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
  RegCloseKey(key);
}

struct RawValue {
  DWORD type = 0;
  std::vector<BYTE> data;
};

// The stored type and bytes of a value; the type is REG_NONE with no data when it is missing.
inline RawValue ReadRaw(HKEY root, const char16_t* path, const char16_t* name, REGSAM view = 0) {
  RawValue value;
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path, 0, KEY_READ | view, &key) != ERROR_SUCCESS) return value;
  DWORD size = 0;
  if (RegQueryValueExW(key, name, nullptr, &value.type, nullptr, &size) == ERROR_SUCCESS) {
    value.data.resize(size);
    RegQueryValueExW(key, name, nullptr, &value.type, value.data.data(), &size);
  }
  RegCloseKey(key);
  return value;
}

}  // namespace WinCommon::Testing
