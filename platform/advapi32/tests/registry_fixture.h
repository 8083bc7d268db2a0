#pragma once

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/advapi32/registry_provision.h"
#include "platform/include/advapi32.h"
#include "platform/machine/profile.h"
#include "platform/machine/provision.h"
#include "tests/support/machine_root.h"

namespace pv::platform {

// A provisioned machine root (64-bit Windows 10, 32-bit process, elevated by default).
class RegistryTest : public pv::testing::MachineRootTest {
 protected:
  void SetUp() override {
    ProvisionMachineFolders(MachineRoot(), profile_);
    ProvisionRegistry(MachineRoot(), profile_);
  }
  // Rewrites the profile; the registry follows it from the next call on.
  void SetElevated(bool elevated) {
    profile_.elevated = elevated;
    SaveProfile(MachineRoot(), profile_);
  }
  void SetBitness(bool os_64bit, bool process_32bit) {
    profile_.os_64bit = os_64bit;
    profile_.process_32bit = process_32bit;
    SaveProfile(MachineRoot(), profile_);
  }

  MachineProfile profile_;
};

inline std::vector<BYTE> SzBytes(std::u16string_view text) {
  std::vector<BYTE> data((text.size() + 1) * 2, 0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    data[2 * i] = static_cast<BYTE>(text[i] & 0xFF);
    data[2 * i + 1] = static_cast<BYTE>(text[i] >> 8);
  }
  return data;
}

// Creates (or opens) a key and writes one REG_SZ value; the status of the first failure.
inline LSTATUS WriteString(HKEY root, const std::u16string& path, const std::u16string& name,
                           std::u16string_view text, REGSAM view = 0) {
  HKEY key = nullptr;
  LSTATUS status = RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_WRITE | view, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) return status;
  const auto data = SzBytes(text);
  status = RegSetValueExW(key, name.c_str(), 0, REG_SZ, data.data(), static_cast<DWORD>(data.size()));
  RegCloseKey(key);
  return status;
}

// Reads a string value (without its terminator); nullopt when the key or value is missing.
inline std::optional<std::u16string> ReadString(HKEY root, const std::u16string& path, const std::u16string& name,
                                                REGSAM view = 0) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return std::nullopt;
  DWORD size = 0;
  DWORD type = 0;
  std::optional<std::u16string> result;
  if (RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    std::u16string text(size / 2, u'\0');
    if (RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(text.data()), &size) ==
        ERROR_SUCCESS) {
      while (!text.empty() && text.back() == u'\0') text.pop_back();
      result = text;
    }
  }
  RegCloseKey(key);
  return result;
}

inline bool KeyExists(HKEY root, const std::u16string& path, REGSAM view = 0) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

}  // namespace pv::platform
