#pragma once

// The services of neighbouring subsystems that the settings and options call but that
// are not part of them: the executable's settings resources, the download parameters,
// the statistics facade, Windows services, the HTTP client, the system proxy lookup, the
// local package finder and the error pop-up. Each is one replaceable function, so that
// the subsystem that owns a service plugs its implementation in and tests plug fakes.
// A service without an implementation fails loudly where it is called (see each entry).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Installer/src/installer/options/HttpInterfaces.h"

namespace ZundInstaller {

struct ExternalServices {
  // Text of the executable's resource of type "settings" with the given id (10005 the
  // settings document, 10007 its validator, 10008 the feature-to-module map); "" when
  // missing. Reads the running executable's resources unless replaced.
  std::function<std::string(int id)> settingsResource;

  // The origin download parameters, by name. Unset: raises std::logic_error.
  std::function<std::map<std::u16string, std::u16string>()> originDownloadParams;
  // The main module's download URL (UTF-8). Unset: raises std::logic_error.
  std::function<std::string()> mainModuleDownloadLink;

  // The content information of a URL, made with a client over the settings; raises
  // http::rest_error when the transfer fails. Unset: no client can be made.
  std::function<http::ContentInfo(const std::shared_ptr<http::Settings>&, const std::string& url)> contentInfo;
  // Appends the system's proxies for a URL, (host, port) in order; may raise
  // WinCommon::Exception after appending some. Unset: raises WinCommon::Exception.
  std::function<void(const std::u16string& url, std::vector<std::pair<std::u16string, std::uint32_t>>& proxies)>
      proxiesForUrl;

  // The statistics facade. Unset: the statistics are not initialised, which every
  // caller handles (no identifier, no option items).
  struct Statistics {
    std::function<bool()> isInitialized;
    std::function<std::u16string()> installationId;
    std::function<void()> clearOptionItems;
    std::function<void(int kind, const std::string& name, const std::string& value)> addOptionItemInfo;
  } statistics;

  // Stops and starts a Windows service when it runs; raises for a service that cannot
  // be opened, stopped or started. Unset: raises std::runtime_error.
  std::function<void(const std::u16string& name)> restartServiceIfRunning;

  // The highest version of the local module packages ("0.0.0.0" form); waits for the
  // package search. Unset: searches the installer's common files folder.
  std::function<std::u16string()> maxLocalPackageVersion;

  // Shows the fatal-error pop-up. Unset: nothing is shown (the error is logged anyway).
  std::function<void(std::int64_t code, const std::string& message)> showFatalErrorPopup;
};

// The process's services; set them before the first Instance() of the settings or the
// options.
ExternalServices& Services();

}  // namespace ZundInstaller
