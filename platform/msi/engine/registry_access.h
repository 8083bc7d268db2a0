#pragma once

// The registry as the installer service writes it: a key in an explicit view, through the
// machine's Reg* functions. Failures throw RegistryAccessError with the Windows code.

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/include/advapi32.h"

namespace pv::platform::msi_engine {

struct RegistryKeyPath {
  int root = 2;  // the Registry table's roots: 0 HKCR, 1 HKCU, 2 HKLM, 3 HKU
  bool view64 = false;
  std::u16string key;
};

struct RegistryValueState {
  bool existed = false;
  DWORD type = 0;
  std::vector<BYTE> data;
};

class RegistryAccessError : public std::runtime_error {
 public:
  RegistryAccessError(const std::string& what, LSTATUS code) : std::runtime_error(what), code_(code) {}
  LSTATUS code() const { return code_; }

 private:
  LSTATUS code_;
};

bool KeyExists(const RegistryKeyPath& key);
void CreateKey(const RegistryKeyPath& key);
// Deletes a key that has neither subkeys nor values; false when it has some or is gone.
bool DeleteKeyIfEmpty(const RegistryKeyPath& key);
RegistryValueState ReadValue(const RegistryKeyPath& key, const std::u16string& name);
void WriteValue(const RegistryKeyPath& key, const std::u16string& name, const RegistryValueState& value);
// Sets the value to `state`: writes it when it existed, else deletes it.
void RestoreValue(const RegistryKeyPath& key, const std::u16string& name, const RegistryValueState& state);

// "HKEY_LOCAL_MACHINE\Software\..." for messages.
std::u16string DisplayName(const RegistryKeyPath& key);

}  // namespace pv::platform::msi_engine
