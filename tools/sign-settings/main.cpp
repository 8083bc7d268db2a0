// Signs a settings document with the installer's keys, so that the setup program accepts
// it as its embedded settings (or as a "-build" configuration):
//
//   pv_sign_settings INPUT OUTPUT
//
// "applicationSettings"/"immutable" (when present) gets its own "signature" from the
// immutable-part key pair; the whole document gets the top-level "signature" from the
// document key pair. Old signatures are replaced. OUTPUT (which may be INPUT) receives
// the document indented by two blanks, members in their original order, only after
// the new signatures have been checked with the program's private keys.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "Installer/src/installer/settings/Base64.h"
#include "Installer/src/installer/settings/InstallerKeys.h"
#include "Installer/src/installer/settings/JsonSettingsManager.h"
#include "Installer/src/installer/settings/RsaCrypto.h"

namespace {

namespace fs = std::filesystem;
using ZundInstaller::Base64Decode;
namespace Keys = ZundInstaller::Keys;

constexpr int UsageError = 2;
constexpr int Failure = 1;

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot open " + path.string());
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Written beside the target and renamed over it, so that a failure never leaves a
// half-written file.
void WriteFile(const fs::path& path, const std::string& text) {
  fs::path temporary = path;
  temporary += ".signing";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (!file) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      throw std::runtime_error("cannot write " + temporary.string());
    }
  }
  fs::rename(temporary, path);
}

int Sign(const fs::path& input, const fs::path& output) {
  auto document = nlohmann::ordered_json::parse(ReadFile(input));
  if (!document.is_object()) throw std::runtime_error(input.string() + " holds no JSON object");

  const std::string immutablePrivate = Base64Decode(Keys::SettingsImmutableKey);
  const std::string documentPrivate = Base64Decode(Keys::SettingsDocumentKey);
  ZundInstaller::JsonSettingsManager store;
  store.SignAll(document, ZundInstaller::RsaPublicKeyOf(immutablePrivate), Base64Decode(Keys::InstallerPublicKey));
  if (!store.m_errors.empty() || !store.VerifyAll(document, immutablePrivate, documentPrivate)) {
    for (const auto& line : store.m_errors) std::cerr << line << "\n";
    throw std::runtime_error("the signed document does not verify");
  }
  WriteFile(output, document.dump(2, ' ', false) + "\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: " << (argc > 0 ? argv[0] : "pv_sign_settings") << " INPUT OUTPUT\n"
              << "Signs the settings document INPUT with the installer's keys and writes it to OUTPUT.\n";
    return UsageError;
  }
  try {
    return Sign(argv[1], argv[2]);
  } catch (const std::exception& error) {
    std::cerr << "pv_sign_settings: " << error.what() << "\n";
    return Failure;
  }
}
