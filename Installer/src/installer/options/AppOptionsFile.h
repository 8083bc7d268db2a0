#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace ZundInstaller::Options {

// <application data>\PDF Parvantel 9\settings\app_options.json, the options document the
// installed application and the installer share. Started as a COM server or for an
// update, the installer takes the application data folder from its own user's profile
// environment, not from the environment it inherited.
std::u16string GetAppOptionsFilePath();

// The document in the application options file; null when there is none or it cannot
// be read (then an error line is logged).
class AppSettings {
 public:
  AppSettings();
  nlohmann::json& Value() { return value_; }

 private:
  nlohmann::json value_;
};

// Writes a document as the application options file (4-space indentation, members by
// name, CR LF line ends). Failures are logged, not raised.
void WriteAppOptionsFile(const nlohmann::json& document);

// The DWORD "Verify Peer" under the product's "settings" key is above 0, or absent.
bool IsVerifyPeerEnabled();

}  // namespace ZundInstaller::Options
