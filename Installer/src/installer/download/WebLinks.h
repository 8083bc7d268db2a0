#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Installer/src/installer/catalogue/module_catalogue.h"
#include "Installer/src/installer/download/WebDownloaderDataImpl.h"
#include "Installer/src/installer/download/WebDownloaderServices.h"
#include "Installer/src/installer/settings/SettingsExtraction.h"

namespace ZundInstaller {

// The maker's web pages the installer opens.
enum LinkType : std::int32_t { Undefined = 0, Join, Thank, Uninstall, EULA, Privacy, Terms, UninstallShowMe };

// The enumerator's name; "Undefined" for any value outside Join..UninstallShowMe.
std::string LinkTypeToString(LinkType type);
// Exact, case-sensitive names; "show-me" also names UninstallShowMe.
LinkType LinkTypeFromString(const std::u16string& text);

// The base, "/" when it lacks one, "x64/module/" on 64-bit Windows or "x86/module/", and
// the module's id; an empty base is the maker's download server. Raises
// std::out_of_range for a flag that is not one module.
std::string GetModuleDownloadUrl(const std::string& base, ModuleFlag module);

// The process's entry to the download parameters: web page and module addresses and the
// export of both parameter sets.
class WebLinks {
 public:
  // The services of the store; start-up sets them before the first Instance().
  static void SetServices(WebDownloaderServices services);
  // The one object, created (and the parameters loaded) by the first call. Raises
  // std::logic_error before SetServices; a failed creation is tried again next time.
  static WebLinks& Instance();

  explicit WebLinks(WebDownloaderServices services);

  void SetVersion(const std::u16string& version);
  std::u16string GetVersion();

  // The page's address from the origin parameters; "" without a redirector or for a
  // kind that has no page.
  std::u16string GetLink(LinkType type);
  std::string GetDownloadLink(ModuleFlag module);

  void AppendConfigId(std::u16string& link);
  void AppendInstallationId(std::u16string& link);

  // Writes both parameter sets and the installation id to "download-params.json" beside
  // the executable and opens it.
  void ExtractDownloadParams(const FileOpener& open = OpenWithShell);

  // No product parameters come from this store: both are left empty.
  void GetProductParams(std::u16string& productName, DownloadArguments& params);

  WebDownloaderDataImpl& Store() { return *m_store; }

 private:
  std::unique_ptr<WebDownloaderDataImpl> m_store;
};

}  // namespace ZundInstaller
