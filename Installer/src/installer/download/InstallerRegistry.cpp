/*
 * Reads and writes binary values of the installer's software key. Both use the same key path and
 * registry view, so a value saved here reads back through the load function.
 */
#include "Installer/src/installer/download/InstallerRegistry.h"

#include "Support/src/utilities-lib/registry_wrapper.h"
#include "Support/src/utilities-lib/wow64.h"
#include "platform/include/advapi32.h"

namespace ZundInstaller {

namespace {

// The 64-bit view when IsWow64 reports true, otherwise the 32-bit view.
RegistryWrapper::View NativeView() {
  return IsWow64() ? WinCommon::Registry::View64 : WinCommon::Registry::View32;
}

}  // namespace

bool LoadInstallerRegistryBinary(const std::u16string& valueName, std::string& bytes) {
  // An empty name is refused before the registry is touched.
  if (valueName.empty()) return false;
  return RegistryWrapper::LoadBinaryStringEx(HKEY_LOCAL_MACHINE, GetSoftwareRegistryPath().c_str(), valueName.c_str(),
                                             bytes, NativeView());
}

bool SaveInstallerRegistryBinary(const std::u16string& valueName, const std::string& bytes) {
  if (valueName.empty()) return false;
  return RegistryWrapper::SaveBinaryEx(GetSoftwareRegistryPath().c_str(), valueName.c_str(), bytes.data(),
                                       static_cast<DWORD>(bytes.size()), NativeView());
}

}  // namespace ZundInstaller
