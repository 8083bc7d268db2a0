#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Installer/src/installer/folders/tests/InstallerMachineTest.h"
#include "Installer/src/installer/options/ExternalServices.h"
#include "Installer/src/installer/settings/Base64.h"
#include "Installer/src/installer/settings/InstallerKeys.h"
#include "Installer/src/installer/settings/JsonSettingsManager.h"
#include "Installer/src/installer/settings/RsaCrypto.h"
#include "Installer/src/installer/startup/command_line.h"
#include "platform/machine/paths.h"
#include "platform/machine/text.h"
#include "platform/msi/provision.h"
#include "platform/msi/tests/fixture_packages.h"
#include "platform/msi/tests/seeded_products.h"
#include "Installer/src/installer/catalogue/module_catalogue.h"
#include "tests/support/source_tree.h"

namespace ZundInstaller::Testing {

using Json = nlohmann::ordered_json;

inline std::string SourceText(const std::string& relative) {
  std::ifstream file(pv::testing::SourceDir() / relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The settings document of the settings store's tests: a b2c configuration with every
// kind of member the installer reads.
inline Json BaseSettings() {
  return Json::parse(SourceText("Installer/src/installer/settings/tests/fixtures/app-config.json"));
}

inline std::string PublicKeyOf(std::string_view privateKey) { return RsaPublicKeyOf(Base64Decode(privateKey)); }

// Signs the immutable part and the whole document as the build of the setup program does.
inline std::string SignedText(Json document) {
  JsonSettingsManager manager;
  manager.SignAll(document, PublicKeyOf(Keys::SettingsImmutableKey), PublicKeyOf(Keys::SettingsDocumentKey));
  EXPECT_TRUE(manager.m_errors.empty());
  return document.dump(2);
}

// A validator that accepts any installer settings.
inline constexpr const char* kAcceptingValidator = R"({"description": {}, "rules": []})";

inline constexpr const char* kFeatureModules =
    R"({"forms": "edit", "insert": "edit", "review": "edit", "secure": "edit", "create": "main", "convert": "main"})";

// A machine with the installer's stores, and the options' neighbours replaced by
// fakes: the embedded settings, download parameters, statistics and services.
class OptionsMachineTest : public InstallerMachineTest {
 protected:
  void SetUp() override {
    InstallerMachineTest::SetUp();
    pv::platform::ProvisionInstallerDatabase(MachineRoot());
  }

  void Seed(const std::vector<pv::platform::ProductRecord>& products) {
    pv::platform::testing::Seed(MachineRoot(), products);
  }

  // For the child process: the command line and the embedded resources.
  static void Start(const std::u16string& arguments, const std::string& settingsText,
                    const std::string& validator = kAcceptingValidator) {
    CommandLine::SetSource([arguments] { return CommandLine::ProcessText{u"setup.exe " + arguments, u"setup.exe"}; });
    auto& services = Services();
    services.settingsResource = [settingsText, validator](int id) -> std::string {
      if (id == 10005) return settingsText;
      if (id == 10007) return validator;
      if (id == 10008) return kFeatureModules;
      return {};
    };
    services.originDownloadParams = [] { return std::map<std::u16string, std::u16string>{}; };
  }

  std::filesystem::path Linux(const std::u16string& path) { return *pv::platform::ToLinuxPath(path); }

  std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  std::filesystem::path AppConfigFile() {
    return MachineRoot() / "c" / "ProgramData" / "PDF Parvantel 9" / "Installation" / "app-config.json";
  }
};

}  // namespace ZundInstaller::Testing
