// The HTTP settings every client of the installer is made from: user agent, peer
// verification, the system's proxies for a URL and the proxy credentials the user gave.

#include "Installer/src/installer/catalogue/product.h"
#include "Installer/src/installer/catalogue/version.h"
#include "Installer/src/installer/options/AppOptionsFile.h"
#include "Installer/src/installer/options/ExternalServices.h"
#include "Installer/src/installer/options/OptionsImpl.h"
#include "platform/machine/text.h"
#include "win-common/src/win_exception.h"

namespace ZundInstaller::Options {

class OptionsImpl::HttpSettings : public http::Settings {
 public:
  explicit HttpSettings(OptionsImpl* options) : options_(options) {}

  std::string GetUserAgent() override {
    return pv::platform::ToUtf8(kProductName) + " Installer " + kInstallerVersion.ToString();
  }

  bool IsVerifyPeer() override { return IsVerifyPeerEnabled(); }

  std::string GetHttpExtraString() override { return options_->GetHttpExtraString(); }

  std::vector<http::ProxyEntry> GetProxiesForUrl(const std::string& url) override {
    std::vector<std::pair<std::u16string, std::uint32_t>> proxies;
    try {
      const auto& lookup = Services().proxiesForUrl;
      if (!lookup) throw WinCommon::Exception();
      lookup(pv::platform::ToUtf16(url), proxies);
    } catch (const WinCommon::Exception&) {
      // No proxy configuration: the request goes direct.
    }
    std::vector<http::ProxyEntry> entries;
    for (const auto& [host, port] : proxies) entries.emplace_back(port, pv::platform::ToUtf8(host));
    return entries;
  }

  http::ProxyCredentials GetProxyCredentials(const http::ProxyEntry& /*proxy*/) override {
    const auto record = options_->GetProxyInfo();
    if (!record) return {};
    return {record->user, record->password};
  }

 private:
  OptionsImpl* options_;
};

std::shared_ptr<http::Settings> OptionsImpl::GetHttpSettings() { return std::make_shared<HttpSettings>(this); }

}  // namespace ZundInstaller::Options
