/*
 * Reads and writes integer settings under HKEY_LOCAL_MACHINE, at the product's software key or a
 * subkey below it. It always uses the machine's native registry view, so a 32-bit process on
 * 64-bit Windows reaches the 64-bit keys.
 */
#include "Installer/src/installer/folders/DriveSettings.h"

#include "Installer/src/installer/folders/ProductKeys.h"
#include "Support/src/utilities-lib/registry_wrapper.h"
#include "Support/src/utilities-lib/wow64.h"
#include "platform/include/advapi32.h"

namespace ZundInstaller {

namespace {

std::u16string KeyOf(const std::u16string& subKey) {
  return subKey.empty() ? GetSoftwareRegistryPath() : GetSoftwareRegistryPath() + u"\\" + subKey;
}

RegistryWrapper::View NativeView() {
  // Under WOW64 the 64-bit view must be named explicitly; otherwise the default view is already
  // the native one.
  return IsWow64() ? RegistryWrapper::View(WinCommon::Registry::View64) : RegistryWrapper::View();
}

}  // namespace

bool ReadDriveSetting(const std::u16string& subKey, const std::u16string& valueName, bool& notFound) {
  const std::u16string key = KeyOf(subKey);
  notFound = !RegistryWrapper::ValueExistEx(HKEY_LOCAL_MACHINE, key, valueName, NativeView());
  if (notFound) return false;
  int value = 0;
  // A value that exists but cannot be loaded as an integer reads as false, while notFound stays
  // false.
  if (!RegistryWrapper::LoadIntEx(HKEY_LOCAL_MACHINE, key.c_str(), valueName.c_str(), value, NativeView())) {
    return false;
  }
  return value == 1;
}

void WriteDriveSetting(const std::u16string& subKey, const std::u16string& valueName, std::int32_t value) {
  RegistryWrapper::SaveIntEx(KeyOf(subKey).c_str(), valueName.c_str(), value, NativeView());
}

}  // namespace ZundInstaller
