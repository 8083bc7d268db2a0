#pragma once

#include <string>

#include "Installer/src/installer/folders/ProductKeys.h"

// The installer's own values under HKEY_LOCAL_MACHINE\Software\<product>, in the
// machine's native registry view.
namespace ZundInstaller {

// All bytes of the value; false (and `bytes` untouched) when it is missing or unreadable,
// or for an empty name.
bool LoadInstallerRegistryBinary(const std::u16string& valueName, std::string& bytes);

// Writes the bytes (any length, zero included) as REG_BINARY; false for an empty name or
// a failed write (which the registry wrapper logs).
bool SaveInstallerRegistryBinary(const std::u16string& valueName, const std::string& bytes);

}  // namespace ZundInstaller
