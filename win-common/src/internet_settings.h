#pragma once

// The proxy servers the current user's Internet settings prescribe for a URL, found with
// WinHTTP: automatically detected ones first, then those of a proxy auto-config script,
// then the statically configured ones.

#include <string>
#include <vector>

#include "platform/include/winhttp.h"

namespace WinCommon {

struct ProxyServer {
  std::u16string host;  // without scheme prefix and port
  int port = -1;        // -1: none given, or not a usable number
};

// Entries are only appended, so duplicates stay.
class ProxyList : public std::vector<ProxyServer> {
 public:
  // Appends the servers of a WinHTTP proxy string ("http=a:80;https=b:443", "c:3128")
  // that apply to `scheme` (compared exactly, case included); pieces without "=" apply to
  // every scheme.
  void AddFromProxyString(const std::u16string& scheme, const std::u16string& text);
  // Appends one server "[scheme://]host[:port]". Never raises.
  void AddServer(const std::u16string& text);
};

class InternetSettings {
 public:
  InternetSettings() = default;
  ~InternetSettings();
  InternetSettings(const InternetSettings&) = delete;
  InternetSettings& operator=(const InternetSettings&) = delete;

  // Appends every proxy that applies to `url`. Raises WinException only when the user's
  // proxy configuration cannot be read; failed discovery just adds nothing.
  void GetProxyListForURL(const std::u16string& url, ProxyList* list);
  // Runs WinHTTP's proxy discovery for `url` and appends what it finds. Raises
  // WinException on any failure; after a time-out or failed auto-detection the session is
  // closed first, so the next call starts a fresh one.
  void ResolveAutoProxyForURL(const char16_t* url, bool autoDetect, const char16_t* pacUrl, ProxyList* list);
  void CloseSession();

  // The characters before the first "://"; "http" when there is none.
  static std::u16string GetScheme(const std::u16string& url);

 private:
  HINTERNET session_ = nullptr;
};

}  // namespace WinCommon
