#pragma once

// What the options take of the installer's HTTP client: the settings interface every
// client is made from, the answer of a content-information query and the client's error
// family. The client itself lives with the network library.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace http {

// One proxy to try: port, then host (UTF-8).
using ProxyEntry = std::pair<std::uint32_t, std::string>;
// User name, then password.
using ProxyCredentials = std::pair<std::string, std::string>;

class Settings {
 public:
  virtual ~Settings() = default;
  virtual std::string GetUserAgent() = 0;
  virtual bool IsVerifyPeer() = 0;
  // With IsVerifyPeer and this text not empty the client verifies the server's
  // certificate and host name; otherwise it switches both checks off.
  virtual std::string GetHttpExtraString() = 0;
  virtual std::vector<ProxyEntry> GetProxiesForUrl(const std::string& url) = 0;
  virtual ProxyCredentials GetProxyCredentials(const ProxyEntry& proxy) = 0;
};

// The answer of a content-information query.
struct ContentInfo {
  std::string fileName;  // last path segment of the URL reached after redirects
  std::string effectiveUrl;
  std::string contentType;
  std::int64_t contentLength = -1;
};

class rest_error : public std::runtime_error {
 public:
  rest_error(std::uint16_t code, const std::string& message) : std::runtime_error(message), code_(code) {}
  std::uint16_t code() const { return code_; }

 private:
  std::uint16_t code_;
};

class connection_error : public rest_error {
 public:
  using rest_error::rest_error;
};

}  // namespace http
