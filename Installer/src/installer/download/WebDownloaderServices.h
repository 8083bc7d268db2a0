#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "Installer/src/installer/settings/DownloadArguments.h"

namespace ZundInstaller {

// The machine's location as the geo-location service reported it.
struct LocationInfo {
  std::u16string countryISO2;
  std::u16string IPAddress;
};

// What the download-parameter store and the link builder take from the rest of the
// installer. Start-up wires them before the first WebLinks::Instance(); a service that
// was not wired raises std::logic_error when it is needed, so nothing runs on invented
// values.
struct WebDownloaderServices {
  // The running executable's parameters; when not wired, its DOWNLOAD resource is read.
  std::function<DownloadArguments()> currentParams;
  // The app config's "applicationSettings"/"immutable"/"configId" (installer settings).
  std::function<std::u16string()> configId;
  // The installation id of the app config, made when missing (installer settings).
  std::function<std::u16string()> installationId;
  // The geo-location detector's answer; nullopt when no location is known.
  std::function<std::optional<LocationInfo>()> location;
  // The statistics parameters step run at the end of every load (current, origin).
  std::function<void(DownloadArguments& current, DownloadArguments& origin)> patchStatParams;
  // The UI's current locale id ("en" when the UI has no localizer).
  std::function<std::u16string()> localeId;
};

}  // namespace ZundInstaller

namespace ZundInstaller {

// The service, or std::logic_error naming it when start-up did not wire it.
template <class Service>
const Service& WiredService(const Service& service, const char* name) {
  if (!service) throw std::logic_error(std::string("the download parameters need the service ") + name);
  return service;
}

}  // namespace ZundInstaller
