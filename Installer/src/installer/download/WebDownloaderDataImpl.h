#pragma once

#include <mutex>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "Installer/src/installer/download/WebDownloaderServices.h"
#include "Installer/src/installer/settings/DownloadArguments.h"

namespace ZundInstaller {

// The download parameters of this installer (current: its DOWNLOAD resource) and of the
// first installer that stored them on the machine (origin: the signed registry value
// "Common data", overridden by the "Links" key). Loads both at construction. Every
// operation holds one recursive lock, so the store may be re-entered from its own calls.
class WebDownloaderDataImpl {
 public:
  explicit WebDownloaderDataImpl(WebDownloaderServices services);

  // (Re)loads the current parameters and, when the origin set is empty or `force`, the
  // origin parameters; ends with the statistics parameters step.
  void LoadDownloaderParams(bool force);
  // Writes the origin set to "Common data" when it was not stored yet.
  void SaveOriginDownloaderParams();

  DownloadArguments OriginDownloadParams();
  DownloadArguments CurrentDownloadParams();
  // The origin value, else the current one, else "" (an empty value counts as absent).
  std::u16string GetValueByParamName(const std::u16string& name);

  // The store's lock, also held by the link builder for a whole link.
  std::recursive_mutex& Lock() { return m_lock; }
  // The product version used in links; read and written under the lock.
  std::u16string m_version;

  const WebDownloaderServices& Services() const { return m_services; }

 private:
  DownloadArguments LoadOriginDownloaderParamsOrUseCurrent(const DownloadArguments& current);
  void DropConfigIdParams(DownloadArguments& arguments);
  void SetInstallationIdParam(DownloadArguments& arguments);

  std::recursive_mutex m_lock;
  DownloadArguments m_origin;
  DownloadArguments m_current;
  bool m_originNotStored = false;
  WebDownloaderServices m_services;
};

// The signed JSON object of the parameters with non-empty values, "signature" last; null
// when there is none or signing fails (logged).
nlohmann::ordered_json GetJsonObjFrom(const DownloadArguments& arguments);

}  // namespace ZundInstaller
