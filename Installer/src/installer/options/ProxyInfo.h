#pragma once

#include <string>

namespace ZundInstaller::Options {

// The proxy the user entered on the proxy page. Strings are UTF-8; the password is kept
// as entered.
struct ProxyInfo {
  std::string server;
  std::string port;
  std::string user;
  std::string password;
  bool useProxy = false;
  bool requiresAuthentication = false;
};

}  // namespace ZundInstaller::Options
