/*
 * Supplies the process-wide service table, whose only default is a reader of the executable's own
 * "settings" resources; every other service stays empty until plugged in.
 */
#include "Installer/src/installer/options/ExternalServices.h"

#include "platform/include/kernel32.h"

namespace ZundInstaller {

namespace {

// The bytes of one "settings" resource of the running executable, "" when missing.
std::string ReadOwnSettingsResource(int id) {
  // A null module handle names the running executable; the bytes are copied out of the loaded
  // resource, and an empty one also gives "".
  const HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(static_cast<WORD>(id)), u"settings");
  if (resource == nullptr) return {};
  const DWORD size = SizeofResource(nullptr, resource);
  const HGLOBAL loaded = LoadResource(nullptr, resource);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (data == nullptr || size == 0) return {};
  return std::string(static_cast<const char*>(data), size);
}

ExternalServices MakeDefaults() {
  ExternalServices services;
  services.settingsResource = ReadOwnSettingsResource;
  return services;
}

}  // namespace

ExternalServices& Services() {
  static ExternalServices services = MakeDefaults();
  return services;
}

}  // namespace ZundInstaller
